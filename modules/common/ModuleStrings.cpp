/*
 * Gives a module its strings. The constructor registers the module's table, with the kit's texts
 * appended, as built-in resources and loads the bundle library when its folder is found. Get asks
 * both through the window layer, and the destructor frees the library.
 */
#include "modules/common/ModuleStrings.h"

#include <cstring>

#include "platform/io/UserFolders.h"
#include "platform/win/Resources.h"

namespace modules {

// Kept in the bundle's "[Strings]" form so it can be joined after a module's table. The filter
// texts are descriptions and patterns parted by '|' and ended by "||".
const char* const kKitStrings = R"([Strings]
3086=Launch Dovazoz Editor error.
3087=Launch Expression Editor error.
3109=Initialize Album error.
3110=Can't find Content directory.
3111=Can't find Album Content.
3112=Can't find Album Toolbar Content.
3115=Can't find Album-bg-l image.
3116=Can't find Album-bg-r image.
3163=Select Card Content Mapping Error.
3164=Create Album Window Error.
3166=Select Tjm Content Mapping Error.
3167=Select Tps Content Mapping Error.
3176=Image File(*.jpg; *.bmp)|*.jpg; *.bmp||
3177=Wave File(*.wav)|*.wav||
5054=Launch Dovazoz Editor error.
5055=Launch Expression Editor error.
5056=Image File(*.jpg; *.bmp)|*.jpg; *.bmp||
5057=Wave File(*.wav)|*.wav||
)";

ModuleStrings::ModuleStrings(std::string_view ownTable, const std::string& programFolder)
    : own_(platform::win::RegisterBuiltinResources(std::string(ownTable) + "\n" + kKitStrings)) {
    const std::string folder = platform::io::FindInFolder(programFolder, "qvzoresource");
    if (!folder.empty()) library_ = platform::win::LoadResourceLibrary(folder);
}

ModuleStrings::~ModuleStrings() {
    if (library_) platform::win::FreeResourceLibrary(library_);
}

std::string ModuleStrings::Get(uint32_t id) const {
    return platform::win::LoadModuleString(library_, own_, id, platform::res::StringFallback::MissingOrStarStart);
}

int ModuleStrings::LoadModuleString(uint32_t id, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    const std::string text = Get(id);
    // The copy needs room for the terminator: a five-character text needs size 6, and size 5
    // returns 0 with the buffer left empty.
    if (text.empty() || text.size() + 1 > size_t(size)) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return int(text.size());
}

}  // namespace modules

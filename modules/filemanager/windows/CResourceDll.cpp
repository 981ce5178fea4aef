/*
 * Looks up strings and cursors first in the library loaded from the program folder, then in own_.
 * Load keeps the library only when it really loaded. Free drops the library, after which lookups
 * use own_ alone.
 */
#include "modules/filemanager/windows/CResourceDll.h"

#include <cstring>

#include "album/window/ResourceDll.h"
#include "platform/res/ResourceBundle.h"
#include "platform/win/Cursor.h"
#include "platform/win/Resources.h"

namespace filemanager {

namespace win = platform::win;

CResourceDll::CResourceDll() = default;
CResourceDll::~CResourceDll() = default;

int CResourceDll::Load(const std::string& programFolder) {
    library_ = std::make_unique<album::CResourceDll>(programFolder);
    if (library_->hasLibrary()) return 1;
    library_.reset();
    return 0;
}

win::HINSTANCE CResourceDll::library() const { return library_ ? library_->library() : nullptr; }

namespace {

const std::string* StringOf(win::HINSTANCE instance, unsigned id) {
    if (!instance) return nullptr;
    const auto bundle = win::ResourceBundleOf(instance);
    return bundle ? bundle->String(uint32_t(id)) : nullptr;
}

}  // namespace

std::string CResourceDll::String(unsigned id) const {
    // The bundle's text unless it has none, an empty one or one starting with "*".
    if (const std::string* text = StringOf(library(), id); text && !text->empty() && (*text)[0] != '*') return *text;
    const std::string* own = StringOf(own_, id);
    return own ? *own : std::string();
}

int CResourceDll::LoadString(unsigned id, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    const std::string text = String(id);
    // The text is cut to fit with room for the terminator: size 4 and "Hello" give "Hel".
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    // The buffer is filled either way, but 1 is returned only for non-empty text that does not
    // start with '*'.
    return !text.empty() && text[0] != '*' ? 1 : 0;
}

win::HCURSOR CResourceDll::LoadCursor(unsigned id) const {
    // The id is passed as an integer resource name of its low 16 bits, so 11002 stays 11002 while
    // 70000 becomes 4464.
    const char* name = reinterpret_cast<const char*>(uintptr_t(uint16_t(id)));
    if (win::HINSTANCE lib = library())
        if (win::HCURSOR cursor = win::LoadCursor(lib, name)) return cursor;
    return own_ ? win::LoadCursor(own_, name) : nullptr;
}

void CResourceDll::Free() { library_.reset(); }

}  // namespace filemanager

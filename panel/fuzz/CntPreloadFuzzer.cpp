// Feeds arbitrary bytes to the content-file reader as a preload from memory: the file is
// parsed, its children preloaded and bound to the control table and to a table with a
// required row; decoding and encoding the file must give its bytes back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel/content/Content.h"
#include "panel/content/ContentFile.h"
#include "panel/content/ContentFileImage.h"
#include "panel/content/ContentLoader.h"
#include "panel/content/ControlMapping.h"
#include "platform/win/Dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::win::SetMessageBoxResponder([](const platform::win::MessageBoxRecord&) { return 1; });
        return true;
    }();
    (void)quiet;
    panel::ContentFile file;
    if (panel::ParseContentFile({data, size}, file) != 0) return 0;
    panel::ContentFileImage image;
    if (panel::DecodeContentFile({data, size}, image) != 0) __builtin_trap();
    const std::vector<uint8_t> again = panel::EncodeContentFile(image);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();

    panel::CContent content;
    panel::CCntPreload* preload = panel::PreloadFromFile(file);
    panel::ControlMappingTable table = panel::MakeControlMapping();
    content.PreprocessMapping(table.data(), preload);
    for (int i = 0; i < panel::kControlSkinRows; ++i)
        if (table[i].childIndex != panel::kMappingOptional &&
            (table[i].childIndex < 0 || table[i].childIndex >= preload->count))
            __builtin_trap();
    panel::CCntMapping required[] = {{0, "BTN", 0}, {1, "_BTN", -2}, {-1, nullptr, 0}};
    content.PreprocessMapping(required, preload);
    for (int i = 0; i < preload->count; ++i)
        if (content.GetChildByName(preload->children[i].name, preload) > i) __builtin_trap();
    panel::CContent::DestroyPreload(preload);
    return 0;
}

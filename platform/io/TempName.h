#pragma once
// Temporary names beside a file that is written whole, then renamed into place.
#include <algorithm>
#include <cstddef>
#include <string>

namespace platform::io {

// The template (for mkstemp or mkdtemp) of a temporary name beside `target`: its folder,
// `before`, the target's name, `after` and "XXXXXX". The name is cut short (at a whole
// character) where the whole would pass the 255 bytes a name may have, so that every name
// that can be written at all can be written by way of a temporary one.
inline std::string TempTemplateBeside(const std::string& target, const std::string& before, const std::string& after) {
    constexpr size_t kLongestName = 255;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const size_t room = kLongestName - std::min(kLongestName, before.size() + after.size() + 6);
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return folder + before + name + after + "XXXXXX";
}

}  // namespace platform::io

/*
 * Checks file names and picture types taken from card and frame data; plain names are judged by
 * the platform's path helpers.
 */
#include "modules/common/PlainName.h"

#include "platform/io/Paths.h"

namespace modules {

bool IsPlainName(std::string_view name) { return platform::io::IsPlainName(name); }

bool IsImageType(std::string_view type) {
    if (type.size() < 2 || type.size() > 9 || type[0] != '.') return false;
    for (char c : type.substr(1)) {
        // Only ASCII letters and digits count, whatever the locale.
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace modules

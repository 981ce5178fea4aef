/*
 * Refuses item names that are empty, "." or "..", or that hold a slash, backslash or control byte.
 */
#include "album/data/NameCheck.h"

namespace album {

bool IsValidItemName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace album

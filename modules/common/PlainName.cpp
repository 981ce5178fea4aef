#include "modules/common/PlainName.h"

namespace modules {

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return false;
    if (name.find("..") != std::string_view::npos) return false;
    if (name == ".") return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool IsImageType(std::string_view type) {
    if (type.size() < 2 || type.size() > 9 || type[0] != '.') return false;
    for (char c : type.substr(1)) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace modules

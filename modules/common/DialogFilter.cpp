#include "modules/common/DialogFilter.h"

namespace modules {

std::string DialogFilter(const std::string& filter) {
    std::string out;
    for (char c : filter) out += c == '|' ? '\0' : c;
    // Pairs end with an empty string; the module form ends with "||".
    while (out.size() >= 2 && out[out.size() - 1] == '\0' && out[out.size() - 2] == '\0') out.pop_back();
    out += '\0';
    out += '\0';
    return out;
}

}  // namespace modules

/*
 * Scans the format once, copying plain characters, turning "%%" into "%" and putting the values in
 * order in place of recognised conversions. For example "%d MB on %s" with {"12", "C:"} gives "12
 * MB on C:"; surplus values are ignored.
 */
#include "exportcontrol/savedialog/ResourceFormat.h"

#include <cstring>

namespace exportcontrol {

std::string FormatResource(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.", format[j])) ++j;
        if (format.compare(j, 3, "I64") == 0) j += 3;
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
        if (j < format.size() && std::strchr("diuxXs", format[j])) {
            if (next < values.size()) out += values[next];
            ++next;
            i = j;
            continue;
        }
        // Only the '%' is copied here; for "%f" the 'f' follows on the next pass, giving "%f".
        out += '%';  // not a conversion: copied as it stands
    }
    return out;
}

}  // namespace exportcontrol

/*
 * Formats the size, format, date and length columns of the item list.
 */
#include "album/data/ColumnTexts.h"

#include <cstdio>

namespace album {

std::string SizeColumnText(uint64_t bytes) {
    // Integer division truncates, so 0 bytes are "1 KB" and 2,048 bytes are "3 KB".
    return std::to_string(bytes / 1024 + 1) + " KB";
}

std::string FormatColumnText(bool jpegPicture) { return jpegPicture ? "JPEG" : "BITMAP"; }

std::string DateColumnText(const std::tm& t) {
    char text[96];
    std::snprintf(text, sizeof text, "%d/%d/%d %.2d:%.2d:%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return text;
}

std::string DateColumnText(std::time_t time) {
    std::tm local{};
    // A time that cannot be converted gives an empty text.
    if (!localtime_r(&time, &local)) return {};
    return DateColumnText(local);
}

std::string LengthColumnText(int64_t milliseconds, const std::string& secondsWord) {
    if (milliseconds < 0) return "--:--";
    char text[64];
    // "%.2lld" pads to two digits and the hundredths are truncated: 999 ms gives "00.99 " and
    // 65,000 ms gives "65.00 ".
    std::snprintf(text, sizeof text, "%.2lld.%.2lld ", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000 / 10));
    return text + secondsWord;
}

}  // namespace album

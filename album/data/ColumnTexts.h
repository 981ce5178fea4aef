#pragma once
// The texts of the item list's report columns.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace album {

// "%d KB" with bytes / 1024 + 1: 1,023 bytes are "1 KB", 1,024 bytes "2 KB".
std::string SizeColumnText(uint64_t bytes);
// "JPEG" for a model whose face picture is a JPEG, "BITMAP" otherwise (also unreadable).
std::string FormatColumnText(bool jpegPicture);
// "year/month/day hh:mm:ss", the date without leading zeros.
std::string DateColumnText(const std::tm& local);
// The same for a file time, in local time.
std::string DateColumnText(std::time_t time);
// Seconds and hundredths followed by a blank and `secondsWord` ("01.23 sec" for 1,234 ms);
// "--:--" for an unknown (negative) length.
std::string LengthColumnText(int64_t milliseconds, const std::string& secondsWord);

}  // namespace album

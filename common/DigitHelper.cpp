/*
 * Zero-pads integers after their sign and builds numbered frame names on top of that padding.
 */
#include "common/DigitHelper.h"

#include <string>

std::string DigitHelper(int value, int digits) {
    std::string s = std::to_string(value);
    // The sign is taken off before padding so the zeros go after it: DigitHelper(-7, 3) gives
    // "-007".
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    if (digits > 0 && s.size() < static_cast<size_t>(digits)) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return negative ? "-" + s : s;
}

std::string FrameFileName(const std::string& frameTemplate, int index) {
    size_t slash = frameTemplate.find_last_of("/\\");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot counts only inside the file name: "out.v1/frame" keeps its whole text and becomes
    // "out.v1/frame0012.bmp".
    size_t dot = frameTemplate.find_last_of('.');
    std::string stem = (dot != std::string::npos && dot >= nameStart) ? frameTemplate.substr(0, dot) : frameTemplate;
    return stem + DigitHelper(index, 4) + ".bmp";
}

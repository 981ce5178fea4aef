/*
 * Splits text into words, reports failed list and phone lookups, and formats the local time; every
 * failure ends in Sfatal with a message naming the function.
 */
#include "lipsync/util/Strings.h"

#include <ctime>

#include "lipsync/util/Fatal.h"

namespace lipsync {

std::vector<std::string> Ssplit(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && SisSeparator(text[i])) ++i;
        size_t begin = i;
        while (i < text.size() && !SisSeparator(text[i])) ++i;
        if (i > begin) words.emplace_back(text.substr(begin, i - begin));
    }
    return words;
}

int32_t SlistIndex(std::string_view name, std::span<const std::string> list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int32_t>(i);
    // Copied because a string_view need not end in NUL, which the %s format requires.
    std::string copy(name);
    Sfatal("SlistIndex: Can't find entry for %s\n", copy.c_str());
}

void SphiIndexFailed(std::string_view name) {
    std::string copy(name);
    Sfatal("SphiIndex: Illegal phone: %s\n", copy.c_str());
}

std::string Sstrtime(const char* format) {
    constexpr size_t kMax = 64;
    char buf[kMax];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    size_t n = std::strftime(buf, kMax, format ? format : "%c", &local);
    // strftime returns 0 both when the text does not fit and when the format is empty; only the
    // first case is fatal.
    if (n == 0 && !(format && *format == '\0')) Sfatal("Sstrtime: internal error: MAXSTRTIMELEN too small\n");
    return std::string(buf, n);
}

}  // namespace lipsync

/*
 * Parses dictionary line keys. A word may carry an alternative suffix such as "(2)" or "(0.5)",
 * which SsuffixOf locates. SdctCompare uses that position to compare a line's bare word with a
 * search word. SdctWord separates the word and reads the suffix number as a probability.
 */
#include "lipsync/util/Dictionary.h"

#include <charconv>

namespace lipsync {

size_t SsuffixOf(std::string_view field) {
    // The scan starts just before ")". For "READ(2)", index 5 holds the digit and index 4 holds
    // "(", so 4 is returned. For "(2)", the "(" is at index 0 and is rejected. For "AB)", 'B'
    // stops the scan and gives npos.
    if (field.size() < 2 || field.back() != ')') return std::string_view::npos;
    size_t i = field.size() - 2;
    for (;;) {
        char c = field[i];
        if ((c >= '0' && c <= '9') || c == '.') {
            if (i == 0) return std::string_view::npos;
            --i;
            continue;
        }
        if (c == '(' && i > 0) return i;
        return std::string_view::npos;
    }
}

int32_t SdctCompare(const char* line, std::string_view word) {
    if (!line) return 1;
    std::string_view text(line);
    size_t b = 0;
    while (b < text.size() && SisSeparator(text[b])) ++b;
    size_t e = b;
    while (e < text.size() && !SisSeparator(text[e])) ++e;
    std::string_view field = text.substr(b, e - b);
    size_t suffix = SsuffixOf(field);
    if (suffix != std::string_view::npos) field = field.substr(0, suffix);
    int c = field.compare(word);  // char_traits<char>::compare compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

DictionaryWord SdctWord(std::string_view field) {
    DictionaryWord out;
    size_t suffix = SsuffixOf(field);
    if (suffix == std::string_view::npos) {
        out.word = std::string(field);
        return out;
    }
    out.word = std::string(field.substr(0, suffix));
    // The number lies between "(" and ")". For "READ(2)", suffix is 4 and the size is 7, so the
    // length is 7 - 4 - 2 = 1, which is "2". If from_chars cannot parse the text, p keeps its 0.
    std::string_view number = field.substr(suffix + 1, field.size() - suffix - 2);
    float p = 0.0f;  // "()" gives 0, as a C conversion of an empty text would
    if (!number.empty()) std::from_chars(number.data(), number.data() + number.size(), p);
    out.probability = p;
    return out;
}

}  // namespace lipsync

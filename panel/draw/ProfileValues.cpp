/*
 * Reads the value syntax of text profiles. Each Apply function lower-cases the value, looks for
 * each keyword once and reads the number that follows it with ParseProfileNumber. ProfileColor
 * reorders the colour bytes for GDI, and ProfileKeyPrefix maps a child's sigil to the letter used
 * in key names.
 */
#include "panel/draw/ProfileValues.h"

#include <algorithm>
#include <cctype>

#include "platform/win/Gdi.h"

namespace panel {

using namespace platform::win;

static std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

int32_t ParseProfileNumber(const std::string& text, size_t pos, size_t* end) {
    // The value builds up unsigned, so an overflow wraps instead of being undefined; a negative
    // value is made as 0u - value.
    uint32_t value = 0;
    uint32_t base = 10;
    bool negative = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            value = value * base + uint32_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value = value * base + uint32_t(c - 'a' + 10);
        } else if (c == '#') {
            base = 16;
        } else if (c == '-') {
            // Signs may appear anywhere in the number and the last one wins: both "-5" and "5-"
            // give -5.
            negative = true;
        } else if (c == '+') {
            negative = false;
        } else {
            break;
        }
    }
    if (end) *end = pos;
    // A value above INT32_MAX wraps to a negative number in this conversion.
    return negative ? int32_t(0u - value) : int32_t(value);
}

COLORREF ProfileColor(int32_t value) {
    const uint32_t v = uint32_t(value);
    // For example, 0x112233 becomes 0x332211; the top byte and the middle byte stay in place.
    return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

namespace {

struct Word {
    const char* word;
    int slot;
};
constexpr Word kStateWords[] = {{"normal:", 0}, {"click:", 1}, {"roll:", 2}, {"disable:", 3}};

// Position just after `word` in `text`, or npos.
size_t After(const std::string& text, const char* word) {
    const size_t at = text.find(word);
    // Only the first occurrence of the word counts.
    return at == std::string::npos ? at : at + std::char_traits<char>::length(word);
}

}  // namespace

void ApplyColorValue(const std::string& raw, CntTextStyle& style) {
    const std::string value = Lower(raw);
    COLORREF* slots[] = {&style.normalColor, &style.clickColor, &style.rollColor, &style.disableColor};
    // For example, "normal:#ff0000 roll:#00ff00" sets normal to 0x0000FF and roll to 0x00FF00, and
    // leaves click and disable unchanged.
    for (const Word& w : kStateWords) {
        const size_t at = After(value, w.word);
        if (at != std::string::npos) *slots[w.slot] = ProfileColor(ParseProfileNumber(value, at));
    }
}

void ApplyOffsetValue(const std::string& raw, CntTextStyle& style) {
    const std::string value = Lower(raw);
    CntTextOffset* slots[] = {&style.normalOffset, &style.clickOffset, &style.rollOffset, &style.disableOffset};
    for (const Word& w : kStateWords) {
        size_t at = After(value, w.word);
        if (at == std::string::npos) continue;
        size_t end = at;
        slots[w.slot]->x = ParseProfileNumber(value, at, &end);
        // Exactly one separator character is skipped before y: "roll:2,3" gives (2, 3),
        // "roll:2,,3" gives (2, 0), and a value ending right after x gives y = 0.
        slots[w.slot]->y = end < value.size() ? ParseProfileNumber(value, end + 1) : 0;
    }
}

void ApplyRectValue(const std::string& raw, RECT& rect) {
    const std::string value = Lower(raw);
    const Word words[] = {{"left:", 0}, {"right:", 1}, {"top:", 2}, {"bottom:", 3}};
    LONG* slots[] = {&rect.left, &rect.right, &rect.top, &rect.bottom};
    for (const Word& w : words) {
        const size_t at = After(value, w.word);
        // The number is stored as written; the caller decides whether right and bottom are edges
        // or sizes.
        if (at != std::string::npos) *slots[w.slot] = ParseProfileNumber(value, at);
    }
}

uint32_t ParseAlignValue(const std::string& raw) {
    const std::string value = Lower(raw);
    const struct {
        const char* word;
        uint32_t flag;
    } words[] = {{"right", DT_RIGHT},           {"hcenter", DT_CENTER},       {"bottom", DT_BOTTOM},
                 {"vcenter", DT_VCENTER},       {"singleline", DT_SINGLELINE}, {"wordbreak", DT_WORDBREAK},
                 {"editcontrol", DT_EDITCONTROL}};
    uint32_t flags = 0;
    for (const auto& w : words)
        if (value.find(w.word) != std::string::npos) flags |= w.flag;
    return flags;
}

std::string ProfileKeyPrefix(const char* name) {
    std::string prefix = name ? name : "";
    if (prefix.empty()) return prefix;
    switch (prefix[0]) {
    // Only the first character is replaced: "%vol" becomes "pvol", and a name with no sigil is
    // used unchanged.
    case '#': prefix[0] = 'c'; break;
    case '%': prefix[0] = 'p'; break;
    case '@': prefix[0] = 'a'; break;
    default: break;
    }
    return prefix;
}

}  // namespace panel

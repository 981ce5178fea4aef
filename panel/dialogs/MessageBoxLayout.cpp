/*
 * Holds the window-free rules of a skinned message box: the button rows of a box type, a button's
 * answer and face word by its name, the picture for a word, text wrapping through a width function
 * the caller supplies, and the box's size, button places and screen position. The functions share
 * no state; the box calls them with figures it measures itself.
 */
#include "panel/dialogs/MessageBoxLayout.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace panel {

using platform::win::DWORD;
using platform::win::POINT;
using platform::win::RECT;
using platform::win::SIZE;

MSGBUTTONLIST MessageButton(int id, const char* name, int image, int isDefault) {
    MSGBUTTONLIST b;
    b.id = id;
    // Copying at most 63 bytes keeps the last byte of the zeroed name, so the name always ends; a
    // longer name is cut.
    std::strncpy(b.name, name, sizeof b.name - 1);
    b.image = image;
    b.isDefault = isDefault;
    return b;
}

std::vector<MSGBUTTONLIST> MessageButtonsForType(DWORD type) {
    // Only the low three bits choose the rows, so types 2, 5, 6 and 7 give none. These rows' names
    // match MessageAnswerForButton's fixed table first, so their ids do not become its result.
    switch (type & 7) {
    case 0: return {MessageButton(1, "IDOK", 0, 1)};
    case 1: return {MessageButton(1, "IDOK", 0, 1), MessageButton(2, "IDCANCEL", 2, 0)};
    case 3:
        return {MessageButton(1, "IDYES", 0, 1), MessageButton(7, "IDNO", 1, 0), MessageButton(2, "IDCANCEL", 2, 0)};
    case 4: return {MessageButton(1, "IDYES", 0, 1), MessageButton(2, "IDNO", 1, 0)};
    default: return {};
    }
}

std::optional<int> MessageAnswerForButton(std::string_view name, const std::vector<MSGBUTTONLIST>& rows) {
    // The copy gives strcasecmp a terminated string, which a string_view need not be.
    std::string n(name);
    static const struct {
        const char* name;
        int answer;
    } fixed[] = {{"idok", 1}, {"idyes", 6}, {"idno", 7}, {"idcancel", 2}};
    // The fixed names win over the rows, even when a row of that name has another id.
    for (const auto& f : fixed)
        if (strcasecmp(n.c_str(), f.name) == 0) return f.answer;
    for (const auto& r : rows) {
        // strnlen keeps the read within the 64-byte name even when it has no terminating zero.
        std::string rn(r.name, strnlen(r.name, sizeof r.name));
        if (strcasecmp(n.c_str(), rn.c_str()) == 0) return r.id;
    }
    return std::nullopt;
}

std::string MessageButtonWord(const MSGBUTTONLIST& row, std::string_view label) {
    if (!label.empty()) return std::string(label);
    const std::string name(row.name, strnlen(row.name, sizeof row.name));
    static const struct {
        const char* name;
        const char* word;
    } fixed[] = {{"idok", "OK"}, {"idyes", "Yes"}, {"idno", "No"}, {"idcancel", "Cancel"}};
    for (const auto& f : fixed)
        if (strcasecmp(name.c_str(), f.name) == 0) return f.word;
    // Yes_All, for example, shows Yes All.
    std::string word = name;
    for (char& c : word)
        if (c == '_') c = ' ';
    return word;
}

MessageButtonPicture PictureForWord(std::string_view word) {
    const std::string w(word);
    // There is no Yes picture, so Yes is drawn on the plain one.
    if (strcasecmp(w.c_str(), "OK") == 0) return kPictureOk;
    if (strcasecmp(w.c_str(), "No") == 0) return kPictureNo;
    if (strcasecmp(w.c_str(), "Cancel") == 0) return kPictureCancel;
    return kPicturePlain;
}

std::string WrapMessageText(std::string_view text, int maxWidth, const TextWidth& width) {
    // A text that fits is returned unchanged, its line breaks included.
    if (width(text) <= maxWidth) return std::string(text);
    constexpr size_t kLookAhead = 19;
    constexpr size_t kMaxOutput = 255;
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        // As many characters as fit (at least one, so the wrap always moves on), stopping
        // at a line break of the text itself.
        size_t fit = 0;
        // Each step measures the run from the line start again; the first character is taken
        // without measuring.
        while (pos + fit < text.size()) {
            char c = text[pos + fit];
            if (c == '\r' || c == '\n') break;
            if (fit > 0 && width(text.substr(pos, fit + 1)) > maxWidth) break;
            ++fit;
        }
        size_t end = pos + fit;
        // With room for 10 characters, "hello wonderful world" fits "hello wond". The look-ahead
        // finds the blank after wonderful, so the first line is "hello wonderful " with its blank,
        // wider than maxWidth, and world follows on its own line.
        if (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            // Up to 19 more characters to reach a blank (the line ends just after it), a
            // line break or the end of the text (the line ends before it).
            bool reached = false;
            for (size_t k = 0; k < kLookAhead && !reached; ++k) {
                const size_t at = end + k;
                if (at >= text.size() || text[at] == '\r' || text[at] == '\n') {
                    end = at, reached = true;
                } else if (text[at] == ' ') {
                    end = at + 1, reached = true;
                }
            }
            // Not reached inside a word: the line ends after its last blank, so that only a
            // word longer than a line is cut.
            if (!reached && text[end - 1] != ' ') {
                // The blank is sought only in the part that fits; with none there, the line is cut
                // at the fit.
                const size_t blank = text.substr(pos, fit).rfind(' ');
                if (blank != std::string_view::npos) end = pos + blank + 1;
            }
        }
        // The text's own CR, LF or CR LF is consumed below and replaced by this CR LF; a break at
        // the start of a line gives an empty line.
        if (!out.empty()) out += "\r\n";
        out.append(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        // The limit is checked after a line is appended, so the output can pass 255 by up to one
        // line.
        if (out.size() > kMaxOutput) break;
    }
    return out;
}

SIZE MessageBoxClientSize(const MessageBoxMetrics& m) {
    // The width is the button row with its margins, or caption plus 48 when the row is narrower
    // than caption plus two margins plus 48, and at least the text plus two margins; caption 200,
    // one 60-pixel button and text 150 give 248.
    int buttons = m.margin + m.buttonCount * (m.buttonWidth + m.margin);
    int w = buttons;
    if (buttons < m.captionWidth + 2 * m.margin + 48) w = m.captionWidth + 48;
    w = std::max(w, m.textWidth + 2 * m.margin);
    int h = 3 * m.margin + m.textHeight + m.buttonHeight;
    return {w, h};
}

std::vector<int> MessageButtonLefts(const MessageBoxMetrics& m, int clientWidth) {
    std::vector<int> lefts;
    // Adding one margin before halving centres a row with margins only between buttons: client 264
    // and two 60-pixel buttons give lefts 56 and 148, with 56 left on each side.
    int x = (m.margin + clientWidth - m.buttonCount * (m.buttonWidth + m.margin)) / 2;
    for (int i = 0; i < m.buttonCount; ++i) {
        lefts.push_back(x);
        x += m.buttonWidth + m.margin;
    }
    return lefts;
}

POINT PlaceMessageBox(SIZE size, const RECT* owner, SIZE screen) {
    RECT area = owner ? *owner : RECT{0, 0, screen.cx, screen.cy};
    int x = area.left + (area.width() - size.cx) / 2;
    int y = area.top + (area.height() - size.cy) / 2;
    // The box is first pulled back from the right and bottom screen edges and then from the left
    // and top, so a box larger than the screen sits at the top-left corner.
    x = std::min(x, screen.cx - size.cx);
    y = std::min(y, screen.cy - size.cy);
    return {std::max(x, 0), std::max(y, 0)};
}

}  // namespace panel

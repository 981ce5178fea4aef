/*
 * Copies the text in one pass, substituting placeholders on the way.
 */
#include "album/logic/MessageText.h"

namespace album {

std::string FormatMessageText(const std::string& text, const std::string& value) {
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Only the first placeholder is filled: "%s of %s" with "a" gives "a of %s".
            if (!filled && (next == 's' || next == 'd')) {
                out += value;
                filled = true;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace album

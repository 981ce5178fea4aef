#include "exportcontrol/stages/PageTemplate.h"

namespace exportcontrol {

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ExpandPageTemplate(const std::string& page, const char* text1, const char* text2, const char* text3) {
    const char* texts[3] = {text1, text2, text3};
    std::string out;
    out.reserve(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '%' && i + 1 < page.size() && page[i + 1] >= '1' && page[i + 1] <= '3') {
            if (const char* t = texts[page[i + 1] - '1']) out += HtmlEscape(t);
            ++i;
            continue;
        }
        out += page[i];
    }
    return out;
}

}  // namespace exportcontrol

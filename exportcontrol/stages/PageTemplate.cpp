/*
 * Expands a page template by copying it character by character and putting the three texts in
 * place of "%1", "%2" and "%3". Each text is HTML-escaped. When the output built so far ends just
 * after the opening quote of an href or src value, the text is percent-encoded first. AtLinkValue
 * looks only backwards over that output, so the choice depends on what precedes the placeholder.
 * For example, `<a href="%1">%1</a>` with "a b#.avi" gives `<a href="a%20b%23.avi">a b#.avi</a>`.
 */
#include "exportcontrol/stages/PageTemplate.h"

#include <cctype>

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
        // The single quote is escaped too, so a text stays inside an attribute value quoted with
        // either kind of quote.
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // "/" stays plain, so a relative path keeps its folder separators as URL path separators.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first: a space (0x20) gives c >> 4 = 2 and c & 15 = 0, so
            // "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

// True when `out` ends inside the quoted value of an href or src attribute, just after
// its opening quote.
bool AtLinkValue(const std::string& out) {
    // Needs a quote as the last character and at least one character before it, or there is no
    // room for "name=".
    if (out.size() < 2 || (out.back() != '"' && out.back() != '\'')) return false;
    size_t end = out.size() - 1;
    while (end > 0 && (out[end - 1] == ' ' || out[end - 1] == '\t')) --end;
    // Spaces and tabs are allowed on both sides of "=", so `href = "` matches as well as `href="`.
    if (end == 0 || out[end - 1] != '=') return false;
    --end;
    while (end > 0 && (out[end - 1] == ' ' || out[end - 1] == '\t')) --end;
    size_t start = end;
    while (start > 0 && std::isalpha(static_cast<unsigned char>(out[start - 1]))) --start;
    std::string name = out.substr(start, end - start);
    // Lower-cased, so HREF and Src match too.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "href" || name == "src";
}

}  // namespace

std::string ExpandPageTemplate(const std::string& page, const char* text1, const char* text2, const char* text3) {
    const char* texts[3] = {text1, text2, text3};
    std::string out;
    out.reserve(page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        // Only "%" followed by 1, 2 or 3 is a placeholder. "%4", "%%" or a trailing "%" is copied
        // as it stands.
        if (page[i] == '%' && i + 1 < page.size() && page[i + 1] >= '1' && page[i + 1] <= '3') {
            // A file name as a link is a relative URL: "#" or "?" in it would cut it short.
            if (const char* t = texts[page[i + 1] - '1']) out += HtmlEscape(AtLinkValue(out) ? UrlEncode(t) : t);
            // The digit is skipped whether or not a text was given, so a null text removes the
            // placeholder and adds nothing.
            ++i;
            continue;
        }
        out += page[i];
    }
    return out;
}

}  // namespace exportcontrol

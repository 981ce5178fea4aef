/*
 * Fills page templates in single passes over the text. FillPlaceholders replaces the one-character
 * placeholders after '%' with the encoded container or with escaped and numeric settings.
 * ScriptLines wraps each line of the encoded text in a script call, and ReplaceAll serves the
 * "%script" and "%1" replacements. Within a pass, inserted text is never scanned again.
 */
#include "exportcontrol/pages/PageFill.h"

namespace exportcontrol::pages {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view token, std::string_view by) {
    size_t hits = 0;
    // Counting first lets `out` be reserved once; matches do not overlap, since each search
    // resumes after the token. Example: "%1%1" with "AB" gives "ABAB".
    for (size_t at = text.find(token); at != std::string_view::npos; at = text.find(token, at + token.size())) ++hits;
    std::string out;
    out.reserve(text.size() + hits * by.size());
    size_t at = 0;
    for (size_t hit; (hit = text.find(token, at)) != std::string_view::npos; at = hit + token.size()) {
        out.append(text.substr(at, hit - at));
        out.append(by);
    }
    out.append(text.substr(at));
    return out;
}

// Any non-zero value gives '1'.
char Flag(int32_t v) { return v ? '1' : '0'; }

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // Escaping '%' keeps a name from forming "%script" or "%1" for the later ReplaceAll
        // passes.
        case '%': out += "&#37;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string FillPlaceholders(std::string_view page, const PageSettings& s, std::string_view encoded) {
    std::string out;
    out.reserve(page.size() + encoded.size());
    for (size_t i = 0; i < page.size(); ++i) {
        // A '%' as the last character is copied unchanged.
        if (page[i] != '%' || i + 1 == page.size()) {
            out += page[i];
            continue;
        }
        std::string value;
        switch (page[i + 1]) {
        // `continue` skips the shared append of `value` below, so `i` is stepped past the '1'
        // here.
        case '1': out.append(encoded); ++i; continue;
        case '2': value = HtmlEscape(s.modelName); break;
        case '3': value = HtmlEscape(s.scriptName); break;
        case '4': value = std::to_string(s.posX); break;
        case '5': value = std::to_string(s.posY); break;
        case '6': value = std::to_string(s.sizeW); break;
        case '7': value = std::to_string(s.sizeH); break;
        case '8': value = Flag(s.controlStyle); break;
        // Only border style 1 gives '1'; any other value gives '0'.
        case '9': value = Flag(s.borderStyle == 1); break;
        case 'a': value = Flag(s.menuStyle); break;
        // Example: autoPlay and autoLoop both set give "3"; only autoLoop gives "2".
        case 'b': value = std::to_string((s.autoPlay ? 1 : 0) + (s.autoLoop ? 2 : 0)); break;
        case 'c': value = Flag(s.textStyle); break;
        case 'd': value = std::to_string(s.backColor); break;
        case 'e': value = std::to_string(s.foreColor); break;
        case 'f': value = HtmlEscape(s.fontName); break;
        case 'g': value = std::to_string(s.fontSize); break;
        case 'h': value = std::to_string(s.fontStyle); break;
        case 'i': value = std::to_string(s.lifeMode); break;
        case 'j': value = ' '; break;
        // The '%' is kept and the next character is read on the next turn, so "%%2" gives "%"
        // followed by the model name.
        default: out += '%'; continue;
        }
        out += value;
        ++i;
    }
    return out;
}

std::string ScriptLines(std::string_view encoded) {
    std::string out;
    out.reserve(encoded.size() + encoded.size() / 32 + 16);
    size_t at = 0;
    while (at < encoded.size()) {
        size_t end = encoded.find('\r', at);
        if (end == std::string_view::npos) end = encoded.size();
        // The empty tail after a final CR LF is skipped, so "AB\r\nCD\r\n" gives just o("AB"); and
        // o("CD");.
        if (end > at || end < encoded.size()) {
            out += "o(\"";
            out.append(encoded.substr(at, end - at));
            out += "\");\r\n";
        }
        at = end;
        // Every byte from 1 to 31 after a line is skipped, so a CR LF pair ends one line.
        while (at < encoded.size() && static_cast<unsigned char>(encoded[at]) >= 1 &&
               static_cast<unsigned char>(encoded[at]) <= 31)
            ++at;
    }
    return out;
}

std::string ExpandScriptLines(std::string_view page, std::string_view encoded) {
    // Without "%script" the script lines are never built.
    if (page.find("%script") == std::string_view::npos) return std::string(page);
    return ReplaceAll(page, "%script", ScriptLines(encoded));
}

std::string ReplaceEncoded(std::string_view page, std::string_view encoded) { return ReplaceAll(page, "%1", encoded); }

}  // namespace exportcontrol::pages

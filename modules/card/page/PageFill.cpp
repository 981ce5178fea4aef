/*
 * Fills card templates and effect scripts by one left-to-right scan that copies text and replaces
 * recognised percent placeholders, escaping each value as JavaScript string content when a
 * ScriptContext places it inside a script and as HTML otherwise. It also trims the template and
 * the filled page: text after the first NUL, trailing blanks, and anything after the closing tag.
 */
#include "modules/card/page/PageFill.h"

#include "modules/card/page/PageEscape.h"

#include "exportcontrol/pages/PageFill.h"

#include "platform/io/Paths.h"

#include <cctype>

namespace card::page {
namespace {

std::string Escaped(const std::string& value, bool inScript) {
    return inScript ? JsStringEscape(value) : exportcontrol::pages::HtmlEscape(value);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string FillCardTemplate(std::string_view text, const PageValues& v) {
    const struct {
        std::string_view name;
        const std::string* value;
    } urls[] = {
        {"%BG", &v.background}, {"%PYI", &v.play}, {"%PYO", &v.playOver}, {"%PYD", &v.playDown},
        {"%PEI", &v.pause},     {"%PEO", &v.pauseOver}, {"%PED", &v.pauseDown}, {"%SI", &v.stop},
        {"%SO", &v.stopOver},   {"%SD", &v.stopDown},   {"%LD", &v.loading}, {"%FACE", &v.face},
    };
    std::string out;
    out.reserve(text.size() + 1024);
    // One context per fill, advanced only at percent signs, since it must move forward over the
    // same text.
    ScriptContext context;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const bool inScript = context.Advance(text, i);
        const std::string_view rest = text.substr(i);
        // %CW and %CH are always replaced, even by 0; i skips the two letters after '%'.
        if (rest.starts_with("%CW") || rest.starts_with("%CH")) {
            out += std::to_string(rest[2] == 'W' ? v.width : v.height);
            i += 2;
            continue;
        }
        // An empty music value leaves %MID as it is; "None" in any case gives one blank.
        if (rest.starts_with("%MID") && !v.music.empty()) {
            const std::string markup = platform::io::EqualsNoCase(v.music, "None")
                                           ? std::string(" ")
                                           : "<embed src='" + exportcontrol::pages::HtmlEscape(v.music) +
                                                 "' autostart=true loop=true HIDDEN=true></embed>";
            // Inside a script the whole embed markup is escaped so it stays within the string.
            out += inScript ? JsStringEscape(markup) : markup;
            i += 3;
            continue;
        }
        bool replaced = false;
        // The first matching name wins; no name in the table begins with another, so their order
        // does not change the result.
        for (const auto& u : urls) {
            if (rest.starts_with(u.name) && !u.value->empty()) {
                out += Escaped(*u.value, inScript);
                // i ends on the name's last character; the loop's increment moves past it.
                i += u.name.size() - 1;
                replaced = true;
                break;
            }
        }
        // An unknown or unset placeholder keeps its '%', and the letters after it are copied as
        // ordinary text.
        if (!replaced) out += '%';
    }
    return out;
}

std::string FillEffectScript(std::string_view script, const std::vector<std::string>& pictureUrls) {
    std::string out;
    ScriptContext context;
    for (size_t i = 0; i < script.size(); ++i) {
        // Only "%JP" followed by at least one digit is a placeholder.
        if (script.substr(i, 3) != "%JP" || i + 3 >= script.size() ||
            !std::isdigit(static_cast<unsigned char>(script[i + 3]))) {
            out += script[i];
            continue;
        }
        size_t end = i + 3;
        size_t number = 0;
        bool huge = false;
        while (end < script.size() && std::isdigit(static_cast<unsigned char>(script[end]))) {
            number = number * 10 + size_t(script[end] - '0');
            // Once past a million the flag stays set even if the sum later wraps, and the
            // placeholder is copied as written.
            if (number > 1000000) huge = true;
            ++end;
        }
        const bool inScript = context.Advance(script, i);
        // Example: with two URLs, %JP1 takes the second, %JP2 stays as written, and %JP10 is read
        // as ten, not as %JP1 followed by "0".
        if (!huge && number < pictureUrls.size() && !pictureUrls[number].empty()) {
            out += Escaped(pictureUrls[number], inScript);
        } else {
            out.append(script.substr(i, end - i));
        }
        // Resumes after the last digit.
        i = end - 1;
    }
    return out;
}

std::string TemplateText(std::string_view bytes) {
    // With no NUL, find gives npos and substr keeps the whole text.
    std::string text(bytes.substr(0, bytes.find('\0')));
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    return text;
}

std::string CutAfterClosingTag(std::string text) {
    const size_t lt = text.rfind('<');
    if (lt == std::string::npos || lt == 0) return text;
    // Example: a text ending "</html>\r\nx" keeps up to "</html>"; when fewer than 7 characters
    // follow the last "<", nothing is cut.
    if (lt + 7 < text.size()) text.resize(lt + 7);
    return text;
}

std::string CutAfterLastBracket(std::string text) {
    const size_t gt = text.rfind('>');
    // With no '>' the text is kept whole.
    if (gt != std::string::npos) text.resize(gt + 1);
    return text;
}

}  // namespace card::page

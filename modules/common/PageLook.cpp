/*
 * Reads the look of a generated page with a small scanner. ReadStyleRules first collects every
 * style block's rules by selector. ReadPageLook then walks the tags in order: ReadTag splits each
 * tag, StyleOf lays its inline style over the rule for its id, and Pixels, Colour, Url,
 * PicturePath and VisibleText turn text into values. The walk carries the inCard and inButtons
 * flags and the buttons div's style, which later head and img tags depend on, so element order in
 * the page matters.
 */
#include "modules/common/PageLook.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace modules {

namespace win = platform::win;

namespace {

using Properties = std::map<std::string, std::string>;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A case-blind search starting at from. An empty needle, one longer than the text, or a start past
// the end gives npos.
size_t FindNoCase(std::string_view text, std::string_view what, size_t from) {
    if (what.empty() || text.size() < what.size()) return std::string_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (::strncasecmp(text.data() + i, what.data(), what.size()) == 0) return i;
    return std::string_view::npos;
}

// "name: value; name: value" into lower-case names and trimmed values.
void ReadDeclarations(std::string_view text, Properties& into) {
    // Items are split on ';' only. An item without ':' or with an empty name is dropped, and a
    // later name overwrites an earlier one, which is what lets an inline style win over a rule.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(';', at);
        // A url(...) may hold a semicolon only inside quotes; our pages never write one.
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(at, end - at);
        const size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            const std::string name = Lower(Trim(item.substr(0, colon)));
            if (!name.empty()) into[name] = std::string(Trim(item.substr(colon + 1)));
        }
        at = end + 1;
    }
}

// Every "selector { declarations }" of the style blocks, by lower-case selector.
std::map<std::string, Properties> ReadStyleRules(std::string_view html) {
    std::map<std::string, Properties> rules;
    size_t at = 0;
    // A style block with no closing tag runs to the end of the text, and one whose opening tag
    // never ends stops the search.
    while ((at = FindNoCase(html, "<style", at)) != std::string_view::npos) {
        const size_t open = html.find('>', at);
        if (open == std::string_view::npos) break;
        size_t close = FindNoCase(html, "</style", open);
        if (close == std::string_view::npos) close = html.size();
        std::string_view css = html.substr(open + 1, close - open - 1);
        size_t pos = 0;
        while (pos < css.size()) {
            const size_t brace = css.find('{', pos);
            if (brace == std::string_view::npos) break;
            const size_t end = css.find('}', brace);
            if (end == std::string_view::npos) break;
            std::string selectors(css.substr(pos, brace - pos));
            size_t from = 0;
            // "h1, #card" gives two selectors that share the declarations. An empty piece from a
            // trailing comma is skipped, and a selector seen again merges into its earlier
            // properties.
            while (from <= selectors.size()) {
                size_t comma = selectors.find(',', from);
                if (comma == std::string::npos) comma = selectors.size();
                const std::string one = Lower(Trim(std::string_view(selectors).substr(from, comma - from)));
                if (!one.empty()) ReadDeclarations(css.substr(brace + 1, end - brace - 1), rules[one]);
                from = comma + 1;
            }
            pos = end + 1;
        }
        at = close;
    }
    return rules;
}

struct Tag {
    std::string name;  // lower case; "/p" for an end tag
    std::map<std::string, std::string> attributes;
    size_t end = 0;  // just past '>'
};

// The tag that starts at `at` ('<'), or an empty name.
Tag ReadTag(std::string_view html, size_t at) {
    Tag tag;
    // The name runs to the first blank or '>', so "<br/>" gives "br" and "</p>" gives "/p".
    size_t i = at + 1;
    size_t nameEnd = i;
    while (nameEnd < html.size() && !std::isspace(static_cast<unsigned char>(html[nameEnd])) && html[nameEnd] != '>')
        ++nameEnd;
    tag.name = Lower(html.substr(i, nameEnd - i));
    if (!tag.name.empty() && tag.name.back() == '/') tag.name.pop_back();
    i = nameEnd;
    while (i < html.size() && html[i] != '>') {
        while (i < html.size() && (std::isspace(static_cast<unsigned char>(html[i])) || html[i] == '/')) ++i;
        size_t k = i;
        while (k < html.size() && html[k] != '=' && html[k] != '>' && !std::isspace(static_cast<unsigned char>(html[k])))
            ++k;
        const std::string key = Lower(html.substr(i, k - i));
        i = k;
        std::string value;
        // An attribute written without '=' is kept with an empty value. Keys are lower-cased;
        // values keep their case, and a repeated key keeps its last value.
        if (i < html.size() && html[i] == '=') {
            ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i];
                // A quote that is never closed takes the rest of the text as the value, and the
                // tag then ends at the text's end.
                const size_t close = html.find(quote, i + 1);
                const size_t stop = close == std::string_view::npos ? html.size() : close;
                value = std::string(html.substr(i + 1, stop - i - 1));
                i = stop == html.size() ? stop : stop + 1;
            } else {
                size_t stop = i;
                while (stop < html.size() && html[stop] != '>' && !std::isspace(static_cast<unsigned char>(html[stop])))
                    ++stop;
                value = std::string(html.substr(i, stop - i));
                i = stop;
            }
        }
        if (!key.empty()) tag.attributes[key] = value;
        if (k == i && key.empty() && i < html.size() && html[i] != '>') ++i;  // stray character
    }
    tag.end = i < html.size() ? i + 1 : html.size();
    return tag;
}

std::string DecodeEntities(std::string_view text) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An '&' is tried as an entity only when a ';' lies at most eight characters on, so the
        // name is at most seven characters; otherwise the '&' is copied as it stands.
        const size_t semi = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos || semi - i > 8) {
            out += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        std::string replaced;
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const long code = std::strtol(std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
            // Numeric references, decimal or with x for hex, are replaced only for codes 1 to 127;
            // a zero or larger code leaves the reference as written.
            if (code > 0 && code < 0x80) replaced = std::string(1, char(code));
        } else {
            for (const auto& [n, v] : kNamed)
                if (name == n) replaced = v;
        }
        // An unknown or rejected entity copies only the '&' and moves on one character, so the
        // rest of it is then copied literally.
        if (replaced.empty()) {
            out += text[i];
            continue;
        }
        out += replaced;
        i = semi;
    }
    return out;
}

// Text with tags left out (a line break becomes a blank) and runs of blanks folded into one.
std::string VisibleText(std::string_view html) {
    std::string plain;
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const size_t close = html.find('>', i);
            if (close == std::string_view::npos) break;
            // Inline tags (<b>, <span>) join their words; a line break parts them.
            if (FindNoCase(html.substr(i, close - i), "<br", 0) == 0) plain += ' ';
            i = close;
            continue;
        }
        plain += html[i];
    }
    // Tags are dropped before entities are decoded, so "&lt;b&gt;" survives as the visible text
    // "<b>".
    std::string decoded = DecodeEntities(plain);
    std::string out;
    for (char c : decoded) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (blank) {
            // Blanks fold after decoding, so an nbsp joins its neighbours. Leading blanks are
            // dropped because out is still empty, and trailing ones by the loop below: "  a \n  b
            // " becomes "a b".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int Pixels(const Properties& p, const char* name, int fallback = 0) {
    auto it = p.find(name);
    if (it == p.end()) return fallback;
    char* end = nullptr;
    // strtol reads the leading number, so "120px" gives 120 and "12.5em" gives 12. Text that does
    // not start with a number after blanks gives the fallback, and 999999px is clamped to 100000.
    const long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return fallback;
    return int(std::max(-100000L, std::min(100000L, v)));
}

bool Colour(const std::string& value, win::COLORREF* out) {
    // The first '#' anywhere in the value is used, so "1px solid #fff" also gives a colour. Three
    // digits are doubled, "#3a6" reading as "#33aa66"; any other count is refused and out is left
    // untouched.
    const size_t hash = value.find('#');
    if (hash == std::string::npos) return false;
    std::string digits;
    for (size_t i = hash + 1; i < value.size() && std::isxdigit(static_cast<unsigned char>(value[i])); ++i)
        digits += value[i];
    if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() != 6) return false;
    const unsigned long v = std::strtoul(digits.c_str(), nullptr, 16);
    *out = win::RGB(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return true;
}

std::string Url(const std::string& value) {
    // Takes what is inside the first url(...), trimmed and with one pair of matching quotes
    // removed: "url('a b.jpg')" gives "a b.jpg". A missing ')' takes the rest of the value.
    const size_t at = FindNoCase(value, "url(", 0);
    if (at == std::string::npos) return {};
    const size_t close = value.find(')', at);
    std::string inside(Trim(std::string_view(value).substr(at + 4, (close == std::string::npos ? value.size() : close) -
                                                                        at - 4)));
    if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') && inside.back() == inside.front())
        inside = inside.substr(1, inside.size() - 2);
    return inside;
}

std::string PicturePath(std::string ref, const std::string& folder) {
    ref = DecodeEntities(ref);
    if (FindNoCase(ref, "file://", 0) == 0) ref = ref.substr(7);
    for (char& c : ref)
        if (c == '\\') c = '/';
    while (ref.find("//") != std::string::npos) ref.replace(ref.find("//"), 2, "/");
    if (ref.empty() || ref[0] == '/') return ref;
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + ref;
}

Properties StyleOf(const std::map<std::string, Properties>& rules, const std::string& selector, const Tag& tag) {
    Properties p;
    // The selector's rule is copied and the tag's inline style is laid over it, so an inline width
    // beats the one in the style block.
    if (auto it = rules.find(selector); it != rules.end()) p = it->second;
    if (auto it = tag.attributes.find("style"); it != tag.attributes.end()) ReadDeclarations(it->second, p);
    return p;
}

}  // namespace

PageLook ReadPageLook(std::string_view html, const std::string& pageFolder) {
    PageLook look;
    const auto rules = ReadStyleRules(html);
    // Both keys are tried in that order, so a valid background-color wins over background. A value
    // with no '#' colour leaves the white default.
    if (auto it = rules.find("body"); it != rules.end()) {
        for (const char* key : {"background", "background-color"})
            if (auto v = it->second.find(key); v != it->second.end()) Colour(v->second, &look.background);
    }
    bool inCard = false, inButtons = false;
    Properties buttons;
    size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        // Comments are skipped whole, so tags written inside them are not read. An unclosed
        // comment ends the walk.
        if (html.compare(at, 4, "<!--") == 0) {
            const size_t end = html.find("-->", at);
            at = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        Tag tag = ReadTag(html, at);
        at = tag.end;
        const std::string id = tag.attributes.count("id") ? tag.attributes["id"] : std::string();
        // Script and style contents are jumped over to their end tag, so markup inside them is
        // never taken for page tags.
        if (tag.name == "script" || tag.name == "style") {
            const size_t close = FindNoCase(html, "</" + tag.name, at);
            at = close == std::string_view::npos ? html.size() : close;
        } else if (tag.name == "title") {
            const size_t close = FindNoCase(html, "</title", at);
            look.title = VisibleText(html.substr(at, (close == std::string_view::npos ? html.size() : close) - at));
        } else if (tag.name == "p") {
            const size_t close = FindNoCase(html, "</p", at);
            const std::string text =
                VisibleText(html.substr(at, (close == std::string_view::npos ? html.size() : close) - at));
            if (!text.empty()) look.paragraphs.push_back(text);
            // Moving to the paragraph's end means tags inside it, such as an img, are not visited.
            // An unclosed paragraph takes the rest of the text but leaves the walk where it was.
            if (close != std::string_view::npos) at = close;
        } else if (tag.name == "div" && id == "card") {
            const Properties p = StyleOf(rules, "#card", tag);
            // Negative sizes become 0, and a missing width or height also gives 0 in that
            // direction, which is the empty box.
            look.box = {std::max(0, Pixels(p, "width")), std::max(0, Pixels(p, "height"))};
            for (const char* key : {"background-image", "background"})
                if (auto v = p.find(key); v != p.end() && !Url(v->second).empty())
                    look.boxPicture = PicturePath(Url(v->second), pageFolder);
            // inCard is set here and never cleared, so any later head counts as inside the card.
            inCard = true;
        } else if (tag.name == "div" && id == "qvhead") {
            const Properties p = StyleOf(rules, "#qvhead", tag);
            const int left = Pixels(p, "left"), top = Pixels(p, "top");
            const int width = std::max(0, Pixels(p, "width")), height = std::max(0, Pixels(p, "height"));
            look.hasHead = true;
            const auto position = p.find("position");
            // The head follows the text unless a card came before it and its position is absolute.
            // A head with left 10, top 20, width 100 and height 80 gets the box from 10,20 to
            // 110,100.
            look.headFollowsText = !(inCard && position != p.end() && Lower(position->second) == "absolute");
            look.head = {left, top, left + width, top + height};
        } else if (tag.name == "div" && id == "buttons") {
            // The buttons div's style is kept because each following img is placed from its left
            // and top.
            buttons = StyleOf(rules, "#buttons", tag);
            inButtons = true;
        } else if (tag.name == "/div" && inButtons) {
            inButtons = false;
        } else if (tag.name == "img" && inButtons) {
            const Properties p = StyleOf(rules, "#buttons img", tag);
            const int width = Pixels(p, "width"), height = Pixels(p, "height");
            const int step = width + Pixels(p, "margin-right");
            // Every stored picture has an id, so index is the number already stored. An img
            // skipped for a missing id or size does not take a slot.
            const int index = int(std::count_if(look.pictures.begin(), look.pictures.end(),
                                                [](const PagePicture& b) { return !b.id.empty(); }));
            PagePicture picture;
            picture.id = id;
            // A missing src gives an empty path, but the picture is still kept when it has an id
            // and a size.
            picture.path = PicturePath(tag.attributes["src"], pageFolder);
            // Pictures sit in one row. With buttons left 10, img width 32 and margin-right 8 the
            // step is 40, so the third stored picture starts at x 90.
            const int x = Pixels(buttons, "left") + index * step, y = Pixels(buttons, "top");
            picture.box = {x, y, x + width, y + height};
            if (!picture.id.empty() && width > 0 && height > 0) look.pictures.push_back(picture);
        }
    }
    return look;
}

}  // namespace modules

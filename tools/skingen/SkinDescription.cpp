/*
 * Reads the line-based skin description into a SkinDescription, checking each line as it is read
 * and the whole skin at the end. Words splits a line, Int and Rect check numbers, and the first
 * word picks the item; a child line also takes flags, one bare label and key=value options. The
 * palette starts from DefaultPalette and colour lines only add or override names, so a colour must
 * come before a child line that names it, while gradient names are checked only after the last
 * line.
 */
#include "tools/skingen/SkinDescription.h"

#include <cctype>
#include <set>
#include <sstream>

namespace skingen {

// The fixed names the builder paints with; key is left wherever nothing is drawn.
std::map<std::string, uint32_t> DefaultPalette() {
    return {{"key", 0xFF00FF},    {"back", 0xD8DCE4},   {"line", 0x404858},     {"face", 0xE8ECF4},
            {"hover", 0xC8D8F0},  {"pressed", 0x90A8D0}, {"disabled", 0xB8BCC4}, {"text", 0x202430},
            {"accent", 0x3060A0}, {"dark", 0x606878}, {"lit", 0xE8B84A}};
}

namespace {

// Splits a line into words; "quoted text" is one word (without its quotes, \" and \\ escaped).
bool Words(const std::string& line, std::vector<std::string>& out, std::string& error) {
    out.clear();
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A # starts a comment only as the first non-blank character; elsewhere it is part of a word.
    if (i < line.size() && line[i] == '#') return true;  // a comment line
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                quoted = true;
                ++i;
                while (i < line.size() && line[i] != '"') {
                    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                    word += line[i++];
                }
                if (i >= line.size()) {
                    error = "unterminated quote";
                    return false;
                }
                ++i;
            } else {
                word += line[i++];
            }
        }
        out.push_back(quoted && word.empty() ? std::string() : word);
    }
    return true;
}

// Accepts a string only when stol reads all of it in base 10 and the value lies in lo to hi; "12x"
// fails because only 2 of 3 characters are used, and a value too large for long fails through the
// caught exception.
bool Int(const std::string& s, int& v, int lo, int hi) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        const long x = std::stol(s, &used, 10);
        if (used != s.size() || x < lo || x > hi) return false;
        v = int(x);
    } catch (...) {
        return false;
    }
    return true;
}

// Needs exactly four comma-separated 16-bit integers with width and height not negative; "1,2,3"
// fails on the count.
bool Rect(const std::string& s, SkinRect& r) {
    std::vector<int> v;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ',')) {
        int x = 0;
        if (!Int(part, x, -32768, 32767)) return false;
        v.push_back(x);
    }
    if (v.size() != 4 || v[2] < 0 || v[3] < 0) return false;
    r = SkinRect{v[0], v[1], v[2], v[3]};
    return true;
}

// placeholder gets a record from the builder but no drawing and no cells.
const std::set<std::string> kLooks = {"button", "toggle", "radio", "frame",  "panel",      "slider",
                                      "track",  "anim",   "once",  "hover", "placeholder"};

}  // namespace

// Returns false with "line N: " and a reason in error, when given. out starts from an empty
// description and the default palette; a later skin, size or font line overwrites an earlier one.
bool ParseSkinDescription(const std::string& text, SkinDescription& out, std::string* error) {
    out = SkinDescription{};
    out.palette = DefaultPalette();
    std::istringstream in(text);
    std::string line, why;
    int number = 0;
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    std::set<std::string> names;
    std::vector<std::string> w;
    while (std::getline(in, line)) {
        ++number;
        if (!Words(line, w, why)) return fail(why);
        if (w.empty()) continue;
        const std::string& item = w[0];
        if (item == "skin") {
            if (w.size() != 2 || w[1].empty() || w[1].size() > 8) return fail("skin needs a name of 1 to 8 characters");
            for (char c : w[1])
                if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)))
                    return fail("skin names are lower-case letters and digits");
            out.name = w[1];
        } else if (item == "size") {
            if (w.size() != 3 || !Int(w[1], out.width, 1, 4096) || !Int(w[2], out.height, 1, 4096))
                return fail("size needs a width and a height from 1 to 4096");
        } else if (item == "colour") {
            if (w.size() != 3 || w[2].size() != 6) return fail("colour needs a name and six hex digits");
            for (char c : w[2])
                if (!std::isxdigit(static_cast<unsigned char>(c))) return fail("colour needs six hex digits");
            // stoul cannot fail here, as all six characters were checked as hex; any name is
            // allowed, so a line can replace a default colour.
            out.palette[w[1]] = uint32_t(std::stoul(w[2], nullptr, 16));
        } else if (item == "background") {
            if (w.size() == 3 && w[1] == "rounded" && Int(w[2], out.radius, 0, 200)) {
                out.background = "rounded";
            } else if (w.size() == 4 && w[1] == "gradient") {
                out.background = "gradient";
                out.gradientTop = w[2];
                out.gradientBottom = w[3];
            } else if (w.size() == 2 && w[1] == "flat") {
                out.background = "flat";
            } else {
                return fail("background is rounded R, gradient TOP BOTTOM or flat");
            }
        } else if (item == "columns") {
            if (w.size() != 2 || !Int(w[1], out.columns, 1, 4)) return fail("columns needs a number from 1 to 4");
        } else if (item == "font") {
            if (w.size() != 3 || w[1].empty() || !Int(w[2], out.fontSize, 40, 1000))
                return fail("font needs a face and a size from 40 to 1000");
            out.fontFace = w[1];
        } else if (item == "child") {
            SkinChild c;
            // Seven words is the least a child line can have; anim, once and hover need an eighth,
            // checked after the frame count.
            if (w.size() < 7) return fail("child needs NAME LOOK X Y W H");
            c.name = w[1];
            c.look = w[2];
            c.line = number;
            if (c.name.empty() || c.name.size() > 9) return fail("child names have 1 to 9 characters");
            // Names starting with _ are kept for the _00 to _99 image children the builder adds.
            if (c.name[0] == '_') return fail("image children (_) are made by skingen itself");
            if (!kLooks.count(c.look)) return fail("unknown look \"" + c.look + "\"");
            if (!names.insert(c.name).second) return fail("child \"" + c.name + "\" named twice");
            size_t next = 3;
            if (c.look == "anim" || c.look == "once" || c.look == "hover") {
                if (!Int(w[3], c.frames, 1, 64)) return fail(c.look + " needs a frame count from 1 to 64");
                ++next;
            }
            if (w.size() < next + 4) return fail("child needs X Y W H");
            int v[4];
            for (int k = 0; k < 4; ++k)
                if (!Int(w[next + k], v[k], k < 2 ? 0 : 1, 4096)) return fail("bad rectangle of " + c.name);
            c.image = SkinRect{v[0], v[1], v[2], v[3]};
            for (size_t k = next + 4; k < w.size(); ++k) {
                const std::string& opt = w[k];
                const size_t eq = opt.find('=');
                if (opt == "disabled") {
                    // Each flag checks the ones read before it, so own with disabled or lit is
                    // refused in either order.
                    if (c.own) return fail("a child is own or disabled (" + c.name + ")");
                    c.disabled = true;
                } else if (opt == "lit") {
                    if (c.look != "button" || c.own) return fail("only buttons that are not own can be lit (" + c.name + ")");
                    c.lit = true;
                } else if (opt == "own") {
                    if ((c.look != "button" && c.look != "toggle" && c.look != "radio") || c.disabled || c.lit)
                        return fail("only buttons, toggles and radios that are not lit or disabled can be own (" +
                                    c.name + ")");
                    c.own = true;
                } else if (opt == "tile") {
                    if (c.look != "frame") return fail("only frames can be tiles (" + c.name + ")");
                    c.tile = true;
                } else if (eq == std::string::npos) {
                    if (!c.label.empty()) return fail("one label per child");
                    c.label = opt;
                } else {
                    const std::string key = opt.substr(0, eq), value = opt.substr(eq + 1);
                    if (key == "lit") {
                        if (c.look != "button" || c.own)
                            return fail("only buttons that are not own can be lit (" + c.name + ")");
                        if (!out.palette.count(value)) return fail("no colour named \"" + value + "\"");
                        c.lit = true;
                        c.litFill = value;
                    } else if (key == "text") c.text = value;
                    else if (key == "fill") c.fill = value;
                    else if (key == "resp" || key == "track") {
                        // resp and track fill the same rectangle, so the later one wins.
                        if (!Rect(value, c.resp)) return fail("bad " + key + " rectangle of " + c.name);
                    } else if (key == "thumb") {
                        if (!Int(value, c.thumb, 2, 4096)) return fail("bad thumb length of " + c.name);
                    } else {
                        return fail("unknown child key \"" + key + "\"");
                    }
                }
            }
            // fill is checked after every option, so its place on the line does not matter, but
            // its colour must be defined on an earlier line.
            if (!c.fill.empty() && !out.palette.count(c.fill)) return fail("no colour named \"" + c.fill + "\"");
            out.children.push_back(c);
        } else {
            return fail("unknown item \"" + item + "\"");
        }
    }
    number = 0;
    if (out.name.empty()) return fail("the skin has no name (skin NAME)");
    // size accepts only 1 or more, so 0 here means no size line set it.
    if (out.width == 0) return fail("the skin has no size (size W H)");
    if (out.background == "gradient" &&
        (!out.palette.count(out.gradientTop) || !out.palette.count(out.gradientBottom)))
        return fail("the gradient names a colour the palette lacks");
    for (const SkinChild& c : out.children)
        if (c.image.x + c.image.w > out.width || c.image.y + c.image.h > out.height) {
            // A bounds error points at the child's own line.
            number = c.line;
            return fail("child \"" + c.name + "\" reaches outside the background");
        }
    return true;
}

}  // namespace skingen

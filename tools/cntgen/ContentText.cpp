/*
 * Converts a panel content image to a line-per-item text and back. PrintContent writes the
 * optional header bytes as hex, the two image names and one line per child record. Each name is
 * quoted, its trailing fill is stripped, and pad= notes the fill when it is not the usual one.
 * ParseContent reads the text one line at a time with a fresh Cursor per line. It tells key=value
 * lines from item lines by an '=' right after the first word, and refills each name field with its
 * pad. Cursor keeps the first failure message, and ParseContent prefixes it with the line number.
 */
#include "tools/cntgen/ContentText.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace cnttext {

using panel::CNTCHILDREC;
using panel::ContentFileImage;

namespace {

// Gives two lowercase hex digits per byte, in order: bytes 0xAB, 0x01 give "ab01", and n of zero
// gives an empty string.
std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// Escapes quote and backslash with a backslash, and writes every byte below 0x20 or from 0x7F up
// as \xHH, so 0xE9 becomes \xe9. These are exactly the three escapes Cursor::Quoted reads back.
std::string Quote(const uint8_t* p, size_t n) {
    std::string s = "\"";
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char b[5];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        } else {
            s += char(c);
        }
    }
    return s + "\"";
}

// The field without its trailing run of `pad`; `pad` becomes the fill that run used.
std::string QuoteField(const uint8_t* p, size_t n, char defaultPad, const char* otherPadWord, char otherPad) {
    // The pad is chosen from the last byte only. A child name "OK" followed by eight NULs, with a
    // blank default and NUL as the other fill, ends in NUL, so the eight NULs are stripped and it
    // prints as "OK" pad=nul. Bytes before that run stay inside the quotes even if they are the
    // other fill. A field that is all fill prints as an empty string.
    size_t len = n;
    char pad = defaultPad;
    if (len > 0 && p[len - 1] == uint8_t(otherPad)) pad = otherPad;
    while (len > 0 && p[len - 1] == uint8_t(pad)) --len;
    std::string s = Quote(p, len);
    if (pad != defaultPad) s += std::string(" pad=") + otherPadWord;
    return s;
}

void PrintRect(std::ostringstream& o, const char* key, const panel::CntRect16& r) {
    o << ' ' << key << '=' << r.x << ',' << r.y << ',' << r.cx << ',' << r.cy;
}

// ---- parsing --------------------------------------------------------------------------

struct Cursor {
    // Held by reference, so the string must outlive the Cursor; ParseContent builds one per line
    // inside its loop.
    const std::string& line;
    size_t pos = 0;
    // Stays empty until the first Fail, and later failures never overwrite it, so the reported
    // message is the earliest cause.
    std::string error;

    void SkipBlanks() {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
    }
    // A '#' after blanks ends the line, so a comment may follow any item. A '#' inside a quoted
    // name is consumed by Quoted before this is asked.
    bool AtEnd() {
        SkipBlanks();
        return pos >= line.size() || line[pos] == '#';
    }
    bool Fail(const std::string& what) {
        if (error.empty()) error = what;
        return false;
    }
    // Stops at a blank, tab, carriage return or '=' and leaves pos on that character, so callers
    // can test for '='.
    bool Word(std::string& out) {
        SkipBlanks();
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '=' && line[pos] != '\r')
            ++pos;
        out = line.substr(start, pos - start);
        return !out.empty();
    }
    bool Quoted(std::string& out) {
        SkipBlanks();
        if (pos >= line.size() || line[pos] != '"') return Fail("expected a quoted name");
        ++pos;
        out.clear();
        while (pos < line.size() && line[pos] != '"') {
            char c = line[pos++];
            if (c == '\\') {
                if (pos >= line.size()) return Fail("escape at the end of the line");
                const char e = line[pos++];
                if (e == 'x') {
                    if (pos + 2 > line.size()) return Fail("\\x needs two hex digits");
                    unsigned v = 0;
                    // sscanf alone would take a single digit or a sign, so both characters are
                    // also checked to be hex digits.
                    if (std::sscanf(line.substr(pos, 2).c_str(), "%2x", &v) != 1 ||
                        !std::isxdigit(static_cast<unsigned char>(line[pos])) ||
                        !std::isxdigit(static_cast<unsigned char>(line[pos + 1])))
                        return Fail("\\x needs two hex digits");
                    pos += 2;
                    c = char(v);
                } else if (e == '\\' || e == '"') {
                    c = e;
                } else {
                    return Fail(std::string("unknown escape \\") + e);
                }
            }
            out += c;
        }
        if (pos >= line.size()) return Fail("unterminated name");
        ++pos;
        return true;
    }
};

// Odd lengths are refused before out is cleared. An empty text gives an empty vector and true,
// which fixed-size callers then reject by length.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        out.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// Reads exactly count comma-separated decimal numbers, each within int16_t, and the text must end
// after the last one. With count 4, "0,0,1" fails at the missing comma, "0,0,1,99999" fails on
// range, and "1,2,3,4,5" fails because text remains.
bool ParseInts(const std::string& text, int16_t* out, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',') return false;
            ++pos;
        }
        size_t used = 0;
        long v = 0;
        try {
            v = std::stol(text.substr(pos), &used, 10);
        } catch (...) {
            return false;
        }
        if (used == 0 || v < -32768 || v > 32767) return false;
        out[i] = int16_t(v);
        pos += used;
    }
    return pos == text.size();
}

// Fills the whole field with pad and then copies the value over its start, so "OK" in 10 bytes
// with a blank pad becomes OK and eight blanks.
bool FillField(uint8_t* field, size_t n, const std::string& value, char pad, Cursor& c) {
    if (value.size() > n) return c.Fail("name \"" + value + "\" longer than its " + std::to_string(n) + " bytes");
    std::memset(field, uint8_t(pad), n);
    std::memcpy(field, value.data(), value.size());
    return true;
}

// Optional "pad=blank|nul" after a name.
bool PadOption(Cursor& c, char defaultPad, char& pad) {
    // If the next word is not pad, pos is put back so the caller can read a following key such as
    // resp=. Word stops at '=', so pad=nul yields the word pad.
    pad = defaultPad;
    const size_t save = c.pos;
    std::string word;
    if (!c.Word(word) || word != "pad") {
        c.pos = save;
        return true;
    }
    if (c.pos >= c.line.size() || c.line[c.pos] != '=') return c.Fail("pad needs =blank or =nul");
    ++c.pos;
    std::string value;
    c.Word(value);
    if (value == "blank") pad = ' ';
    else if (value == "nul") pad = '\0';
    else return c.Fail("pad is blank or nul, not \"" + value + "\"");
    return true;
}

// The value runs to the next blank, tab or carriage return, so it may contain '=' or '#' or be
// empty. A trailing comment needs a blank before it.
bool KeyValue(Cursor& c, std::string& key, std::string& value) {
    if (!c.Word(key)) return c.Fail("expected key=value");
    if (c.pos >= c.line.size() || c.line[c.pos] != '=') return c.Fail("expected = after " + key);
    ++c.pos;
    const size_t start = c.pos;
    while (c.pos < c.line.size() && c.line[c.pos] != ' ' && c.line[c.pos] != '\t' && c.line[c.pos] != '\r') ++c.pos;
    value = c.line.substr(start, c.pos - start);
    return true;
}

// The name and optional pad come first, then the four keys in any order. A repeated key replaces
// the earlier value. The name is already in rec when a later key fails.
bool ParseChild(Cursor& c, CNTCHILDREC& rec) {
    std::string name;
    char pad = ' ';
    if (!c.Quoted(name) || !PadOption(c, ' ', pad)) return false;
    if (!FillField(reinterpret_cast<uint8_t*>(rec.name), 10, name, pad, c)) return false;
    bool seen[4] = {};
    while (!c.AtEnd()) {
        std::string key, value;
        if (!KeyValue(c, key, value)) return false;
        bool ok = false;
        if (key == "resp") ok = ParseInts(value, &rec.resp.x, 4), seen[0] = true;
        else if (key == "image") ok = ParseInts(value, &rec.image.x, 4), seen[1] = true;
        else if (key == "face") {
            int16_t v[2];
            ok = ParseInts(value, v, 2);
            rec.faceX = v[0], rec.faceY = v[1], seen[2] = true;
        } else if (key == "frames") ok = ParseInts(value, &rec.frames, 1), seen[3] = true;
        else return c.Fail("unknown child key \"" + key + "\"");
        if (!ok) return c.Fail("bad numbers for " + key + ": \"" + value + "\" (16-bit, comma separated)");
    }
    if (!(seen[0] && seen[1] && seen[2] && seen[3])) return c.Fail("a child needs resp=, image=, face= and frames=");
    return true;
}

}  // namespace

// Header fields appear only when some byte is non-zero, and block-size only when it is non-zero.
// Image names use NUL as the usual fill and child names use blanks, the same defaults ParseContent
// passes to PadOption. Each child line ends with a comment holding its index, which the parser
// ignores.
std::string PrintContent(const ContentFileImage& f) {
    std::ostringstream o;
    o << "# content file\n";
    if (!AllZero(f.designer.data(), 18)) o << "designer=" << Hex(f.designer.data(), 18) << "\n";
    if (!AllZero(f.headerTail.data(), 8)) o << "header-tail=" << Hex(f.headerTail.data(), 8) << "\n";
    if (!AllZero(f.blockTail.data(), 8)) o << "block-tail=" << Hex(f.blockTail.data(), 8) << "\n";
    if (f.blockSize) o << "block-size=" << f.blockSize << "\n";
    o << "background " << QuoteField(f.background.data(), 12, '\0', "blank", ' ') << "\n";
    o << "face " << QuoteField(f.face.data(), 12, '\0', "blank", ' ') << "\n";
    for (size_t i = 0; i < f.records.size(); ++i) {
        const CNTCHILDREC& r = f.records[i];
        o << "child " << QuoteField(reinterpret_cast<const uint8_t*>(r.name), 10, ' ', "nul", '\0');
        PrintRect(o, "resp", r.resp);
        PrintRect(o, "image", r.image);
        o << " face=" << r.faceX << ',' << r.faceY << " frames=" << r.frames << "  # " << i << "\n";
    }
    if (!f.trailing.empty()) o << "trailing=" << Hex(f.trailing.data(), f.trailing.size()) << "\n";
    return o.str();
}

// Starts from a default image, so omitted optional lines keep their default values. Later key,
// background or face lines overwrite earlier ones, and children are appended in order. On the
// first bad line it returns false with out partly filled.
bool ParseContent(const std::string& text, ContentFileImage& out, std::string* error) {
    out = ContentFileImage{};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool haveBackground = false, haveFace = false;
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        Cursor c{line, 0, {}};
        if (c.AtEnd()) continue;
        std::string word;
        const size_t start = c.pos;
        c.Word(word);
        // A first word directly followed by '=' marks a key=value line. pos is rewound so KeyValue
        // reads that word again as the key.
        if (c.pos < line.size() && line[c.pos] == '=') {
            c.pos = start;
            std::string key, value;
            KeyValue(c, key, value);
            std::vector<uint8_t> bytes;
            auto hexField = [&](uint8_t* field, size_t n) {
                if (!ParseHex(value, bytes) || bytes.size() != n)
                    return fail(key + " needs " + std::to_string(2 * n) + " hex digits");
                std::memcpy(field, bytes.data(), n);
                return true;
            };
            if (key == "designer") {
                if (!hexField(out.designer.data(), 18)) return false;
            } else if (key == "header-tail") {
                if (!hexField(out.headerTail.data(), 8)) return false;
            } else if (key == "block-tail") {
                if (!hexField(out.blockTail.data(), 8)) return false;
            } else if (key == "block-size") {
                try {
                    size_t used = 0;
                    const unsigned long v = std::stoul(value, &used, 10);
                    // throw 0 sends trailing text and values outside 24..0xFFFFFFFF into the same
                    // catch as stoul's own exceptions, so block-size=12 and block-size=x get one
                    // message.
                    if (used != value.size() || v > 0xFFFFFFFFul || v < 24) throw 0;
                    out.blockSize = uint32_t(v);
                } catch (...) {
                    return fail("block-size is a number from 24 to 4294967295");
                }
            } else if (key == "trailing") {
                if (!ParseHex(value, out.trailing)) return fail("trailing needs hex digits in pairs");
            } else {
                return fail("unknown key \"" + key + "\"");
            }
        } else if (word == "background" || word == "face") {
            std::string name;
            char pad = '\0';
            auto& field = word == "face" ? out.face : out.background;
            if (!c.Quoted(name) || !PadOption(c, '\0', pad) || !FillField(field.data(), 12, name, pad, c))
                return fail(c.error);
            (word == "face" ? haveFace : haveBackground) = true;
        } else if (word == "child") {
            CNTCHILDREC rec{};
            if (!ParseChild(c, rec)) return fail(c.error);
            out.records.push_back(rec);
            // ParseChild has already read to the end of the line or to a comment, so the
            // trailing-text check below is skipped.
            continue;
        } else {
            return fail("unknown item \"" + word + "\"");
        }
        if (!c.AtEnd()) return fail("unexpected text after the item");
    }
    if (!haveBackground || !haveFace) {
        number = 0;
        return fail("the background and the face image names are missing");
    }
    return true;
}

}  // namespace cnttext

/*
 * Parses phone or word label files in three text forms into TimedLabel lists with times in
 * seconds. ParseLabels splits the text into lines and, when asked, detects the format. It then
 * either tokenises the whole text as a TextGrid or reads start, end and label fields line by line,
 * scaling HTK's 100 ns units. ReadLabelFile adds file reading and prefixes errors with the path,
 * and LabelAt answers which label covers a given time.
 */
#include "lipsync/training/LabelFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/io/FileIO.h"

namespace lipsync::training {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // One trailing CR is stripped, so files with CRLF endings parse like LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Fields are separated by runs of whitespace, tabs or spaces alike, so a label can never contain a
// space.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string f;
    while (in >> f) out.push_back(f);
    return out;
}

bool number(const std::string& s, double& v) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The whole string must be consumed and the value must be finite: "1.5s", "nan" and "inf"
    // fail, and errno catches out-of-range input such as 1e999.
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(v);
}

bool isInteger(const std::string& s) {
    // s is assumed non-empty; callers pass fields, which are never empty. A lone sign fails the i
    // < size test.
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    return i < s.size() && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The text between the first and last double quote of a line (Praat doubles inner quotes).
std::string quoted(const std::string& line) {
    // Takes everything between the first and last quote; a line with a single quote gives an empty
    // string.
    size_t a = line.find('"'), b = line.rfind('"');
    if (a == std::string::npos || b <= a) return {};
    std::string s = line.substr(a + 1, b - a - 1), out;
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        // A doubled quote collapses to one, so the text a""b becomes a"b.
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') ++i;
    }
    return out;
}

// Praat's TextGrid: the long form ("xmin = 0.1") and the short form (bare values, one a line)
// both list, per interval, xmin, xmax and the quoted text. Reads the first interval tier.
bool parseTextGrid(const std::vector<std::string>& lines, std::vector<TimedLabel>& out, std::string* error) {
    // Tokens: numbers and quoted strings in file order, after the header lines.
    struct Token {
        // text says whether value or s holds the token; line is 1-based and is used only in
        // messages.
        bool text;
        double value;
        std::string s;
        size_t line;
    };
    std::vector<Token> tokens;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Any line containing a quote yields exactly one text token, whether it holds a class, a
        // tier name or an interval text; the rest of that line is ignored.
        size_t q = l.find('"');
        if (q != std::string::npos) {
            tokens.push_back({true, 0.0, quoted(l), i + 1});
            continue;
        }
        // The number is taken from the part after '=' if there is one, else from the whole line,
        // and only when that part is a single field. So "xmin = 0.1" and "0.1" both give 0.1,
        // "intervals: size = 3" gives 3, and "item [1]:" gives nothing.
        size_t eq = l.find('=');
        std::string v = fields(eq == std::string::npos ? l : l.substr(eq + 1)).size() == 1
                            ? fields(eq == std::string::npos ? l : l.substr(eq + 1))[0]
                            : std::string();
        double d;
        if (!v.empty() && number(v, d)) tokens.push_back({false, d, {}, i + 1});
    }
    // Find the first tier whose class is "IntervalTier": class, name, xmin, xmax, count, then
    // count triples (xmin, xmax, text).
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].text || tokens[i].s != "IntervalTier") continue;
        // The tier's xmin, xmax and interval count follow the name as three number tokens.
        size_t k = i + 2;  // skip the tier name
        if (k + 3 > tokens.size() || tokens[k].text || tokens[k + 1].text || tokens[k + 2].text)
            return fail(error, "TextGrid: malformed tier header near line " + std::to_string(tokens[i].line));
        double count = tokens[k + 2].value;
        k += 3;
        // The count must be a whole, non-negative number, and its triples must fit in the tokens
        // that remain.
        if (count < 0 || count != std::floor(count) || k + 3 * static_cast<size_t>(count) > tokens.size())
            return fail(error, "TextGrid: interval count does not match the intervals");
        for (size_t n = 0; n < static_cast<size_t>(count); ++n, k += 3) {
            const Token &a = tokens[k], &b = tokens[k + 1], &t = tokens[k + 2];
            // Each interval must be two numbers followed by a text; an end before its start is
            // rejected, while equal times are allowed.
            if (a.text || b.text || !t.text || b.value < a.value)
                return fail(error, "TextGrid: malformed interval at line " + std::to_string(a.line));
            out.push_back({a.value, b.value, t.s});
        }
        // Only the first interval tier is returned; tokens after it are not examined.
        return true;
    }
    return fail(error, "TextGrid: no interval tier");
}

}  // namespace

bool ParseLabels(const std::string& text, LabelFormat format, std::vector<TimedLabel>& out, std::string* error) {
    out.clear();
    std::vector<std::string> lines = splitLines(text);
    // Detection starts with HTK and switches to seconds if any line's first two fields are not
    // both integers, so a header such as "start end phone" also makes it seconds. A TextGrid
    // marker anywhere in the text overrides both.
    if (format == LabelFormat::Detect) {
        format = LabelFormat::Htk;
        for (const std::string& l : lines) {
            std::vector<std::string> f = fields(l);
            if (f.size() >= 2 && (!isInteger(f[0]) || !isInteger(f[1]))) format = LabelFormat::Seconds;
        }
        if (text.find("ooTextFile") != std::string::npos) format = LabelFormat::TextGrid;
    }
    if (format == LabelFormat::TextGrid) return parseTextGrid(lines, out, error);
    // HTK times are in 100 ns units, so 1500000 becomes 0.15 s.
    const double scale = format == LabelFormat::Htk ? 1e-7 : 1.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = fields(lines[i]);
        // Blank lines and lines whose first field starts with '#' are skipped wherever they occur.
        if (f.empty() || f[0][0] == '#') continue;
        // A header line (e.g. "start end phone") is skipped when it is the first line.
        double a, b;
        // Only the first line may be a header, recognised by a non-numeric first field; the same
        // line anywhere else fails as a bad time.
        if (i == 0 && f.size() >= 2 && !number(f[0], a)) continue;
        if (f.size() < 3) return fail(error, "line " + std::to_string(i + 1) + ": expected start, end and label");
        if (!number(f[0], a) || !number(f[1], b))
            return fail(error, "line " + std::to_string(i + 1) + ": a time is not a number");
        if (b < a) return fail(error, "line " + std::to_string(i + 1) + ": end before start");
        // Fields after the label are ignored.
        out.push_back({a * scale, b * scale, f[2]});
    }
    return true;
}

bool ReadLabelFile(const std::string& path, LabelFormat format, std::vector<TimedLabel>& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    std::string message;
    // The parse error goes into a local string so the path can be put in front before it reaches
    // the caller.
    if (!ParseLabels(std::string(bytes.begin(), bytes.end()), format, out, &message))
        return fail(error, path + ": " + message);
    return true;
}

const TimedLabel* LabelAt(const std::vector<TimedLabel>& labels, double t) {
    const TimedLabel* found = nullptr;
    // A linear scan that keeps the last match. Intervals are half-open, so with [0, 0.1) and [0.1,
    // 0.2) the time 0.1 returns the second.
    for (const TimedLabel& l : labels)
        if (l.start <= t && t < l.end) found = &l;
    return found;
}

}  // namespace lipsync::training

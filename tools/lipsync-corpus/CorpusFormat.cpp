/*
 * Reads and writes the corpus's tab-separated text: label files of start, end and name per line,
 * items.tsv, and the real-speech list, the two lists each led by a fixed header line. The parsers
 * split text into lines without a trailing carriage return, skip blank lines, split each line on
 * tabs and validate its fields, stopping at the first bad line with a line-numbered message in the
 * optional error string. The formatters write times with fixed decimals, which the checks'
 * tolerances allow for. MakeContiguous builds, and IsContiguous tests, a label sequence covering a
 * whole file with no gaps.
 */
#include "tools/lipsync-corpus/CorpusFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "platform/io/FileIO.h"

namespace corpus {

// Gives an empty string both when the file cannot be read and when it is empty.
std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}
namespace {

// Empty fields are kept: "a\t\tb" gives three fields, a trailing tab gives an empty last field,
// and an empty line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t begin = 0;
    for (;;) {
        const size_t tab = line.find('\t', begin);
        fields.push_back(line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
        if (tab == std::string::npos) break;
        begin = tab + 1;
    }
    return fields;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Dropping the carriage return lets files with CRLF line ends parse like LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ParseDouble(const std::string& s, double& value) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // The whole string must be the number, so surrounding spaces fail, and infinities and NaN are
    // refused by the finiteness test.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Six decimals keep label times to the microsecond.
std::string Fixed(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

}  // namespace

std::string FormatLabels(const std::vector<TimedLabel>& labels) {
    std::string text;
    for (const TimedLabel& l : labels) text += Fixed(l.start) + "\t" + Fixed(l.end) + "\t" + l.name + "\n";
    return text;
}

// Line numbers in errors count blank lines, so they match the file; on failure `out` keeps the
// labels parsed before the bad line.
bool ParseLabels(const std::string& text, std::vector<TimedLabel>& out, std::string* error) {
    out.clear();
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> f = SplitTabs(lines[i]);
        TimedLabel l;
        // A zero-length label passes here; IsContiguous is the check that refuses it.
        if (f.size() != 3 || !ParseDouble(f[0], l.start) || !ParseDouble(f[1], l.end) || f[2].empty() ||
            l.end < l.start) {
            if (error) *error = "line " + std::to_string(i + 1) + ": expected start<TAB>end<TAB>name";
            return false;
        }
        l.name = f[2];
        out.push_back(std::move(l));
    }
    return true;
}

std::string FormatItems(const std::vector<ItemRow>& rows) {
    std::string text = std::string(kItemsHeader) + "\n";
    for (const ItemRow& r : rows) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        text += r.id + "\t" + r.engine + "\t" + r.voice + "\t" + std::to_string(r.rate) + "\t" + r.split + "\t" +
                seconds + "\n";
    }
    return text;
}

bool ParseItems(const std::string& text, std::vector<ItemRow>& out, std::string* error) {
    out.clear();
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != kItemsHeader) {
        if (error) *error = "items.tsv: missing header line";
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> f = SplitTabs(lines[i]);
        ItemRow r;
        double rate = 0.0;
        // The rate is parsed as a number and must be whole within 8000..48000, so "16000.0" passes
        // while "16000.5" fails; engine and voice may be empty.
        const bool ok = f.size() == 6 && !f[0].empty() && ParseDouble(f[3], rate) && rate >= 8000 &&
                        rate <= 48000 && rate == std::floor(rate) && (f[4] == "train" || f[4] == "valid" ||
                        f[4] == "test") && ParseDouble(f[5], r.seconds) && r.seconds >= 0;
        if (!ok) {
            if (error) *error = "items.tsv line " + std::to_string(i + 1) + ": malformed row";
            return false;
        }
        r.id = f[0];
        r.engine = f[1];
        r.voice = f[2];
        r.rate = static_cast<uint32_t>(rate);
        r.split = f[4];
        out.push_back(std::move(r));
    }
    return true;
}

std::string FormatManifest(const std::vector<ManifestRow>& rows) {
    std::string text = std::string(kManifestHeader) + "\n";
    for (const ManifestRow& r : rows) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        // Fields must hold no tab or newline, or the written row will not parse back into eight
        // fields.
        text += r.audio + "\t" + r.text + "\t" + r.language + "\t" + r.speaker + "\t" + r.licence + "\t" + r.source +
                "\t" + std::to_string(r.rate) + "\t" + seconds + "\n";
    }
    return text;
}

namespace {

// A path inside the list's folder: relative, without "." or ".." parts.
bool InsideFolder(const std::string& path) {
    // "clips/a.wav" passes; "/a.wav", "../a.wav", "./a.wav", "a//b.wav" and "a/" fail because of a
    // leading slash, a dot part or an empty part.
    if (path.empty() || path[0] == '/') return false;
    size_t begin = 0;
    for (;;) {
        const size_t slash = path.find('/', begin);
        const std::string part = path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        begin = slash + 1;
    }
}

}  // namespace

// Unlike ParseLabels, any failure clears `out`, so a caller never gets part of the list.
bool ParseManifest(const std::string& text, std::vector<ManifestRow>& out, std::string* error) {
    out.clear();
    const std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != kManifestHeader) {
        if (error) *error = "real-speech.tsv: missing header line";
        return false;
    }
    std::set<std::string> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::vector<std::string> f = SplitTabs(lines[i]);
        const std::string where = "real-speech.tsv line " + std::to_string(i + 1) + ": ";
        auto fail = [&](const std::string& what) {
            if (error) *error = where + what;
            out.clear();
            return false;
        };
        if (f.size() != 8) return fail("expected 8 fields, found " + std::to_string(f.size()));
        for (size_t k = 0; k < 6; ++k)
            if (f[k].empty()) return fail("empty field " + std::to_string(k + 1));
        if (!InsideFolder(f[0])) return fail("audio path leaves the list's folder: " + f[0]);
        // Duplicates are found by exact path text only.
        if (!seen.insert(f[0]).second) return fail("audio listed twice: " + f[0]);
        ManifestRow r;
        double rate = 0.0;
        if (!ParseDouble(f[6], rate) || rate < 8000 || rate > 48000 || rate != std::floor(rate))
            return fail("rate must be a whole number of hertz, 8000..48000");
        // The length must be above zero here, whereas items.tsv also takes zero.
        if (!ParseDouble(f[7], r.seconds) || r.seconds <= 0) return fail("length must be a positive number of seconds");
        r.audio = f[0];
        r.text = f[1];
        r.language = f[2];
        r.speaker = f[3];
        r.licence = f[4];
        r.source = f[5];
        r.rate = static_cast<uint32_t>(rate);
        out.push_back(std::move(r));
    }
    return true;
}

// Sorts by start, keeping the order of equal starts, clamps times to 0..duration, fills gaps with
// "sil", starts each label no earlier than the previous end, and drops labels that end by then: a
// at 0.1-0.3 and b at 0.25-0.5 over 0.6 s become sil 0-0.1, a 0.1-0.3, b 0.3-0.5, sil 0.5-0.6.
std::vector<TimedLabel> MakeContiguous(const std::vector<TimedLabel>& phones, double duration) {
    std::vector<TimedLabel> sorted = phones;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimedLabel& a, const TimedLabel& b) { return a.start < b.start; });
    std::vector<TimedLabel> out;
    auto push = [&out](double start, double end, const std::string& name) {
        if (end <= start) return;
        // Only adjacent silences merge; repeats of any other name stay separate labels.
        if (!out.empty() && out.back().name == name && name == "sil") {
            out.back().end = end;
            return;
        }
        out.push_back({start, end, name});
    };
    double cursor = 0.0;
    for (const TimedLabel& l : sorted) {
        const double start = std::clamp(l.start, 0.0, duration);
        const double end = std::clamp(l.end, 0.0, duration);
        if (end <= cursor) continue;
        if (start > cursor) push(cursor, start, "sil");
        push(std::max(start, cursor), end, l.name);
        cursor = end;
    }
    // Closes with silence up to the duration, so an empty input over a positive duration becomes
    // one "sil" label.
    push(cursor, duration, "sil");
    return out;
}

bool IsContiguous(const std::vector<TimedLabel>& labels, double duration, double tolerance) {
    // An empty list covers only a duration of zero or less.
    if (labels.empty()) return duration <= 0.0;
    if (std::fabs(labels.front().start) > tolerance || std::fabs(labels.back().end - duration) > tolerance)
        return false;
    for (size_t i = 0; i < labels.size(); ++i) {
        // The tolerance applies to the edges and the joins, but every label must still have a
        // positive length.
        if (labels[i].end <= labels[i].start) return false;
        if (i > 0 && std::fabs(labels[i].start - labels[i - 1].end) > tolerance) return false;
    }
    return true;
}

}  // namespace corpus

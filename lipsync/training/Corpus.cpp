/*
 * Reads the corpus item list from a tab-separated items.tsv whose first non-empty line names the
 * columns, checking that the needed columns exist and that each row has a usable id and rate.
 * Phone names come from the standard phone set, built once and then looked up by index or by name.
 */
#include "lipsync/training/Corpus.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "lipsync/frontend/PhoneSet.h"
#include "platform/io/FileIO.h"

namespace lipsync::training {
namespace {
// Every tab starts a new field, so empty fields are kept and a line without tabs gives one field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

const std::vector<std::string>& phoneNames() {
    // Built on first use and reused by every later call.
    static const std::vector<std::string> names = [] {
        TPhoneSet set;
        set.LoadStandard();
        std::vector<std::string> out;
        for (const PhoneRecord& r : set.Records()) out.emplace_back(r.name);
        return out;
    }();
    return names;
}
}  // namespace

bool ReadCorpusItems(const std::string& dir, std::vector<CorpusItem>& items, std::string* error) {
    // On failure, items keeps the rows parsed before the bad line.
    items.clear();
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(dir + "/items.tsv", bytes, error)) return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::map<std::string, size_t> column;
    const char* needed[] = {"id", "engine", "voice", "rate", "split", "seconds"};
    size_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Drops the carriage return of CRLF line endings; blank lines are skipped but still
        // counted in lineNumber.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> f = splitTabs(line);
        if (column.empty()) {
            // For the header row, a repeated name keeps its last position and extra columns are
            // ignored. An empty file never gets here and returns true with no items.
            for (size_t i = 0; i < f.size(); ++i) column[f[i]] = i;
            for (const char* n : needed)
                if (!column.count(n)) {
                    if (error) *error = dir + "/items.tsv: no column \"" + n + "\"";
                    return false;
                }
            continue;
        }
        // A row shorter than the header gives empty strings for the missing fields.
        auto get = [&](const char* n) { return column[n] < f.size() ? f[column[n]] : std::string(); };
        CorpusItem item{get("id"), get("engine"), get("voice"), get("split"),
                        static_cast<uint32_t>(std::strtoul(get("rate").c_str(), nullptr, 10)),
                        std::strtod(get("seconds").c_str(), nullptr)};
        // A rate that is not a number parses as 0 and is rejected, as is an id containing '/'. A
        // bad seconds value silently becomes 0.
        if (item.id.empty() || item.id.find('/') != std::string::npos || item.rate == 0) {
            if (error) *error = dir + "/items.tsv: line " + std::to_string(lineNumber) + ": bad id or rate";
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

int32_t PhoneIndex(const std::string& name) {
    const std::vector<std::string>& names = phoneNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

const char* PhoneName(int32_t index) {
    const std::vector<std::string>& names = phoneNames();
    // An index out of range gives "?".
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)].c_str() : "?";
}

}  // namespace lipsync::training

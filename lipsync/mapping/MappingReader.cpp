/*
 * Reads a phoneme-to-speech-target weight table from an ini file into a mapping, then registers
 * and selects it. Whitespace is stripped from every value and the target count is parsed first.
 * Each phoneme's row then supplies one comma-separated weight per target column, starting at
 * column 1. Any malformed piece fails the whole read with kMurmexInvalidConfigFile.
 */
#include "lipsync/mapping/MappingReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "lipsync/PhonemeTable.h"
#include "lipsync/ResultCodes.h"
#include "platform/io/IniFile.h"

namespace lipsync {
namespace {
// Numbers mappings read from ini files; never reset or reused.
int32_t g_nextMappingId = 1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string RemoveMappingWhiteSpace(const std::string& value) {
    std::string out;
    for (char c : value)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out.push_back(c);
    return out;
}

// An optional sign must be followed by a digit, and parsing stops at the first other character, so
// "12x" reads as 12. A count too large for long becomes the largest long, negated if the text
// starts with '-'.
bool ParseMappingCount(const std::string& text, long& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return false;
    long value = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) value = std::numeric_limits<long>::max();
    out = negative ? -value : value;
    return true;
}

bool ParseMappingWeight(const std::string& token, double& out) {
    const char* b = token.data();
    const char* e = b + token.size();
    bool negative = false;
    // Only one sign is accepted; a second sign would otherwise reach from_chars, which accepts a
    // leading '-' on its own.
    if (b < e && (*b == '+' || *b == '-')) negative = *b++ == '-';
    if (b == e || *b == '+' || *b == '-') return false;
    std::from_chars_result r;
    double value = 0;
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        r = std::from_chars(b + 2, e, value, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument) r = std::from_chars(b, e, value);  // just "0"
    } else {
        r = std::from_chars(b, e, value);
    }
    // Only the error code is checked, not how far parsing got, so "1.5abc" yields 1.5. Inputs such
    // as "inf" parse here and are rejected by the caller's isfinite test.
    if (r.ec != std::errc()) return false;
    out = negative ? -value : value;
    return true;
}

int32_t ReadSpeechTargetMapping(std::unique_ptr<SpeechTargetMapping>* result, int32_t* id, const char* path,
                                SpeechTargetMappingRegistry& registry) {
    if (!path || !result || !id) return kMurmexInternalError;

    // The file is read once; every value below comes from this one reading.
    platform::io::IniFile ini;
    if (!ini.Load(path)) return kMurmexInvalidConfigFile;
    auto value = [&](const char* key) {
        std::string v = ini.GetString(kMappingSection, key);
        // Values longer than kMappingValueMax are cut before parsing.
        if (v.size() > kMappingValueMax) v.resize(kMappingValueMax);
        return v;
    };

    const std::string count = value(kMappingCountKey);
    if (count.empty()) return kMurmexInvalidConfigFile;
    long targets = 0;
    // Accepted counts run from 1 to kMaxMappingColumns-1. The mapping gets targets+1 columns, the
    // file fills columns 1 to targets, and column 0 keeps its constructed weight.
    if (!ParseMappingCount(RemoveMappingWhiteSpace(count), targets) || targets < 1 || targets >= kMaxMappingColumns)
        return kMurmexInvalidConfigFile;

    std::vector<std::string> rows(kPhonemeCount);
    for (int32_t row = 0; row < kPhonemeCount; ++row) {
        rows[row] = value(PhonemeIniKey(row));
        // Every phoneme must have a non-empty row before any weight is parsed.
        if (rows[row].empty()) return kMurmexInvalidConfigFile;
    }

    auto mapping = std::make_unique<SpeechTargetMapping>(static_cast<int32_t>(targets) + 1);
    for (int32_t row = 0; row < kPhonemeCount; ++row) {
        const std::string text = RemoveMappingWhiteSpace(rows[row]);
        size_t pos = 0;
        for (long column = 1; column <= targets; ++column) {
            // One comma between tokens is skipped, and a row may also start with one. An empty
            // token, as in "1,,2", fails the parse, and tokens beyond the count are ignored.
            if (pos < text.size() && text[pos] == ',') ++pos;
            if (pos >= text.size()) return kMurmexInvalidConfigFile;
            size_t comma = text.find(',', pos);
            if (comma == std::string::npos) comma = text.size();
            double weight = 0;
            if (!ParseMappingWeight(text.substr(pos, comma - pos), weight) || !std::isfinite(weight))
                return kMurmexInvalidConfigFile;
            pos = comma;
            if (mapping->SetWeight(row, static_cast<int32_t>(column), weight) != 0) return kMurmexInvalidConfigFile;
        }
    }

    if (!mapping->IsValid()) return kMurmexInvalidConfigFile;
    // The id is taken before registering, so a failed Add or Select still uses up a number. result
    // and id are written only on success.
    mapping->SetId(g_nextMappingId++);
    if (registry.Add(*mapping) != 0 || registry.Select(mapping->GetId()) != 0) return kMurmexInvalidConfigFile;
    *id = mapping->GetId();
    *result = std::move(mapping);
    return kMurmexSuccess;
}

}  // namespace lipsync

/*
 * Validates and converts records against a fixed list of field names. Join checks the value count
 * and each value, then hands off to JoinFields; Split cuts with SplitFields and checks only the
 * field count. The card and frame formats are function statics built on first use.
 */
#include "common/JoinedRecord.h"

namespace common {

JoinedRecordFormat::JoinedRecordFormat(std::vector<std::string> fieldNames) : names_(std::move(fieldNames)) {}

int JoinedRecordFormat::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

std::optional<std::string> JoinedRecordFormat::Join(const std::vector<std::string>& values,
                                                    std::string* error) const {
    // The count is checked before any value, so a wrong count is reported even when values are
    // also bad.
    if (values.size() != names_.size()) {
        if (error)
            *error = "record has " + std::to_string(values.size()) + " values, the format " +
                     std::to_string(names_.size()) + " fields";
        return std::nullopt;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        const bool last = i + 1 == values.size();
        // A trailing '|' breaks the split back: "a|" then "b" joins to "a|||b", which splits into
        // "a" and "|b". The last value has no separator after it, so it may end in '|'.
        if (v.find(kJoinedRecordSeparator) != std::string::npos || (!last && !v.empty() && v.back() == '|')) {
            if (error) *error = "field \"" + names_[i] + "\" holds the separator \"||\"";
            return std::nullopt;
        }
    }
    return JoinFields(values);
}

// Values are not checked, so only a count mismatch is caught; an empty text gives one empty field.
std::optional<std::vector<std::string>> JoinedRecordFormat::Split(std::string_view text, std::string* error) const {
    std::vector<std::string> fields = SplitFields(text);
    if (fields.size() != names_.size()) {
        if (error)
            *error = "record has " + std::to_string(fields.size()) + " fields, the format " +
                     std::to_string(names_.size());
        return std::nullopt;
    }
    return fields;
}

std::string JoinFields(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += kJoinedRecordSeparator;
        out += values[i];
    }
    return out;
}

std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        // Searching resumes just past each separator: "a||||b" gives "a", "" and "b".
        const size_t at = text.find(kJoinedRecordSeparator, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + kJoinedRecordSeparator.size();
    }
}

const JoinedRecordFormat& AlbumCardRecordFormat() {
    // Built once on first call, and the reference stays valid for the rest of the program; it has
    // 14 names.
    static const JoinedRecordFormat format({"Thumbnail", "Name", "Content", "Image", "HtmlFile", "ToDefaultFont",
                                            "ToDefaultText", "BodyDefaultFont", "BodyDefaultText", "FromDefaultFont",
                                            "FromDefaultText", "Music", "Effect", "Category"});
    return format;
}

const JoinedRecordFormat& AlbumFrameRecordFormat() {
    // Same pattern as the card format, with 9 names.
    static const JoinedRecordFormat format(
        {"Thumbnail", "Name", "Content", "Rgn", "Mask", "Image", "DefaultFont", "Link", "Category"});
    return format;
}

}  // namespace common

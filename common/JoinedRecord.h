#pragma once
// Joined records: the fields of a record in a fixed order, each followed by "||" except the
// last, as the album's selection events and the card and frame pages pass them. A format is
// a list of field names; each kind of record has its own.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::string_view kJoinedRecordSeparator = "||";

class JoinedRecordFormat {
public:
    explicit JoinedRecordFormat(std::vector<std::string> fieldNames);

    size_t FieldCount() const { return names_.size(); }
    const std::vector<std::string>& FieldNames() const { return names_; }
    // Index of a field by name (exact), or -1.
    int IndexOf(std::string_view name) const;

    // The joined text of exactly FieldCount() values. None (with the field's name in
    // `error`) when the count differs or a value could not be split back the same way: a
    // value that holds "||" or ends in '|'.
    std::optional<std::string> Join(const std::vector<std::string>& values, std::string* error = nullptr) const;
    // The values of a joined text; none (with the reason) unless it holds exactly
    // FieldCount() fields.
    std::optional<std::vector<std::string>> Split(std::string_view text, std::string* error = nullptr) const;

private:
    std::vector<std::string> names_;
};

// The format-free forms: every value joined; a text cut at every "||" (an empty text is
// one empty field).
std::string JoinFields(const std::vector<std::string>& values);
std::vector<std::string> SplitFields(std::string_view text);

// The album's joined records of the selection events.
// A card: thumbnail, name, content, image, page file, "To" font and text, "Body" font and
// text, "From" font and text, music, effect, category folder (14 fields).
const JoinedRecordFormat& AlbumCardRecordFormat();
// A frame: thumbnail, name, content, region, mask, image, default font, link, category
// folder (9 fields).
const JoinedRecordFormat& AlbumFrameRecordFormat();
// The font a frame has where its ini names none, or names only its first values: face,
// size, style, background, foreground, transparent joined by "||".
inline constexpr const char* kDefaultFrameFont = "Arial||180||0||0||65536||1";

}  // namespace common

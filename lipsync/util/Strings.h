#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lipsync {

// Word separators of the utility layer.
inline bool SisSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// All parts joined in order.
template <class... Parts>
std::string SstrAdd(const Parts&... parts) {
    std::string out;
    (out.append(std::string_view(parts)), ...);
    return out;
}

// The words of a text (separated by space, tab and line feed); none for a text without words.
std::vector<std::string> Ssplit(std::string_view text);

// Index of the first entry equal to name (byte comparison); fatal when there is none.
int32_t SlistIndex(std::string_view name, std::span<const std::string> list);

[[noreturn]] void SphiIndexFailed(std::string_view name);

// Index of the first phone record (any record with a `name` member) whose name equals
// the name; fatal "SphiIndex: Illegal phone: ..." when there is none.
template <class Phone>
int32_t SphiIndex(std::string_view name, std::span<const Phone> phones) {
    for (size_t i = 0; i < phones.size(); ++i)
        if (std::string_view(phones[i].name) == name) return static_cast<int32_t>(i);
    SphiIndexFailed(name);
}

// The local time formatted by strftime (format "%c" for null); fatal when the text does
// not fit in 63 characters.
std::string Sstrtime(const char* format);

}  // namespace lipsync

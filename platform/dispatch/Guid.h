#pragma once
// Class, interface and type-library identifiers in their registry form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dispatch {

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    std::array<uint8_t, 8> data4{};
    bool operator==(const GUID&) const = default;
    auto operator<=>(const GUID&) const = default;
};
using CLSID = GUID;
using IID = GUID;

// Reads the braced form, hexadecimal digits in either case; nothing for anything else.
std::optional<GUID> ParseGuid(std::string_view text);
// The braced form in upper case, as the registry keeps it.
std::string FormatGuid(const GUID& guid);

// A GUID from its braced text, for constants; an invalid text is a programming error and
// gives the null GUID.
GUID GuidFrom(std::string_view text);

}  // namespace platform::dispatch

/*
 * Converts between GUID and braced text through the text layer's 16-byte digit array, with data1,
 * data2 and data3 laid out most significant byte first and data4 copied as it is.
 */
#include "platform/dispatch/Guid.h"

#include "platform/text/GuidText.h"

namespace platform::dispatch {

std::optional<GUID> ParseGuid(std::string_view text) {
    platform::text::GuidDigits b;
    if (!platform::text::ReadGuidText(text, b)) return std::nullopt;
    GUID g;
    g.data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    g.data2 = uint16_t(b[4] << 8 | b[5]);
    g.data3 = uint16_t(b[6] << 8 | b[7]);
    for (size_t i = 0; i < 8; ++i) g.data4[i] = b[8 + i];
    return g;
}

std::string FormatGuid(const GUID& g) {
    platform::text::GuidDigits b{uint8_t(g.data1 >> 24), uint8_t(g.data1 >> 16), uint8_t(g.data1 >> 8), uint8_t(g.data1),
                                 uint8_t(g.data2 >> 8), uint8_t(g.data2), uint8_t(g.data3 >> 8), uint8_t(g.data3)};
    for (size_t i = 0; i < 8; ++i) b[8 + i] = g.data4[i];
    return platform::text::GuidTextOf(b);
}

// Any text that ParseGuid rejects yields a default-constructed GUID, so the caller gets no report
// of the failure.
GUID GuidFrom(std::string_view text) { return ParseGuid(text).value_or(GUID{}); }

}  // namespace platform::dispatch

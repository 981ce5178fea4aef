/*
 * Converts a ModeId to and from its braced text by moving bytes through kStoredOrder, which
 * reverses the first three groups. The same table serves both directions, and a parse that fails
 * leaves the id unchanged.
 */
#include "platform/speech/SpeechEngine.h"
#include "platform/text/GuidText.h"

namespace platform::speech {

namespace {
// The first three groups are stored little-endian.
constexpr size_t kStoredOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
}  // namespace

bool ParseModeId(std::string_view text, ModeId& id) {
    platform::text::GuidDigits written;
    if (!platform::text::ReadGuidText(text, written)) return false;
    for (size_t i = 0; i < 16; ++i) id[i] = written[kStoredOrder[i]];
    return true;
}

std::string ModeIdText(const ModeId& id) {
    platform::text::GuidDigits written;
    for (size_t i = 0; i < 16; ++i) written[kStoredOrder[i]] = id[i];
    return platform::text::GuidTextOf(written);
}

}  // namespace platform::speech

/*
 * Decodes OKI 4-bit ADPCM. Each code moves a 12-bit predictor by a difference built from the
 * current step size, then moves the step index through the 49-entry table. DecodeOkiAdpcm runs one
 * fresh state over all codes, high nibble before low.
 */
#include "platform/vox/OkiAdpcm.h"

#include <algorithm>

namespace platform::vox {

namespace {

constexpr int16_t kSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,   55,   60,   66,   73,
                                80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230,  253,  279,  307,  337,  371,
                                408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr int8_t kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

void Advance(OkiAdpcmState& s, uint8_t code, int32_t step) {
    // At step 16, code 3 gives 2 + 4 + 8 = 14; bit 3 only sets the sign.
    int32_t diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    if (code & 8) diff = -diff;
    s.predictor = std::clamp(s.predictor + diff, -2048, 2047);
    // The sign bit plays no part in the step change.
    s.stepIndex = std::clamp(s.stepIndex + kIndexShift[code & 7], 0, 48);
}

}  // namespace

int32_t DecodeOkiNibble(OkiAdpcmState& state, uint8_t code) {
    Advance(state, code & 0x0F, kSteps[state.stepIndex]);
    return state.predictor;
}

std::vector<int16_t> DecodeOkiAdpcm(std::span<const uint8_t> data) {
    std::vector<int16_t> out;
    out.reserve(data.size() * 2);
    OkiAdpcmState state;
    for (uint8_t byte : data) {
        // Multiplying by 16 takes 2047 to 32752, which still fits in int16_t.
        out.push_back(static_cast<int16_t>(DecodeOkiNibble(state, byte >> 4) * 16));
        out.push_back(static_cast<int16_t>(DecodeOkiNibble(state, byte & 0x0F) * 16));
    }
    return out;
}

}  // namespace platform::vox

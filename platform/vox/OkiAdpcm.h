#pragma once
// Dialogic (OKI) 4-bit ADPCM: the raw ".vox" voice format. Each byte holds two codes, the
// high nibble first; the decoder's 12-bit samples are scaled to 16 bits.
#include <cstdint>
#include <span>
#include <vector>

namespace platform::vox {

// The decoder's adaptive state: the predicted 12-bit sample and the index into the
// 49-step table. A stream starts at 0 and 0.
struct OkiAdpcmState {
    int32_t predictor = 0;  // -2048..2047
    int32_t stepIndex = 0;  // 0..48
};

// Decodes one 4-bit code and returns the new 12-bit sample.
int32_t DecodeOkiNibble(OkiAdpcmState& state, uint8_t code);

// Every code of `data` as 16-bit samples (two per byte).
std::vector<int16_t> DecodeOkiAdpcm(std::span<const uint8_t> data);

}  // namespace platform::vox

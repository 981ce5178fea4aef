#pragma once
// A Dialogic (OKI) ADPCM encoder for tests, written from the format's description on its
// own (its own tables), so that the decoder is checked against a second reading of it.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::vox::testing {

struct OkiTestEncoder {
    int32_t predictor = 0, index = 0;
    std::vector<int32_t> reconstructed;  // the 12-bit samples a decoder must give

    static int32_t Step(int32_t index) {
        // 16 x 1.1^i, rounded as the format's table has it.
        static const int32_t steps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,   50,
                                          55,  60,  66,  73,  80,  88,  97,  107, 118, 130, 143, 157,  173,
                                          190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544,  598,
                                          658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
        return steps[index];
    }

    uint8_t Encode(int32_t sample12) {
        const int32_t step = Step(index);
        int32_t delta = sample12 - predictor;
        uint8_t code = delta < 0 ? 8 : 0;
        delta = delta < 0 ? -delta : delta;
        // Magnitude bits 4, 2, 1 weigh step, step/2 and step/4; step/8 is always added.
        int32_t diff = step / 8;
        if (delta >= step) code |= 4, delta -= step, diff += step;
        if (delta >= step / 2) code |= 2, delta -= step / 2, diff += step / 2;
        if (delta >= step / 4) code |= 1, diff += step / 4;
        predictor = std::clamp(predictor + ((code & 8) ? -diff : diff), -2048, 2047);
        static const int32_t shift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        index = std::clamp(index + shift[code & 7], 0, 48);
        reconstructed.push_back(predictor);
        return code;
    }

    // 12-bit samples to .vox bytes, high nibble first (an odd count is padded with 0).
    std::vector<uint8_t> EncodeAll(const std::vector<int32_t>& samples12) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < samples12.size(); i += 2) {
            const uint8_t hi = Encode(samples12[i]);
            const uint8_t lo = Encode(i + 1 < samples12.size() ? samples12[i + 1] : 0);
            out.push_back(uint8_t(hi << 4 | lo));
        }
        return out;
    }
};

}  // namespace platform::vox::testing

// Encodes arbitrary bytes as 16-bit samples (whole frames, the last one filled with
// zeros) through one encoder, and decodes what it packs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scriptfile/celp/Celp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = CelpInitTables() == kCelpOk;
    if (!ready) return 0;
    const CELPCONFIG config{16};
    CelpEncoder* encoder = nullptr;
    CelpDecoder* decoder = nullptr;
    if (CelpCreateEncoder(&config, &encoder) != kCelpOk) return 0;
    if (CelpCreateDecoder(&config, &decoder) != kCelpOk) {
        CelpFreeEncoder(encoder);
        return 0;
    }
    constexpr size_t kFrame = 2 * kCelpFrameSamples;
    for (size_t at = 0; at < size && at < kFrame * 40; at += kFrame) {
        int16_t pcm[kCelpFrameSamples] = {};
        std::memcpy(pcm, data + at, size - at < kFrame ? size - at : kFrame);
        CELPFRAME frame{};
        uint8_t bytes[kCelpFrameBytes];
        CelpEncode(encoder, pcm, &frame);
        CelpPack(&frame, bytes);
        CelpUnpack(bytes, &frame);
        CelpDecode(decoder, &frame, pcm);
    }
    CelpFreeEncoder(encoder);
    CelpFreeDecoder(decoder);
    return 0;
}

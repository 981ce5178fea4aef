// Unpacks and decodes arbitrary bytes as a stream of 18-byte frames (the last one filled
// with zeros) through one decoder, so that state built by hostile frames carries on.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scriptfile/celp/Celp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = CelpInitTables() == kCelpOk;
    if (!ready) return 0;
    const CELPCONFIG config{16};
    CelpDecoder* decoder = nullptr;
    if (CelpCreateDecoder(&config, &decoder) != kCelpOk) return 0;
    int16_t pcm[kCelpFrameSamples];
    for (size_t at = 0; at < size && at < 18 * 400; at += kCelpFrameBytes) {
        uint8_t bytes[kCelpFrameBytes] = {};
        std::memcpy(bytes, data + at, size - at < kCelpFrameBytes ? size - at : kCelpFrameBytes);
        CELPFRAME frame;
        CelpUnpack(bytes, &frame);
        CelpDecode(decoder, &frame, pcm);
    }
    CelpFreeDecoder(decoder);
    return 0;
}

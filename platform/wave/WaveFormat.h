#pragma once
#include <cstdint>
#include <string>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"

// The wave-format record of the multimedia services, with its usual field names. It is
// never written as raw memory: ReadFmt/WriteFmt give its exact byte layout.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

namespace platform::wave {

// A PCM format with block alignment and byte rate derived from the others.
WAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels);

// The "fmt " chunk body: 16 bytes for PCM (no cbSize), 18 + cbSize otherwise.
void WriteFmt(platform::io::ByteWriter& w, const WAVEFORMATEX& f);
// Reads a "fmt " chunk body of `size` bytes (at least 16); the reader ends after it.
bool ReadFmt(platform::io::ByteReader& r, uint32_t size, WAVEFORMATEX& f);

// 8 or 16 bits, 1 or 2 channels, consistent alignment: what the codecs accept.
bool IsSimplePcm(const WAVEFORMATEX& f);

}  // namespace platform::wave

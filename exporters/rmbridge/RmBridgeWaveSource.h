#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/WavFileReader.h"

// The PCM sound of a WAV file (8000 to 48000 Hz) in blocks of the engine's sample size.
// The last block carries only the bytes read; the rest of the buffer is silence.
class CRmBridgeWaveSource {
public:
    bool Open(const std::string& wav, std::string* error = nullptr);
    void SetBlockSize(uint32_t bytes);
    bool ReadNext(std::string* error = nullptr);
    const std::vector<uint8_t>& Buffer() const { return m_Buffer; }
    size_t BlockBytes() const { return m_nBlockBytes; }  // bytes of the last block read
    int64_t StartMs() const { return m_nStartMs; }
    int64_t EndMs() const { return m_nEndMs; }
    int64_t DurationMs() const { return m_nDurationMs; }
    bool IsLast() const { return m_nEndMs >= m_nDurationMs; }
    const WAVEFORMATEX& Format() const { return m_Reader.Format(); }
    uint64_t DataBytes() const { return m_Reader.DataBytes(); }

private:
    platform::media::WavFileReader m_Reader;
    std::vector<uint8_t> m_Buffer;
    size_t m_nBlockBytes = 0;
    uint64_t m_nRead = 0;
    int64_t m_nStartMs = 0, m_nEndMs = 0, m_nDurationMs = 0;
    uint32_t m_nFrameBytes = 0;
};

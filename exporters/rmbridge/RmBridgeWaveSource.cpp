/*
 * Hands a WAV's PCM to the engine in fixed blocks of whole sample frames, zero-padding the last
 * block and tracking each block's start and end in ms.
 */
#include "exporters/rmbridge/RmBridgeWaveSource.h"

#include <algorithm>

bool CRmBridgeWaveSource::Open(const std::string& wav, std::string* error) {
    if (!m_Reader.Open(wav, error)) return false;
    const WAVEFORMATEX& f = m_Reader.Format();
    m_nFrameBytes = static_cast<uint32_t>(f.wBitsPerSample) * f.nChannels / 8;
    // Counts only whole frames, e.g. 88200 bytes of 4-byte frames at 22050 Hz give 1000 ms.
    m_nDurationMs = static_cast<int64_t>(m_Reader.DataBytes() / m_nFrameBytes * 1000 / f.nSamplesPerSec);
    m_nRead = 0;
    m_nStartMs = m_nEndMs = 0;
    return true;
}

void CRmBridgeWaveSource::SetBlockSize(uint32_t bytes) {
    const uint32_t frame = std::max<uint32_t>(m_nFrameBytes, 1);
    // Rounds down to whole frames, at least one: 4410 bytes of 4-byte frames become 4408.
    m_Buffer.assign(std::max<uint32_t>(bytes / frame * frame, frame), 0);
}

bool CRmBridgeWaveSource::ReadNext(std::string* error) {
    size_t got = 0;
    if (!m_Reader.Read(m_Buffer.data(), m_Buffer.size(), got, error)) return false;
    // A short final read leaves the tail as silence.
    std::fill(m_Buffer.begin() + static_cast<ptrdiff_t>(got), m_Buffer.end(), uint8_t(0));
    m_nBlockBytes = got;
    m_nRead += got;
    m_nStartMs = m_nEndMs;
    m_nEndMs = static_cast<int64_t>(m_nRead * 1000 / m_nFrameBytes / m_Reader.Format().nSamplesPerSec);
    // An empty read pins the end to the duration, so IsLast becomes true.
    if (got == 0) m_nEndMs = m_nDurationMs;
    return true;
}

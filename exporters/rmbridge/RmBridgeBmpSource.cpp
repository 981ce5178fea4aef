/*
 * Reads a template's numbered BMP frames one at a time and holds them to the size of frame 0. Open
 * strips a ".bmp" ending, checks rate and count, reads frame 0 once to learn the width and height,
 * and rewinds so that the caller's first ReadNext returns frame 0 again. ReadNext decodes into a
 * spare buffer and swaps it in only after every check passes. Frame times and the duration come
 * from frame indexes and the rate alone.
 */
#include "exporters/rmbridge/RmBridgeBmpSource.h"

#include <utility>

#include "common/DigitHelper.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

std::string CRmBridgeBmpSource::FrameName(int n) const { return m_strPrefix + DigitHelper(n, 4) + ".bmp"; }

bool CRmBridgeBmpSource::Open(const std::string& frameTemplate, int frameRate, int frameCount, std::string* error) {
    m_strPrefix = frameTemplate;
    // The ending is matched in any case, so "clip.BMP" and "clip" name the same frames.
    if (m_strPrefix.size() >= 4 && platform::io::EqualsNoCase(m_strPrefix.substr(m_strPrefix.size() - 4), ".bmp"))
        m_strPrefix.resize(m_strPrefix.size() - 4);
    m_nRate = frameRate;
    m_nCount = frameCount;
    m_nNext = 0;
    // Zero rate is refused here because FrameTimeMs and DurationMs divide by m_nRate.
    if (frameRate <= 0 || frameCount <= 0) {
        if (error) *error = "no frame rate or frame count";
        return false;
    }
    // Reading frame 0 here fixes the size that later frames must match, and a missing first frame
    // fails at Open.
    if (!ReadNext(error)) return false;
    // Rewinds without clearing the size; reading frame 0 again takes the m_nNext == 0 branch and
    // sets the same size.
    m_nNext = 0;
    return true;
}

bool CRmBridgeBmpSource::ReadNext(std::string* error) {
    const std::string name = FrameName(m_nNext);
    std::string why;
    if (!platform::io::ReadFileBytes(name, m_Bytes, &why, uint64_t(1) << 30)) {
        if (error) *error = "frame " + std::to_string(m_nNext) + ": " + why;
        return false;
    }
    // The file and the pixels go into buffers kept from frame to frame; the frame last
    // read stays as it was until the new one is whole and of the right size.
    platform::media::Dib24& dib = m_Spare;
    if (platform::media::DecodeBmp(m_Bytes, dib, &why) != platform::media::BmpStatus::Ok) {
        if (error) *error = "frame " + std::to_string(m_nNext) + " '" + name + "': " + why;
        return false;
    }
    // With frame 0 at 16x16 and frame 2 at 20x16, frame 2 fails with a text naming both "20x16"
    // and "16x16".
    if (m_nNext == 0) {
        m_nWidth = dib.width;
        m_nHeight = dib.height;
    } else if (dib.width != m_nWidth || dib.height != m_nHeight) {
        if (error)
            *error = "frame " + std::to_string(m_nNext) + " '" + name + "' has " + std::to_string(dib.width) + "x" +
                     std::to_string(dib.height) + " pixels where frame 0 has " + std::to_string(m_nWidth) + "x" +
                     std::to_string(m_nHeight);
        return false;
    }
    // Swapping instead of copying keeps both pixel buffers allocated, and m_Spare now holds the
    // previous frame to be overwritten next time.
    std::swap(m_Frame, m_Spare);
    ++m_nNext;
    return true;
}

// The frame last read is m_nNext - 1: at rate 10, after frame 3 (m_nNext 4) this gives 300 ms, and
// before any read it gives 0.
int64_t CRmBridgeBmpSource::FrameTimeMs() const { return int64_t(m_nNext > 0 ? m_nNext - 1 : 0) * 1000 / m_nRate; }

// Truncates: 10 frames at rate 3 give 3333 ms.
int64_t CRmBridgeBmpSource::DurationMs() const { return int64_t(m_nCount) * 1000 / m_nRate; }

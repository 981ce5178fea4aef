#pragma once
#include <cstdint>
#include <string>

#include "common/ByteBuffer.h"
#include "platform/media/BmpImage.h"

// The numbered BMP frames of a template, read one at a time: frame n is the prefix (the
// template without a ".bmp" ending, in any case) + four digits + ".bmp", at n x 1000 /
// rate ms. Every frame must have the size of frame 0.
class CRmBridgeBmpSource {
public:
    bool Open(const std::string& frameTemplate, int frameRate, int frameCount, std::string* error = nullptr);
    // Reads the next frame; false (with a reason) when it cannot be read or differs in size.
    bool ReadNext(std::string* error = nullptr);
    const platform::media::Dib24& Frame() const { return m_Frame; }
    int64_t FrameTimeMs() const;   // of the frame last read
    int64_t DurationMs() const;
    bool IsLast() const { return m_nNext >= m_nCount; }
    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    int Rate() const { return m_nRate; }
    std::string FrameName(int n) const;

private:
    std::string m_strPrefix;
    int m_nRate = 0, m_nCount = 0, m_nNext = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    platform::media::Dib24 m_Frame;
    platform::media::Dib24 m_Spare;  // the buffer the next frame is decoded into
    ByteBuffer m_Bytes;              // the bytes of the frame's file
};

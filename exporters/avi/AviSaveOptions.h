#pragma once
#include <cstdint>

#include "platform/wave/WaveFormat.h"

// How one stream is saved into the movie: the compression-options record of the save.
struct AviSaveOptions {
    uint32_t fccType = 0;           // "vids" or "auds"
    uint32_t fccHandler = 0;        // video: "DIB " (uncompressed), "MJPG" or "FMP4"
    uint32_t dwKeyFrameEvery = 0;   // a key frame every n frames; 0 or 0xFFFFFFFF: the codec's choice
    uint32_t dwQuality = 0;         // 0 .. 10000; 0xFFFFFFFF: the codec's default
    uint32_t dwBytesPerSecond = 0;  // data-rate target, used with kAviSaveDataRate
    uint32_t dwFlags = 0;
    uint32_t dwInterleaveEvery = 0;  // audio is interleaved after every n frames
    WAVEFORMATEX audioFormat;        // audio: the format to save
};

constexpr uint32_t kAviSaveInterleave = 0x01;
constexpr uint32_t kAviSaveDataRate = 0x02;
constexpr uint32_t kAviSaveKeyFrames = 0x04;
constexpr uint32_t kAviSaveValid = 0x08;

#pragma once
#include <cstdint>

// What an exporter is given: the numbered BMP frames and the WAV file of one rendering.
struct MEDIAINFO {
    const char* lpszFrameName = nullptr;  // frame-name template (extension dropped)
    const char* lpszWaveName = nullptr;   // PCM WAV file of the voice
    int32_t nFrameRate = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nFrameCount = 0;  // frames are numbered 0 .. count - 1
    int32_t nOption = 0;      // exporter-specific choice
};

// An exporter's answer to the free-space question.
struct MEDIASPACEINFO {
    int32_t bShortOfSpace = 0;
    int32_t bSameDrive = 0;
    int64_t llWorkNeed = 0;
    int64_t llOutputNeed = 0;
    int64_t llWorkShortfall = 0;
    int64_t llOutputShortfall = 0;
    int64_t llWorkFree = 0;
    int64_t llOutputFree = 0;
    char szWorkDrive[16] = {};
    char szOutputDrive[16] = {};
};

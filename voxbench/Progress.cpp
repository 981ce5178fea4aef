/*
 * Maps a worker job's mode to the text and bar range of its progress dialog, and fills in the live
 * parts: the elapsed-time text from a resource string, and an analysis bar driven by a time
 * estimate.
 */
#include "voxbench/Progress.h"

#include <algorithm>

#include "voxbench/EditorStrings.h"

namespace voxbench {

int ProgressTextNumber(int mode) {
    switch (mode) {
        case 0: return 5;
        case 1: return 6;
        case 2: return 57;
        default: return 59;
    }
}

int ProgressRange(int mode, uint32_t sampleBytes, const WAVEFORMATEX& format) {
    switch (mode) {
        case 1: return int(sampleBytes / 4096);
        case 2: {
            const uint32_t frame = uint32_t(format.wBitsPerSample / 8) * format.nChannels;
            // A step is 1024 frames: 16-bit stereo has 4-byte frames, so 40960 bytes give 10. A
            // zero frame size gives a range of 0.
            return frame ? int(sampleBytes / frame / 1024) : 0;
        }
        default: return 100;
    }
}

std::string ElapsedText(uint32_t elapsedMs) {
    // The text comes from a resource bundle: its number goes in by hand, never through a
    // format string.
    std::string text = LoadResString(elapsedMs < 2000 ? 44 : 45);
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(elapsedMs / 1000));
    return text;
}

uint64_t AnalysisEstimateMs(uint64_t samples, uint32_t speed) { return samples * speed / 16384; }

int AnalysisBarPosition(uint64_t elapsedMs, uint64_t estimateMs) {
    if (estimateMs == 0) return 95;
    // An elapsed time of 1000 ms against an estimate of 2000 ms gives 15; the bar stops at 95
    // however long the run takes.
    return int(std::min<uint64_t>(95, elapsedMs * 30 / estimateMs));
}

}  // namespace voxbench

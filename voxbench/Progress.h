#pragma once
// What the progress dialog of a worker shows: the job's text and bar range, the elapsed
// time, and the analysis estimate that moves the bar while the engine runs.
#include <cstdint>
#include <string>

#include "platform/wave/WaveFormat.h"

namespace voxbench {

// The string number of a job (0 analysis, 1 load, 2 mono fold, 3 encode).
int ProgressTextNumber(int mode);
// The bar's upper end: 100 for analysis and encoding, bytes / 4096 for loading, frames /
// 1024 for the mono fold.
int ProgressRange(int mode, uint32_t sampleBytes, const WAVEFORMATEX& format);
// "spent N second..." below 2 s, "spent N seconds..." from then on (N whole seconds).
std::string ElapsedText(uint32_t elapsedMs);
// The analysis estimate in ms: samples x speed / 16384 (speed: ms per 16384 samples).
uint64_t AnalysisEstimateMs(uint64_t samples, uint32_t speed);
// The analysis bar: min(95, elapsed x 30 / estimate); 95 without an estimate.
int AnalysisBarPosition(uint64_t elapsedMs, uint64_t estimateMs);

}  // namespace voxbench

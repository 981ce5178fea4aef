#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lipsync/training/LabelFiles.h"

namespace lipsync::training {

// What the started engine makes of one recording: the phone loop without a text, the
// transcript road with one. Words include the pauses between them ("<SIL>").
struct EngineAnalysis {
    std::vector<TimedLabel> phones;
    std::vector<TimedLabel> words;
};

// 0 on success, else the engine's error code (EngineErrorText gives its message).
int32_t AnalyseWithEngine(const std::string& wav, const std::string* text, EngineAnalysis& out);
std::string EngineErrorText(int32_t code);

}  // namespace lipsync::training

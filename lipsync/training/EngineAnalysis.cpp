/*
 * Runs the speech engine on one recording and copies its result into plain timed labels: phones
 * come from the analysis handle, and words are read from the track manager's instance after the
 * analysis call, converted from milliseconds to seconds. On an engine error the code is returned
 * before any label is added, and EngineErrorText turns such a code into text.
 */
#include "lipsync/training/EngineAnalysis.h"

#include <cstdio>

#include "lipsync/PhonemeTable.h"
#include "lipsync/TrackManager.h"
#include "lipsync/api/Murmex.h"

namespace lipsync::training {

int32_t AnalyseWithEngine(const std::string& wav, const std::string* text, EngineAnalysis& out) {
    out = EngineAnalysis{};
    MurmexAnalysisSettings settings{sizeof(MurmexAnalysisSettings), 30, 0, -1, nullptr};
    MurmexAnalysis* analysis = nullptr;
    const int32_t code = MurmexAnalyzeSoundFile(&analysis, wav.c_str(), text ? text->c_str() : nullptr, &settings);
    if (code != 0) return code;
    int32_t count = 0;
    MurmexGetNumPhonemes(analysis, &count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        double start = 0, end = 0;
        MurmexGetPhonemeId(analysis, i, &id);
        MurmexGetPhonemeStartTime(analysis, i, &start);
        MurmexGetPhonemeEndTime(analysis, i, &end);
        out.phones.push_back({start, end, PhonemeName(id)});
    }
    for (const WordSegment& w : TrackManager::Instance().Words())
        out.words.push_back({w.GetStart() / 1000.0, w.GetEnd() / 1000.0, w.GetText()});
    MurmexFreeAnalysis(&analysis);
    return 0;
}

// When the engine has no text for a code, the code is shown in hexadecimal instead, e.g. 42
// becomes "error 0x0000002a".
std::string EngineErrorText(int32_t code) {
    char buffer[256] = {};
    if (MurmexGetErrorString(code, sizeof buffer, buffer) != 0)
        std::snprintf(buffer, sizeof buffer, "error 0x%08x", static_cast<unsigned>(code));
    return buffer;
}

}  // namespace lipsync::training

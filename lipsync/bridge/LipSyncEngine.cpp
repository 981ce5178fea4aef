/*
 * Forwards each call of the engine interface to the library's matching plain function and returns
 * the library's result code unchanged. MakeMurmexEngine hands out a new engine on every call.
 */
#include "lipsync/bridge/LipSyncEngine.h"

#include <cstdio>

namespace lipsync::bridge {

namespace {

class MurmexEngine final : public LipSyncEngine {
public:
    int32_t Startup(const char* dataFolder) override { return MurmexStartupLibrary(dataFolder); }
    int32_t Shutdown() override { return MurmexShutdownLibrary(); }
    int32_t Analyze(MurmexAnalysis** result, const char* soundFile, const MurmexAnalysisSettings* settings) override {
        // The library's third argument is always nullptr, since this interface has no way to
        // supply it.
        return MurmexAnalyzeSoundFile(result, soundFile, nullptr, settings);
    }
    int32_t Free(MurmexAnalysis** analysis) override { return MurmexFreeAnalysis(analysis); }
    int32_t NumPhonemes(MurmexAnalysis* a, int32_t* count) override { return MurmexGetNumPhonemes(a, count); }
    int32_t PhonemeId(MurmexAnalysis* a, int32_t index, int32_t* id) override {
        return MurmexGetPhonemeId(a, index, id);
    }
    int32_t PhonemeStart(MurmexAnalysis* a, int32_t index, double* seconds) override {
        return MurmexGetPhonemeStartTime(a, index, seconds);
    }
    int32_t PhonemeEnd(MurmexAnalysis* a, int32_t index, double* seconds) override {
        return MurmexGetPhonemeEndTime(a, index, seconds);
    }
    int32_t NumTargets(MurmexAnalysis* a, int32_t* count) override { return MurmexGetNumSpeechTargets(a, count); }
    int32_t NumTargetKeys(MurmexAnalysis* a, int32_t target, int32_t* count) override {
        return MurmexGetNumSpeechTargetKeys(a, target, count);
    }
    int32_t TargetKey(MurmexAnalysis* a, int32_t target, int32_t key, double* time, double* value) override {
        // The library writes two more values for each key, which this interface does not pass on.
        // They land in these locals and are dropped.
        double in = 0, out = 0;
        return MurmexGetSpeechTargetKey(a, target, key, time, value, &in, &out);
    }
    std::string ErrorText(int32_t code) override {
        char text[256] = {};
        // When the library gives no text for the code (a nonzero result), the code is written in
        // hex instead, so -1 becomes "error 0xffffffff".
        if (MurmexGetErrorString(code, sizeof text, text) != 0) std::snprintf(text, sizeof text, "error 0x%08x", unsigned(code));
        return text;
    }
};

}  // namespace

std::unique_ptr<LipSyncEngine> MakeMurmexEngine() { return std::make_unique<MurmexEngine>(); }

}  // namespace lipsync::bridge

#pragma once
// The lip-sync engine as its callers see it: its plain functions, one for one, behind an
// interface so that the key-making steps can run against a table-driven stand-in.
#include <cstdint>
#include <memory>
#include <string>

#include "lipsync/api/Murmex.h"

namespace lipsync::bridge {

class LipSyncEngine {
public:
    virtual ~LipSyncEngine() = default;
    virtual int32_t Startup(const char* dataFolder) = 0;
    virtual int32_t Shutdown() = 0;
    virtual int32_t Analyze(MurmexAnalysis** result, const char* soundFile,
                            const MurmexAnalysisSettings* settings) = 0;
    virtual int32_t Free(MurmexAnalysis** analysis) = 0;
    virtual int32_t NumPhonemes(MurmexAnalysis* a, int32_t* count) = 0;
    virtual int32_t PhonemeId(MurmexAnalysis* a, int32_t index, int32_t* id) = 0;
    virtual int32_t PhonemeStart(MurmexAnalysis* a, int32_t index, double* seconds) = 0;
    virtual int32_t PhonemeEnd(MurmexAnalysis* a, int32_t index, double* seconds) = 0;
    virtual int32_t NumTargets(MurmexAnalysis* a, int32_t* count) = 0;
    virtual int32_t NumTargetKeys(MurmexAnalysis* a, int32_t target, int32_t* count) = 0;
    virtual int32_t TargetKey(MurmexAnalysis* a, int32_t target, int32_t key, double* time, double* value) = 0;
    // The engine's text for a result code.
    virtual std::string ErrorText(int32_t code) = 0;
};

// The engine compiled into this library.
std::unique_ptr<LipSyncEngine> MakeMurmexEngine();

}  // namespace lipsync::bridge

#pragma once
#include <cstdint>

// The plain-function interface of the lip-sync analysis engine. Every function answers 0 for
// success or one of the codes of lipsync/ResultCodes.h. One process-wide state per library
// that contains the engine; calls must come one at a time.

// Analysis settings, filled by the caller (callers set size to sizeof(MurmexAnalysisSettings)).
struct MurmexAnalysisSettings {
    int32_t size;
    int32_t frameRate;         // frames per second of the caller's animation; at least 1
    int32_t onsetFlag;         // non-zero: the alternative onset lead
    int32_t randomSeed;        // callers pass -1
    const char* mappingPath;   // speech-target mapping ini file; null: the built-in mapping
};

// The analysis object; callers hold only a pointer to it.
struct MurmexAnalysis;

extern "C" {
int32_t MurmexStartupLibrary(const char* dataFolder);
int32_t MurmexShutdownLibrary();
int32_t MurmexAnalyzeSoundFile(MurmexAnalysis** result, const char* soundFile, const char* transcript,
                               const MurmexAnalysisSettings* settings);
int32_t MurmexFreeAnalysis(MurmexAnalysis** analysis);
int32_t MurmexGetErrorString(int32_t code, int32_t bufferLength, char* buffer);
int32_t MurmexGetNumPhonemes(MurmexAnalysis* analysis, int32_t* count);
int32_t MurmexGetPhonemeId(MurmexAnalysis* analysis, int32_t index, int32_t* id);
int32_t MurmexGetPhonemeStartTime(MurmexAnalysis* analysis, int32_t index, double* seconds);
int32_t MurmexGetPhonemeEndTime(MurmexAnalysis* analysis, int32_t index, double* seconds);
int32_t MurmexGetNumSpeechTargets(MurmexAnalysis* analysis, int32_t* count);
int32_t MurmexGetNumSpeechTargetKeys(MurmexAnalysis* analysis, int32_t target, int32_t* count);
int32_t MurmexGetSpeechTargetKey(MurmexAnalysis* analysis, int32_t target, int32_t key, double* time, double* value,
                                 double* inSlope, double* outSlope);
}

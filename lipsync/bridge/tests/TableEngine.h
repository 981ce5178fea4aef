/*
 * Stands in for the engine in tests. Each call writes its answer from the tables, records its step
 * name, and returns the code that failAt holds for that name, or 0. A test can keep one copy and
 * hand another to the code under test; both copies see one call list.
 */
#pragma once
// A lip-sync engine for tests that answers from tables: per target its keys (seconds,
// value), the phonemes (id, start, end in seconds), and a code for any step that should
// fail. Every step is recorded in `calls` (shared by copies); the last analysis settings
// are kept in `seen` and `mapping`.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lipsync/bridge/LipSyncEngine.h"

namespace lipsynctest {

struct TableEngine : lipsync::bridge::LipSyncEngine {
    struct Phoneme {
        int32_t id;
        double start, end;
    };
    std::vector<std::vector<std::pair<double, double>>> targets;
    std::vector<Phoneme> phonemes;
    // Keys are full step names, so failures for startup and analyze must include their argument,
    // e.g. "analyze a.wav".
    std::map<std::string, int32_t> failAt;
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    MurmexAnalysisSettings seen{};
    std::string mapping;
    int analysisToken = 0;

    // The step is recorded before the failure lookup, so a failing step still appears in calls.
    int32_t Step(const std::string& name) {
        calls->push_back(name);
        auto f = failAt.find(name);
        return f == failAt.end() ? 0 : f->second;
    }
    int32_t Startup(const char* folder) override { return Step(std::string("startup ") + folder); }
    int32_t Shutdown() override { return Step("shutdown"); }
    int32_t Analyze(MurmexAnalysis** result, const char* file, const MurmexAnalysisSettings* s) override {
        // The settings are kept even when the analyze step is set to fail. Only the result handle
        // depends on the step's code.
        seen = *s;
        mapping = s->mappingPath ? s->mappingPath : "";
        if (const int32_t c = Step(std::string("analyze ") + file)) return c;
        *result = reinterpret_cast<MurmexAnalysis*>(&analysisToken);
        return 0;
    }
    int32_t Free(MurmexAnalysis** a) override {
        EXPECT_EQ(reinterpret_cast<MurmexAnalysis*>(&analysisToken), *a);
        *a = nullptr;
        return Step("free");
    }
    // The output is written before Step runs (comma operator), so a failing step still hands out
    // its table value. Indices must stay below the counts that NumPhonemes, NumTargets and
    // NumTargetKeys report.
    int32_t NumPhonemes(MurmexAnalysis*, int32_t* n) override { return *n = int32_t(phonemes.size()), Step("phonemes"); }
    int32_t PhonemeId(MurmexAnalysis*, int32_t i, int32_t* id) override { return *id = phonemes[size_t(i)].id, Step("id"); }
    int32_t PhonemeStart(MurmexAnalysis*, int32_t i, double* s) override {
        return *s = phonemes[size_t(i)].start, Step("start");
    }
    int32_t PhonemeEnd(MurmexAnalysis*, int32_t i, double* s) override { return *s = phonemes[size_t(i)].end, Step("end"); }
    int32_t NumTargets(MurmexAnalysis*, int32_t* n) override { return *n = int32_t(targets.size()), Step("targets"); }
    int32_t NumTargetKeys(MurmexAnalysis*, int32_t t, int32_t* n) override {
        return *n = int32_t(targets[size_t(t)].size()), Step("keys");
    }
    int32_t TargetKey(MurmexAnalysis*, int32_t t, int32_t k, double* time, double* value) override {
        *time = targets[size_t(t)][size_t(k)].first, *value = targets[size_t(t)][size_t(k)].second;
        return Step("key");
    }
    std::string ErrorText(int32_t code) override { return "engine error " + std::to_string(code); }
};

}  // namespace lipsynctest

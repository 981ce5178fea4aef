// The lip-sync bridge: the engine started with the data folder beside the library, one
// analysis on the worker, its speech targets merged into the key table, silences closed,
// the wave fitted to the keys; failures logged; the measured analysis speed kept.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lipsync/api/Murmex.h"
#include "lipsync/api/SoundFormat.h"
#include "lipsync/bridge/KeyMerge.h"
#include "platform/io/FileIO.h"
#include "voxbench/EditorEngine.h"
#include "voxbench/UserFiles.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"

namespace bridge = lipsync::bridge;

namespace {
// Phoneme id that the silence handling below keys on.
constexpr int32_t kSilencePhoneme = 40;
// At most this many targets are read, and a negative count reads as none.
constexpr int32_t kMaxTargets = 15;
// Speed kept when the speed file cannot be read or holds fewer than 4 bytes.
constexpr unsigned kDefaultSpeed = 2000;
}  // namespace

// The previous analysis is freed only while an engine exists.
void CWaveEditor::ApplyAnalysisObject(MurmexAnalysis* analysis) {
    if (analysis_ && engine_) engine_->Free(&analysis_);
    analysis_ = analysis;
}

// Appends "[code in hex] text" to the error log, with the text cut to 259 characters. It creates
// the engine if needed to get the text, and it does nothing when there is no log path or the file
// will not open.
void CWaveEditor::LogMurmex(int code) {
    if (!engine_) engine_ = voxbench::MakeEditorEngine();
    std::string text = engine_->ErrorText(code);
    if (text.size() > 259) text.resize(259);
    const std::string path = voxbench::ErrorLogPath();
    if (path.empty()) return;
    std::FILE* log = std::fopen(path.c_str(), "a");
    if (!log) return;
    std::fprintf(log, "[%x] %s\r\n", unsigned(code), text.c_str());
    std::fclose(log);
}

// Drops the whole key table, leaving capacity 0, frees any analysis and shuts a started engine
// down. A failing shutdown is logged and reported with message 9.
void CWaveEditor::ShutDownMurmex() {
    std::vector<VisualKey>().swap(keys_);
    keyCount_ = keyCapacity_ = 0;
    keyTable_ = false;
    PublishContent();
    if (analysis_ && engine_) engine_->Free(&analysis_);
    analysis_ = nullptr;
    if (engineStarted_ && engine_) {
        if (const int32_t c = engine_->Shutdown()) {
            LogMurmex(c);
            Message(9);
        }
    }
    engineStarted_ = 0;
}

void CWaveEditor::GetAnalysisPerformance() {
    analysisSpeed_ = kDefaultSpeed;
    std::vector<uint8_t> bytes;
    // The speed file holds a 4-byte little-endian value, and at most 64 bytes are read.
    if (platform::io::ReadFileBytes(voxbench::SpeedFileToRead(libraryFolder_), bytes, nullptr, 64) && bytes.size() >= 4)
        analysisSpeed_ = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void CWaveEditor::PutAnalysisPerformance(unsigned int speed) {
    if (sampleBytes_ == 0) return;  // nothing was measured
    unsigned stored = speed;
    std::vector<uint8_t> bytes;
    if (platform::io::ReadFileBytes(voxbench::SpeedFileToRead(libraryFolder_), bytes, nullptr, 64) && bytes.size() >= 4)
        stored = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // Averages in 64 bits so the sum cannot wrap. For example, a stored 2000 and a measured 3001
    // give 2500. Without a stored value, the result is the measured speed.
    analysisSpeed_ = unsigned((uint64_t(stored) + speed) >> 1);
    const uint8_t out[4] = {uint8_t(analysisSpeed_), uint8_t(analysisSpeed_ >> 8), uint8_t(analysisSpeed_ >> 16),
                            uint8_t(analysisSpeed_ >> 24)};
    const std::string path = voxbench::SpeedFileToWrite();
    if (!path.empty()) platform::io::WriteFileAtomically(path, out);
}

// Runs on the worker. It writes only analysis_ on success, or fileError_ on failure.
int CWaveEditor::AnalysisThreadProc(CWaveEditor* e) {
    const std::string mapping = e->libraryFolder_ + "OsculaData/WimboMapping.ini";
    const MurmexAnalysisSettings settings{int32_t(sizeof(MurmexAnalysisSettings)), 30, 0, -1, mapping.c_str()};
    MurmexAnalysis* analysis = nullptr;
    const int32_t code = e->engine_->Analyze(&analysis, e->fileName_.c_str(), &settings);
    if (code != 0) {
        e->LogMurmex(code);
        // Read once the worker has ended.
        e->fileError_ = lipsync::AnalysisFailureText(e->engine_->ErrorText(code), code, e->fileName_.c_str());
        return -1;
    }
    e->ApplyAnalysisObject(analysis);
    return 0;
}

// Returns 0 on success, 12 when the keys cannot be fitted to the wave, and 10 on any other
// failure.
int CWaveEditor::AnalysisWave(const char* path) {
    // Dropping the old table and analysis first means a failed run leaves no keys behind.
    ShutDownMurmex();
    if (!engine_) engine_ = voxbench::MakeEditorEngine();
    const std::string dataFolder = libraryFolder_ + "OsculaData";
    if (const int32_t c = engine_->Startup(dataFolder.c_str())) {
        LogMurmex(c);
        fileError_ = engine_->ErrorText(c);
        Message(12);
        return 10;
    }
    engineStarted_ = 1;
    fileName_ = path ? path : "";
    progressMode_ = kAnalysis;
    if (RunWorker() < 0) {
        Message(14);
        return 10;
    }
    keyCount_ = 0;
    auto fail = [&](int32_t code, int message) {
        LogMurmex(code);
        Message(message);
        return 10;
    };
    // The speech targets.
    int32_t targets = 0;
    if (const int32_t c = engine_->NumTargets(analysis_, &targets)) return fail(c, 15);
    targets = std::clamp(targets, 0, kMaxTargets);
    bridge::TargetKeyTable table(static_cast<size_t>(targets));
    for (int32_t t = 0; t < targets; ++t) {
        int32_t n = 0;
        if (const int32_t c = engine_->NumTargetKeys(analysis_, t, &n)) return fail(c, 16);
        for (int32_t k = 0; k < n; ++k) {
            double time = 0, value = 0;
            if (const int32_t c = engine_->TargetKey(analysis_, t, k, &time, &value)) return fail(c, 17);
            // Target key times are converted from seconds to milliseconds.
            table[size_t(t)].push_back({bridge::SecondsToMs(time), value});
        }
    }
    bridge::KeyTable merged;
    // A failed merge returns without a message.
    if (!bridge::MergeTargetKeys(table, merged)) return 10;
    // Silences.
    std::vector<bridge::SilenceSpan> silences;
    bridge::SoundSpan sound;
    int32_t phonemes = 0;
    if (const int32_t c = engine_->NumPhonemes(analysis_, &phonemes)) return fail(c, 18);
    for (int32_t i = 0; i < phonemes; ++i) {
        int32_t id = 0;
        if (const int32_t c = engine_->PhonemeId(analysis_, i, &id)) return fail(c, 18);
        double start = 0, end = 0;
        if (const int32_t c = engine_->PhonemeStart(analysis_, i, &start)) return fail(c, 18);
        if (const int32_t c = engine_->PhonemeEnd(analysis_, i, &end)) return fail(c, 18);
        if (id == kSilencePhoneme) silences.push_back({bridge::SecondsToMs(start), bridge::SecondsToMs(end)});
        // Every phoneme, silent or not, goes into the sound span, and silent ones also go into the
        // silence list.
        sound.Add(bridge::SecondsToMs(start), bridge::SecondsToMs(end), id == kSilencePhoneme);
    }
    // The mouth is closed in silences first, and then the keys outside the sound are set to rest.
    bridge::CloseMouthInSilences(silences, merged);
    bridge::RestOutsideSound(sound, merged);
    // The analysis is freed and the engine shut down once the results are copied out. A failing
    // shutdown is reported but does not stop the run.
    engine_->Free(&analysis_);
    analysis_ = nullptr;
    if (engineStarted_) {
        if (const int32_t c = engine_->Shutdown()) {
            LogMurmex(c);
            Message(9);
        }
        engineStarted_ = 0;
    }
    // Lead-in and tail.
    const unsigned bytesPerSample = haveFormat_ ? format_.wBitsPerSample / 8u : 0;
    const size_t before = samples_.size();
    int32_t lead = 0;
    // Fitting may change the wave's length, which is compared below, and it gives the lead-in.
    if (!bridge::FitKeysToVoice(samples_, bytesPerSample, totalTime_, merged, &lead)) {
        Message(10);
        return 12;
    }
    leadIn_ = lead;
    // The key table takes the merged keys.
    const size_t n = merged.Count();
    // Leaves 32 free slots beyond the merged keys.
    if (!EnsureKeyCapacity(int(n) + 32)) return 10;
    std::copy(merged.Keys().begin(), merged.Keys().end(), keys_.begin());
    keyCount_ = int(n);
    // A changed wave length updates the byte count and resets the view.
    if (samples_.size() != before) {
        sampleBytes_ = uint32_t(samples_.size());
        ResetView();
    }
    changed_ = 1;
    return 0;
}

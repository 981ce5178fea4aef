// Mouth keys for a wave file from the lip-sync engine, on the caller's thread: start-up
// with the data folder, one analysis, the speech-target keys and the silences read back,
// free, shut-down; then the merge, the closed mouth over silences and before and after the
// sound, and the voice fitted.
#include <sys/stat.h>

#include <mutex>

#include "kernel/voice/KeyMerge.h"
#include "kernel/voice/LipSyncDataFolder.h"
#include "kernel/voice/LipSyncKeys.h"
#include "lipsync/ResultCodes.h"
#include "lipsync/api/DataFolder.h"
#include "lipsync/api/SoundFormat.h"
#include "lipsync/core/CoreDataFiles.h"
#include "platform/diag/Diagnostics.h"

namespace kernel {

namespace {

constexpr int32_t kSilencePhoneme = 40;

// The engine keeps one process-wide state without locks: kernels on different threads
// take turns.
std::mutex g_engineTurn;

class EngineLipSyncKeys final : public LipSyncKeys {
public:
    EngineLipSyncKeys(std::unique_ptr<LipSyncEngine> engine, std::string dataFolder)
        : engine_(std::move(engine)), dataFolder_(std::move(dataFolder)) {}

    bool Analyze(const std::string& wavePath, JobVoice& voice, KeyTable& keys) override {
        std::lock_guard turn(g_engineTurn);
        lastError_.clear();
        keys.Clear();
        engine_->Shutdown();  // whatever an earlier caller left started

        TargetKeyTable targets;
        std::vector<SilenceSpan> silences;
        SoundSpan sound;
        if (!RunAnalysis(wavePath, targets, silences, sound)) return false;

        if (!MergeTargetKeys(targets, keys)) return Fail(wavePath, "out of memory for the keys");
        CloseMouthInSilences(silences, keys);
        RestOutsideSound(sound, keys);
        if (!FitVoiceToKeys(voice, keys)) return Fail(wavePath, "out of memory for the voice");
        return true;
    }

private:
    bool Fail(const std::string& path, const std::string& why) {
        lastError_ = path + ": " + why;
        platform::diag::Print("Lip-sync: " + lastError_ + "\n");
        return false;
    }
    bool Fail(const std::string& path, int32_t code) { return Fail(path, engine_->ErrorText(code)); }

    // A start-up that fails for want of data files names the folder or the file it missed.
    bool FailStartup(int32_t code) {
        std::string why = engine_->ErrorText(code);
        if (code == lipsync::kMurmexStartupFailed) {
            struct stat st{};
            lipsync::CoreDataFiles files;
            files.SetFolder(dataFolder_);
            const std::string missing = files.FirstMissing();
            if (::stat(dataFolder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return Fail("lip-sync data folder not found", "looked for " + dataFolder_ + " (" + why + ")");
            if (!missing.empty())
                return Fail("lip-sync data folder " + dataFolder_, "cannot read " + missing + " (" + why + ")");
        }
        return Fail(dataFolder_, why);
    }

    bool RunAnalysis(const std::string& path, TargetKeyTable& targets, std::vector<SilenceSpan>& silences,
                     SoundSpan& sound) {
        if (const int32_t c = engine_->Startup(dataFolder_.c_str())) return FailStartup(c);
        const std::string mapping = dataFolder_ + "/WimboMapping.ini";
        const MurmexAnalysisSettings settings{int32_t(sizeof(MurmexAnalysisSettings)), 30, 0, -1, mapping.c_str()};
        MurmexAnalysis* analysis = nullptr;
        int32_t code = engine_->Analyze(&analysis, path.c_str(), &settings);
        if (code == 0) {
            code = ReadTargets(analysis, targets);
            if (code == 0) code = ReadSilences(analysis, silences, sound);
            // Freed once, whatever the reading gave.
            const int32_t freed = engine_->Free(&analysis);
            if (code == 0) code = freed;
        }
        const int32_t down = engine_->Shutdown();
        if (code == 0) code = down;
        return code == 0 || Fail(path, lipsync::AnalysisFailureText(engine_->ErrorText(code), code, path.c_str()));
    }

    int32_t ReadTargets(MurmexAnalysis* a, TargetKeyTable& targets) {
        int32_t count = 0;
        if (const int32_t c = engine_->NumTargets(a, &count)) return c;
        for (int32_t t = 0; t < count; ++t) {
            int32_t n = 0;
            if (const int32_t c = engine_->NumTargetKeys(a, t, &n)) return c;
            std::vector<TargetKey> keys;
            for (int32_t k = 0; k < n; ++k) {
                double time = 0, value = 0;
                if (const int32_t c = engine_->TargetKey(a, t, k, &time, &value)) return c;
                keys.push_back({SecondsToMs(time), value});
            }
            targets.push_back(std::move(keys));
        }
        return 0;
    }

    // The silences, and the stretch from the first sound to the end of the last.
    int32_t ReadSilences(MurmexAnalysis* a, std::vector<SilenceSpan>& silences, SoundSpan& sound) {
        int32_t count = 0;
        if (const int32_t c = engine_->NumPhonemes(a, &count)) return c;
        for (int32_t i = 0; i < count; ++i) {
            int32_t id = 0;
            if (const int32_t c = engine_->PhonemeId(a, i, &id)) return c;
            double start = 0, end = 0;
            if (const int32_t c = engine_->PhonemeStart(a, i, &start)) return c;
            if (const int32_t c = engine_->PhonemeEnd(a, i, &end)) return c;
            // The silence that ends the recording also takes the key at its end: no sound
            // follows it, and the mouth ends at rest.
            if (id == kSilencePhoneme)
                silences.push_back({SecondsToMs(start), SecondsToMs(end) + (i + 1 == count ? 1 : 0)});
            sound.Add(SecondsToMs(start), SecondsToMs(end), id == kSilencePhoneme);
        }
        return 0;
    }

    std::unique_ptr<LipSyncEngine> engine_;
    std::string dataFolder_;
};

}  // namespace

std::unique_ptr<LipSyncKeys> MakeEngineLipSyncKeys(std::unique_ptr<LipSyncEngine> engine, std::string dataFolder) {
    return std::make_unique<EngineLipSyncKeys>(std::move(engine), std::move(dataFolder));
}

std::unique_ptr<LipSyncKeys> MakeLibraryLipSyncKeys() {
    return MakeEngineLipSyncKeys(MakeMurmexEngine(), LipSyncDataFolder());
}

}  // namespace kernel

#pragma once
// The seam between wave voices and the lip-sync engine: mouth keys for a wave file.
#include <memory>
#include <string>

#include "kernel/voice/JobVoice.h"
#include "lipsync/bridge/LipSyncEngine.h"

namespace kernel {

using lipsync::bridge::LipSyncEngine;
using lipsync::bridge::MakeMurmexEngine;

class LipSyncKeys {
public:
    virtual ~LipSyncKeys() = default;
    // Fills `keys` from the wave file that `voice` was loaded from and fits the voice to
    // them (silence before it when the first key lies before 0 ms, after it when the last
    // key lies past its end); false when the analysis fails.
    virtual bool Analyze(const std::string& wavePath, JobVoice& voice, KeyTable& keys) = 0;
    // Why the last Analyze failed, in one line (what is wrong and where); empty after a
    // success.
    const std::string& LastError() const { return lastError_; }

protected:
    std::string lastError_;
};

std::unique_ptr<LipSyncKeys> MakeUnavailableLipSyncKeys();

// Keys from `engine`, started with `dataFolder` and analysing with the mapping file
// "WimboMapping.ini" in it. One analysis at a time in the process.
std::unique_ptr<LipSyncKeys> MakeEngineLipSyncKeys(std::unique_ptr<LipSyncEngine> engine, std::string dataFolder);
// The engine of this library with its data folder (LipSyncDataFolder).
std::unique_ptr<LipSyncKeys> MakeLibraryLipSyncKeys();

}  // namespace kernel

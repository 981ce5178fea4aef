#pragma once
// The seam between wave voices and the lip-sync engine: mouth keys for a wave file. The
// lip-sync keys work implements it; until then UnavailableLipSyncKeys makes none.
#include <memory>
#include <string>

#include "kernel/voice/JobVoice.h"

namespace kernel {

class LipSyncKeys {
public:
    virtual ~LipSyncKeys() = default;
    // Fills `keys` from the wave file; false when the analysis fails.
    virtual bool Analyze(const std::string& wavePath, const JobVoice& voice, KeyTable& keys) = 0;
};

std::unique_ptr<LipSyncKeys> MakeUnavailableLipSyncKeys();

}  // namespace kernel

/*
 * Installs, unless a factory is already set, one giving each player a CWavePlayer on the system
 * sound output.
 */
#include "kernel/player/SystemWavePlayer.h"

#include <memory>

#include "kernel/player/WavePlayer.h"
#include "kernel/speech/TtsEngine.h"

namespace kernel {

void UseSystemWavePlayerUnlessSet() {
    SetWavePlayerFactoryUnlessSet(
        [](CPlayerBase& player) { return std::make_shared<CWavePlayer>(&player, nullptr); });
}

}  // namespace kernel

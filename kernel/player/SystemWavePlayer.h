#pragma once
// The wave player that speech engines make when nobody installed another: CWavePlayer on
// the system's sound output (platform::audio::SystemAudio).
namespace kernel {

void UseSystemWavePlayerUnlessSet();

}  // namespace kernel

// One voice effect stage over a whole 16-bit mono WAV, as one process, for timing side by
// side with sox (effects_vs_sox.sh):
//   voxdsp-effect pitch FACTOR in.wav out.wav    every frequency times FACTOR, same duration
//   voxdsp-effect tempo FACTOR in.wav out.wav    FACTOR times as fast, same pitch
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/wave/WavFile.h"
#include "voxbench/dsp/ApplyVoiceEffects.h"
#include "voxbench/dsp/VoiceEffectChain.h"
#include "voxbench/dsp/VoiceEffectParams.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: voxdsp-effect pitch|tempo FACTOR in.wav out.wav\n");
    return 2;
  }
  const std::string effect = argv[1];
  const float factor = std::strtof(argv[2], nullptr);
  if ((effect != "pitch" && effect != "tempo") || !(factor >= 0.25f && factor <= 4.0f)) {
    std::fprintf(stderr, "voxdsp-effect: pitch or tempo, and a factor from 0.25 to 4\n");
    return 2;
  }
  platform::wave::WavData wav;
  std::string error;
  if (!platform::wave::ReadWavFile(argv[3], wav, &error)) {
    std::fprintf(stderr, "voxdsp-effect: %s\n", error.c_str());
    return 1;
  }
  if (wav.format.nChannels != 1 || wav.format.wBitsPerSample != 16) {
    std::fprintf(stderr, "voxdsp-effect: 16-bit mono only\n");
    return 1;
  }
  voxdsp::VOICEEFFECTPARAMS params{};
  params.fPitch = factor;
  params.fTempo = factor - 1.0f;
  params.dwStages = effect == "pitch" ? voxdsp::kStagePitch : voxdsp::kStageTempo;
  const uint32_t rate = wav.format.nSamplesPerSec;
  // Both results go out as they lie, without a copy (sox keeps no copy either).
  std::span<const uint8_t> out;
  std::optional<voxdsp::CVoiceEffectChain> chain;  // holds the tempo result
  if (effect == "pitch") {
    // In place, as the editor applies it.
    if (!voxdsp::ApplyVoiceEffects({wav.data.data(), wav.data.size(), rate, 16, 1}, 0, wav.data.size(), params, 1,
                                   &error)) {
      std::fprintf(stderr, "voxdsp-effect: %s\n", error.c_str());
      return 1;
    }
    out = wav.data;
  } else {
    // The tempo stage's whole output (shorter or longer than the input), not fitted back.
    chain.emplace(rate, 16, 1, 1, &params);
    if (!chain->Ready() || !chain->Process(wav.data.data(), 0, static_cast<uint32_t>(wav.data.size()))) {
      std::fprintf(stderr, "voxdsp-effect: the tempo stage could not run\n");
      return 1;
    }
    uint8_t* result = nullptr;
    const uint32_t length = chain->GetResult(&result, 0);
    out = {result, length};
  }
  if (!platform::wave::WriteWavFile(argv[4], wav.format, out, &error)) {
    std::fprintf(stderr, "voxdsp-effect: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

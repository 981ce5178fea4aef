// One voice effect over a whole 16-bit mono WAV, as one process, for timing side by side
// with sox (effects_vs_sox.sh):
//   voxdsp-effect pitch FACTOR in.wav out.wav    every frequency times FACTOR, same duration
//   voxdsp-effect tempo FACTOR in.wav out.wav    FACTOR times as fast, same pitch
// Like sox it streams: the samples are read, run through the editor's stage and written in
// blocks of the editor's size (200 ms), so the time is the effect's, not that of holding the
// whole sound in memory. The pitch output is the stage's latency late, so that many samples
// are dropped at the start and fed as silence at the end; the tempo stage has none.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"
#include "platform/wave/WaveChunks.h"
#include "voxbench/dsp/PcmConverters.h"
#include "voxbench/dsp/VoiceEffectChain.h"
#include "voxbench/dsp/VoiceEffectParams.h"
#include "voxbench/dsp/PitchShiftStage.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "voxdsp-effect: %s\n", why.c_str());
  return 1;
}

struct Input {
  int fd = -1;
  ~Input() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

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
  // The reader's checks first, then the samples' place.
  WAVEFORMATEX format{};
  uint64_t dataBytes = 0;
  std::string error;
  if (!platform::wave::ReadWavFileHeader(argv[3], format, dataBytes, &error)) return Fail(error);
  if (format.nChannels != 1 || format.wBitsPerSample != 16) return Fail("16-bit mono only");
  if (dataBytes > 0xFFFFFF00u / 4) return Fail("the input is too long");
  Input input;
  input.fd = ::open(argv[3], O_RDONLY | O_CLOEXEC);
  platform::wave::WaveChunks chunks;
  if (input.fd < 0 || platform::wave::WalkWaveChunks(input.fd, chunks) != platform::wave::WaveWalk::Found)
    return Fail(std::string(argv[3]) + ": cannot be read");

  const uint32_t rate = format.nSamplesPerSec;
  const uint32_t block = rate / 5;  // frames
  const uint64_t frames = dataBytes / 2;
  std::vector<uint8_t> pcm(2 * static_cast<size_t>(block));
  auto read = [&](uint64_t at, uint32_t n) {
    return platform::wave::ReadFileAt(input.fd, chunks.dataOffset + 2 * at, pcm.data(), 2 * static_cast<size_t>(n));
  };

  platform::io::AtomicFileWriter out(false);  // sox does not wait for the disk either
  if (!out.Open(argv[4], &error)) return Fail(error);
  const std::vector<uint8_t> provisional = platform::wave::WavHeader(format, 0);
  out.Write(provisional.data(), provisional.size());
  uint64_t written = 0;
  auto write = [&](const uint8_t* bytes, size_t n) {
    out.Write(bytes, n);
    written += n;
  };

  if (effect == "pitch") {
    voxdsp::PitchShiftStage* raw = nullptr;
    if (voxdsp::PitchShiftStage::Create(2 * block, factor, 4, rate, &raw) != voxdsp::kDspOk)
      return Fail("the pitch stage could not be made");
    voxdsp::DspRef<voxdsp::PitchShiftStage> stage(raw);
    const uint64_t latency = stage->Latency();
    std::vector<float> samples(block);
    uint64_t skip = latency;
    for (uint64_t at = 0; at < frames + latency; at += block) {
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(block, frames + latency - at));
      const auto have = static_cast<uint32_t>(at < frames ? std::min<uint64_t>(n, frames - at) : 0);
      if (have > 0 && !read(at, have)) return Fail(std::string(argv[3]) + ": cannot read the samples");
      voxdsp::Pcm16ToFloat(pcm.data(), samples.data(), have, 1, 0);
      std::fill(samples.begin() + have, samples.begin() + n, 0.0f);
      stage->Shift(samples.data(), samples.data(), n);
      const auto drop = static_cast<uint32_t>(std::min<uint64_t>(skip, n));
      skip -= drop;
      voxdsp::FloatToPcm16(pcm.data(), samples.data() + drop, n - drop, 1, 0);
      write(pcm.data(), 2 * static_cast<size_t>(n - drop));
    }
  } else {
    // The editor's chain, a whole number of its blocks at a time (a short block only at the
    // end), which runs exactly as over the whole sound at once.
    voxdsp::VOICEEFFECTPARAMS params{};
    params.fTempo = factor - 1.0f;
    params.dwStages = voxdsp::kStageTempo;
    voxdsp::CVoiceEffectChain chain(rate, 16, 1, 1, &params);
    if (!chain.Ready()) return Fail("the tempo stage could not be made");
    for (uint64_t at = 0; at < frames; at += block) {
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(block, frames - at));
      if (!read(at, n)) return Fail(std::string(argv[3]) + ": cannot read the samples");
      if (!chain.Process(pcm.data(), 0, 2 * n)) return Fail("the tempo stage could not run");
      uint8_t* result = nullptr;
      const uint32_t length = chain.GetResult(&result, 0);
      write(result, length);
    }
  }
  const std::vector<uint8_t> header = platform::wave::WavHeader(format, written);
  if (written & 1) out.Write("", 1);
  out.WriteAt(0, header.data(), header.size());
  if (!out.Commit(&error)) return Fail(error);
  return 0;
}

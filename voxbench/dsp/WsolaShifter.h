#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace voxdsp {

// Pitch shift by a factor, keeping the duration: the sound is first stretched in time by the
// factor, in windows of about 24 ms overlapped by half and placed where they best continue
// the previous one (waveform-similarity overlap-add, which keeps every period whole), then
// read back at factor times the speed through a windowed-sinc interpolator whose cut-off
// follows the factor (no aliasing when reading faster). One sample out for every sample in,
// a fixed Latency() behind the input; the factor may change between calls (0.25 to 4).
class WsolaShifter {
 public:
  static constexpr float kMinFactor = 0.25f, kMaxFactor = 4.0f;

  WsolaShifter(uint32_t rate, float factor);
  void SetFactor(float factor);
  float Factor() const { return m_factor; }
  uint32_t Latency() const { return m_latency; }
  // Runs count samples (in and out may be the same array).
  void Shift(const float* in, float* out, uint32_t count);

 private:
  // Adds the next window of the stretched sound; false when the input does not reach it yet.
  bool AddWindow();
  // The next output sample; false when the stretched sound does not reach it yet.
  bool ReadOutput(float* value);
  float InputAt(int64_t index) const;
  // n whole input samples from index from on (silence outside the input).
  void CopyInput(int64_t from, int64_t n, float* out) const;
  // n input samples from a position that may lie between two samples (sinc interpolated).
  void ReadInput(double pos, int64_t n, float* out) const;
  void Trim();
  // The output interpolator's taps for the factor.
  void MakePhaseTaps();

  uint32_t m_window = 0, m_hop = 0, m_search = 0;
  uint32_t m_latency = 0;
  float m_factor = 1.0f;
  std::vector<float> m_hann;
  // The input from absolute sample m_inBase on; samples before 0 are silence.
  std::vector<float> m_in;
  int64_t m_inBase = 0, m_inEnd = 0;
  // Windows added so far, where the last one was read, where the next one ideally reads.
  int64_t m_windows = 0;
  double m_lastPos = 0.0;
  double m_nominal = 0.0;
  // The stretched sound from absolute sample m_sBase on; final up to m_sFinal.
  std::vector<float> m_stretched;
  int64_t m_sBase = 0, m_sFinal = 0;
  double m_readPos = 0.0;  // where the next output sample reads the stretched sound
  std::vector<float> m_pending;  // output samples made and not yet handed out
  size_t m_pendingAt = 0;
  std::vector<float> m_candidates, m_natural;  // the search's work arrays
  std::vector<float> m_coarseCandidates, m_coarseNatural;
  std::vector<double> m_energy, m_scores;
  std::vector<float> m_phaseTaps;  // kPhases rows of m_tapStride taps: m_tapPad zeros, 2 * m_half taps
  int64_t m_half = 0, m_tapStride = 0, m_tapPad = 0;
};

}  // namespace voxdsp

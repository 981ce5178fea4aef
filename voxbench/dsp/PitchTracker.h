#pragma once
#include <cstdint>
#include <vector>

#include "voxbench/dsp/DspResult.h"

namespace voxdsp {

// Autocorrelation pitch tracker: every 7.5 ms it looks for the lag between 2.5 ms and 15 ms at
// which the last 30 ms correlate best, and reports rate / lag, or 0 when the level is under the
// bit depth's threshold or the best normalised correlation is under 0.5. A pitch more than 2.0
// times off the median of the last 3 is taken for an octave error and replaced by that median.
class PitchTracker {
 public:
  static constexpr double kLevel8 = 19.05;
  static constexpr double kLevel16 = 4915.05;

  // kDspUnsupported for bit depths other than 8 and 16.
  static DspResult Make(uint32_t bitsPerSample, uint32_t rate, PitchTracker* out);

  // Takes count samples; returns true when a frame was completed (its pitch in Pitch()).
  bool Push(const float* samples, uint32_t count, uint32_t* taken);
  double Pitch() const { return m_pitch; }
  uint32_t FrameLength() const { return m_hop; }

 private:
  double Analyse() const;

  uint32_t m_rate = 0;
  uint32_t m_minLag = 0, m_maxLag = 0, m_hop = 0;
  double m_threshold = 0.0;
  std::vector<float> m_window;  // the last 2 * maxLag samples, oldest first
  uint32_t m_filled = 0;        // samples of the current frame taken so far
  mutable std::vector<double> m_correlation;  // per lag, reused by every frame
  std::vector<double> m_recent;               // the last 3 voiced pitches
  double m_pitch = 0.0;
};

}  // namespace voxdsp

/*
 * Estimates voice pitch frame by frame. Push slides samples into a window, and each time a hop's
 * worth has arrived, Analyse finds the period by normalised autocorrelation. Push then replaces
 * octave jumps with the median of recent voiced pitches. Callers must keep calling Push with the
 * remaining samples, since each call takes at most the rest of the current frame.
 */
#include "voxbench/dsp/PitchTracker.h"

#include <algorithm>
#include <cmath>

namespace voxdsp {
namespace {
constexpr size_t kMedianLength = 3;
constexpr double kOctave = 2.0;
constexpr double kVoicedCorrelation = 0.5;
}  // namespace

DspResult PitchTracker::Make(uint32_t bitsPerSample, uint32_t rate, PitchTracker* out) {
  if (bitsPerSample != 8 && bitsPerSample != 16) return kDspUnsupported;
  if (rate < 1000 || rate > 384000) return kDspFail;
  // The tracker is built locally and moved out only on success, so *out is untouched on failure.
  PitchTracker t;
  t.m_rate = rate;
  // At 16000 Hz this gives minLag 40, maxLag 240, hop 120 and a 480-sample window.
  t.m_minLag = std::max<uint32_t>(1, rate * 25 / 10000);  // 2.5 ms
  t.m_maxLag = rate * 15 / 1000;                            // 15 ms
  t.m_hop = rate * 75 / 10000;                              // 7.5 ms
  t.m_threshold = bitsPerSample == 8 ? kLevel8 : kLevel16;
  try {
    t.m_window.assign(2 * static_cast<size_t>(t.m_maxLag), 0.0f);
    // Two extra entries keep lag - 1 and lag + 1 in range; entries minLag - 1 and maxLag + 1 are
    // never written and stay 0.
    t.m_correlation.assign(t.m_maxLag + 2, 0.0);
    t.m_recent.reserve(kMedianLength);
  } catch (const std::bad_alloc&) {
    return kDspNoMemory;
  }
  *out = std::move(t);
  return kDspOk;
}

bool PitchTracker::Push(const float* samples, uint32_t count, uint32_t* taken) {
  const uint32_t n = std::min(count, m_hop - m_filled);
  const size_t size = m_window.size();
  if (n >= size) {
    std::copy_n(samples + (n - size), size, m_window.begin());
  } else {
    std::copy(m_window.begin() + n, m_window.end(), m_window.begin());
    std::copy_n(samples, n, m_window.end() - n);
  }
  *taken = n;
  m_filled += n;
  if (m_filled < m_hop) return false;
  m_filled = 0;

  double pitch = Analyse();
  if (pitch > 0.0) {
    if (!m_recent.empty()) {
      double sorted[kMedianLength];
      const size_t count = m_recent.size();
      std::copy(m_recent.begin(), m_recent.end(), sorted);
      for (size_t i = 1; i < count; ++i)  // at most three: insertion sort
        for (size_t j = i; j > 0 && sorted[j] < sorted[j - 1]; --j) std::swap(sorted[j], sorted[j - 1]);
      // With two recent pitches, count / 2 is 1, the larger one. With 100, 110 and 105 the median
      // is 105, and a pitch of 230 (over 210) becomes 105.
      const double median = sorted[count / 2];
      if (pitch > kOctave * median || pitch < median / kOctave) pitch = median;
    }
    if (m_recent.size() == kMedianLength) m_recent.erase(m_recent.begin());
    m_recent.push_back(pitch);
  }
  m_pitch = pitch;
  return true;
}

double PitchTracker::Analyse() const {
  const uint32_t span = m_maxLag;
  const float* x = m_window.data();
  double energy = 0.0;
  for (float v : m_window) energy += double(v) * v;
  if (std::sqrt(energy / m_window.size()) < m_threshold) return 0.0;
  double e0 = 0.0;
  for (uint32_t t = 0; t < span; ++t) e0 += double(x[t]) * x[t];
  std::vector<double>& correlation = m_correlation;
  double best = 0.0;
  for (uint32_t lag = m_minLag; lag <= m_maxLag; ++lag) {
    double cross = 0.0, e1 = 0.0;
    // Compares the window's first half with the span starting lag samples later; the last read,
    // x[2 * maxLag - 1], is the window's end.
    for (uint32_t t = 0; t < span; ++t) {
      cross += double(x[t]) * x[t + lag];
      e1 += double(x[t + lag]) * x[t + lag];
    }
    const double norm = std::sqrt(e0 * e1);
    correlation[lag] = norm > 0.0 ? cross / norm : 0.0;
    best = std::max(best, correlation[lag]);
  }
  // Multiples of the period correlate about as well as the period: the shortest lag at a peak
  // close to the best is the period.
  uint32_t bestLag = 0;
  for (uint32_t lag = m_minLag; lag <= m_maxLag && bestLag == 0; ++lag) {
    const double r = correlation[lag];
    // The zero padding lets either end lag count as a peak. Example: bestLag 100 at 16000 Hz
    // reports 160 Hz.
    if (r >= 0.9 * best && r >= correlation[lag - 1] && r >= correlation[lag + 1]) bestLag = lag;
  }
  if (bestLag == 0 || best < kVoicedCorrelation) return 0.0;
  return static_cast<double>(m_rate) / bestLag;
}

}  // namespace voxdsp

#include "voxbench/dsp/WsolaShifter.h"

#include <algorithm>
#include <cmath>

#include "voxbench/dsp/VectorClones.h"

namespace voxdsp {
namespace {

// Zero crossings of the interpolation kernel each side.
constexpr int kZeroCrossings = 8;

// Places between two samples at which the output interpolator keeps its taps.
constexpr int kPhases = 512;

// The search's coarse step, in offsets and in samples.
constexpr int64_t kCoarse = 4;

// A dot product in eight running sums (which the compiler can keep in one vector register:
// an AVX2 one where the processor has it).
VOXDSP_VECTOR_CLONES float Dot(const float* x, const float* y, int64_t n) {
  float part[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int64_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (int k = 0; k < 8; ++k) part[k] += x[i + k] * y[i + k];
  float sum = ((part[0] + part[1]) + (part[2] + part[3])) + ((part[4] + part[5]) + (part[6] + part[7]));
  for (; i < n; ++i) sum += x[i] * y[i];
  return sum;
}

// out[i] = the sum over k of taps[k] x[i + k], for the 2 * kZeroCrossings taps; tap by tap
// over the whole run, which vectorises.
VOXDSP_VECTOR_CLONES void Filter(const float* taps, const float* x, int64_t n, float* out) {
  for (int64_t i = 0; i < n; ++i) out[i] = taps[0] * x[i];
  for (int k = 1; k < 2 * kZeroCrossings; ++k) {
    const float t = taps[k];
    const float* xk = x + k;
    for (int64_t i = 0; i < n; ++i) out[i] += t * xk[i];
  }
}

// Output samples from the stretched sound s (its sample 0 at absolute place base, final up
// to end), one every `step` from *pos on, through the tap rows (kPhases rows of stride taps,
// the first `pad` zeros, then 2 * half taps): appended to out while their taps lie in
// [base, end). *pos moves on past the samples made.
VOXDSP_VECTOR_CLONES void Interpolate(const float* taps, int64_t stride, int64_t pad, int64_t half, const float* s,
                                      int64_t base, int64_t end, double step, double* pos, std::vector<float>& out) {
  double t = *pos;
  for (;;) {
    auto whole = static_cast<int64_t>(t);
    if (static_cast<double>(whole) > t) --whole;  // floor, for the negative places at the start too
    auto phase = static_cast<int64_t>((t - static_cast<double>(whole)) * kPhases + 0.5);
    if (phase == kPhases) phase = 0, ++whole;
    const int64_t first = whole - half + 1 - pad;
    if (first < base || first + stride > end) break;
    const float* row = taps + phase * stride;
    const float* x = s + (first - base);
    float part[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int64_t i = 0; i < stride; i += 8)
      for (int k = 0; k < 8; ++k) part[k] += row[i + k] * x[i + k];
    out.push_back(((part[0] + part[1]) + (part[2] + part[3])) + ((part[4] + part[5]) + (part[6] + part[7])));
    t += step;
  }
  *pos = t;
}

// The interpolation kernel: sinc windowed by Blackman over 8 zero crossings each side,
// tabulated 4096 times per crossing.
constexpr int kTableSteps = 4096;

const std::vector<float>& Kernel() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kZeroCrossings * kTableSteps + 2, 0.0f);
    // sin(pi u) repeats every crossing with alternating sign; Blackman's second cosine is
    // 2 cos^2 - 1 of its first.
    std::vector<double> sine(kTableSteps);
    for (int j = 0; j < kTableSteps; ++j) sine[static_cast<size_t>(j)] = std::sin(M_PI * j / kTableSteps);
    for (int i = 0; i <= kZeroCrossings * kTableSteps; ++i) {
      const double u = static_cast<double>(i) / kTableSteps;
      const double s = sine[static_cast<size_t>(i % kTableSteps)] * ((i / kTableSteps) % 2 ? -1.0 : 1.0);
      const double sinc = i == 0 ? 1.0 : s / (M_PI * u);
      const double c = std::cos(M_PI * u / kZeroCrossings);
      const double blackman = 0.42 + 0.5 * c + 0.08 * (2.0 * c * c - 1.0);
      t[static_cast<size_t>(i)] = static_cast<float>(sinc * blackman);
    }
    return t;
  }();
  return table;
}

}  // namespace

WsolaShifter::WsolaShifter(uint32_t rate, float factor) {
  // Windows of about 24 ms (more than two periods of the lowest voice), a search of one
  // period of 75 Hz either way.
  m_window = std::max<uint32_t>(64, static_cast<uint32_t>(rate * 0.024) & ~1u);
  m_hop = m_window / 2;
  m_search = std::max<uint32_t>(8, static_cast<uint32_t>(rate / 150));
  m_hann.resize(m_window);
  for (uint32_t i = 0; i < m_window; ++i)
    m_hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / m_window));
  // What the search, the windows and the interpolator need ahead of the output, at any factor.
  m_latency = 3 * m_window + 2 * m_search + m_hop + 4 * kZeroCrossings + 16;
  m_pending.assign(m_latency, 0.0f);
  m_factor = std::clamp(factor, kMinFactor, kMaxFactor);
  MakePhaseTaps();
  // The first window lies half before the start (over silence), so that the sound's start
  // is covered by two windows like every other sample.
  m_nominal = -static_cast<double>(m_hop) / m_factor;
  m_sBase = m_sFinal = -static_cast<int64_t>(m_hop);
  // Output sample k then stands for input sample k: the windows' middles line up.
  m_readPos = -0.5 * m_window * (m_factor - 1.0);
}

void WsolaShifter::SetFactor(float factor) {
  const float clamped = std::clamp(factor, kMinFactor, kMaxFactor);
  if (clamped == m_factor && !m_phaseTaps.empty()) return;
  m_factor = clamped;
  MakePhaseTaps();
}

void WsolaShifter::MakePhaseTaps() {
  // For each of kPhases places between two samples, the taps from floor(t) - half + 1 to
  // floor(t) + half.
  const double cutoff = std::min(1.0, 1.0 / m_factor);
  m_half = static_cast<int64_t>(std::ceil(kZeroCrossings / cutoff));
  const auto count = static_cast<size_t>(2 * m_half);
  m_tapStride = (2 * m_half + 7) / 8 * 8;
  m_tapPad = m_tapStride - 2 * m_half;
  const auto stride = static_cast<size_t>(m_tapStride), pad = static_cast<size_t>(m_tapPad);
  m_phaseTaps.assign(static_cast<size_t>(kPhases) * stride, 0.0f);
  const std::vector<float>& kernel = Kernel();
  for (int p = 0; p < kPhases; ++p) {
    const double frac = static_cast<double>(p) / kPhases;
    for (size_t k = 0; k < count; ++k) {
      const double distance = std::fabs(static_cast<double>(m_half - 1) + frac - static_cast<double>(k));
      const double u = distance * cutoff * kTableSteps;
      const auto i = static_cast<size_t>(u + 0.5);
      m_phaseTaps[static_cast<size_t>(p) * stride + pad + k] =
          i < static_cast<size_t>(kZeroCrossings * kTableSteps) ? static_cast<float>(kernel[i] * cutoff) : 0.0f;
    }
  }
}

float WsolaShifter::InputAt(int64_t index) const {
  if (index < m_inBase || index >= m_inEnd) return 0.0f;
  return m_in[static_cast<size_t>(index - m_inBase)];
}

void WsolaShifter::CopyInput(int64_t from, int64_t n, float* out) const {
  if (from >= m_inBase && from + n <= m_inEnd) {
    std::copy_n(m_in.data() + (from - m_inBase), n, out);
    return;
  }
  for (int64_t i = 0; i < n; ++i) out[i] = InputAt(from + i);
}

void WsolaShifter::ReadInput(double pos, int64_t n, float* out) const {
  const double whole = std::floor(pos);
  const auto base = static_cast<int64_t>(whole);
  const double frac = pos - whole;
  if (frac < 1e-6) {
    CopyInput(base, n, out);
    return;
  }
  // Between samples: the sinc kernel's taps for this fraction, the same for every sample.
  const std::vector<float>& kernel = Kernel();
  float taps[2 * kZeroCrossings];
  for (int k = 0; k < 2 * kZeroCrossings; ++k) {
    const double u = std::fabs(static_cast<double>(k - kZeroCrossings + 1) - frac) * kTableSteps;
    const auto i = static_cast<size_t>(u);
    taps[k] = i >= kZeroCrossings * kTableSteps
                  ? 0.0f
                  : static_cast<float>(kernel[i] + (kernel[i + 1] - kernel[i]) * (u - static_cast<double>(i)));
  }
  const int64_t from = base - kZeroCrossings + 1;
  if (from >= m_inBase && from + n - 1 + 2 * kZeroCrossings <= m_inEnd) {
    // All inside the kept input: tap by tap over the whole run, which vectorises.
    Filter(taps, m_in.data() + (from - m_inBase), n, out);
    return;
  }
  for (int64_t i = 0; i < n; ++i) {
    float sum = 0.0f;
    for (int k = 0; k < 2 * kZeroCrossings; ++k) sum += taps[k] * InputAt(from + i + k);
    out[i] = sum;
  }
}

bool WsolaShifter::AddWindow() {
  const int64_t n = m_window, d = m_search;
  const int64_t ideal = static_cast<int64_t>(std::llround(m_nominal));
  double pos = static_cast<double>(ideal);
  m_natural.resize(static_cast<size_t>(n));
  float* a = m_natural.data();
  if (m_windows > 0) {
    const double natural = m_lastPos + m_hop;
    // The reference is the natural continuation from the nearest whole sample: a match
    // against it lies off by the same fraction, which is added back to the place found.
    const int64_t rounded = std::llround(natural);
    const double fraction = natural - static_cast<double>(rounded);
    if (std::max(rounded, ideal + d) + n + kZeroCrossings + 1 > m_inEnd) return false;
    // The candidates and the natural continuation of the last window, silence before 0.
    const int64_t first = ideal - d;
    const int64_t span = 2 * d + n;
    // (A few more than the search reads in full: the coarse pass's last sample may lie
    // beyond.)
    m_candidates.resize(static_cast<size_t>(span + kCoarse));
    float* c = m_candidates.data();
    CopyInput(first, span + kCoarse, c);
    ReadInput(static_cast<double>(rounded), n, a);
    // The candidates' energy at every offset from running sums of squares.
    m_energy.resize(static_cast<size_t>(span + 1));
    double* energy = m_energy.data();
    energy[0] = 0.0;
    for (int64_t i = 0; i < span; ++i) energy[i + 1] = energy[i] + double(c[i]) * c[i];
    // Normalised correlation (the continuation itself scores best whatever the level
    // around it). Coarse: every fourth offset over every fourth sample, the candidates'
    // energy kept as a running sum; then the neighbours in full, and the peak between them
    // (parabola) for periods that are not a whole number of samples. Each offset is scored
    // once.
    m_scores.assign(static_cast<size_t>(2 * d + 1), std::nan(""));
    auto score = [&](int64_t offset) {
      double& cached = m_scores[static_cast<size_t>(offset)];
      if (std::isnan(cached)) {
        const double e = std::max(energy[offset + n] - energy[offset], 0.0);
        cached = static_cast<double>(Dot(a, c + offset, n)) / std::sqrt(e + 1e-9);
      }
      return cached;
    };
    const int64_t q = n / kCoarse, offsets = 2 * d / kCoarse + 1;
    m_coarseNatural.resize(static_cast<size_t>(q));
    m_coarseCandidates.resize(static_cast<size_t>(q + offsets));
    for (int64_t i = 0; i < q; ++i) m_coarseNatural[static_cast<size_t>(i)] = a[kCoarse * i];
    for (int64_t i = 0; i < q + offsets; ++i) m_coarseCandidates[static_cast<size_t>(i)] = c[kCoarse * i];
    const float* ca = m_coarseNatural.data();
    const float* cc = m_coarseCandidates.data();
    double coarseEnergy = Dot(cc, cc, q);
    int64_t best = d;
    double bestScore = -1e300;
    for (int64_t k = 0; k < offsets; ++k) {
      const double s = Dot(ca, cc + k, q) / std::sqrt(std::max(coarseEnergy, 0.0) + 1e-9);
      if (s > bestScore) bestScore = s, best = kCoarse * k;
      coarseEnergy += double(cc[k + q]) * cc[k + q] - double(cc[k]) * cc[k];
    }
    // In full around the coarse best and around the natural continuation itself (which a
    // steady sound or a factor of 1 continues best).
    const int64_t centres[2] = {best, rounded - first};
    const int64_t reach[2] = {kCoarse - 1, 1};
    bestScore = -1e300;
    for (int e = 0; e < 2; ++e)
      for (int64_t o = std::max<int64_t>(0, centres[e] - reach[e]); o <= std::min<int64_t>(2 * d, centres[e] + reach[e]); ++o) {
        const double s = score(o);
        if (s > bestScore) bestScore = s, best = o;
      }
    double shift = 0.0;
    if (best > 0 && best < 2 * d) {
      const double before = score(best - 1), after = score(best + 1);
      const double curve = before - 2.0 * bestScore + after;
      if (curve < 0.0) shift = std::clamp(0.5 * (before - after) / curve, -0.5, 0.5);
    }
    pos = static_cast<double>(first + best) + shift + fraction;
  } else if (ideal + n + kZeroCrossings > m_inEnd) {
    return false;
  }
  // Overlap-add at the window's place in the stretched sound.
  const int64_t at = (m_windows - 1) * m_hop;
  const size_t need = static_cast<size_t>(at + n - m_sBase);
  if (m_stretched.size() < need) m_stretched.resize(need, 0.0f);
  float* s = m_stretched.data() + (at - m_sBase);
  ReadInput(pos, n, a);
  for (int64_t i = 0; i < n; ++i) s[i] += m_hann[static_cast<size_t>(i)] * a[i];
  m_sFinal = at + m_hop;
  m_lastPos = pos;
  m_nominal += m_hop / static_cast<double>(m_factor);
  ++m_windows;
  return true;
}

bool WsolaShifter::ReadOutput(float* value) {
  const double t = m_readPos;
  auto whole = static_cast<int64_t>(t);
  if (static_cast<double>(whole) > t) --whole;  // floor, for the negative places at the start too
  auto phase = static_cast<int>((t - static_cast<double>(whole)) * kPhases + 0.5);
  if (phase == kPhases) phase = 0, ++whole;
  // The taps' rows are padded in front to a whole number of eight (zeros), so the dot
  // product starts a few samples early and ends where the kernel does.
  const int64_t first = whole - m_half + 1 - m_tapPad, count = m_tapStride;
  if (first + count > m_sFinal) return false;
  // Taps for the place between the samples, one dot product; before the stretched sound's
  // kept start (its silent beginning) only the part that is there.
  const float* taps = m_phaseTaps.data() + static_cast<size_t>(phase) * static_cast<size_t>(count);
  const int64_t skip = std::max<int64_t>(0, m_sBase - first);
  *value = skip >= count ? 0.0f : Dot(taps + skip, m_stretched.data() + (first + skip - m_sBase), count - skip);
  m_readPos += m_factor;
  return true;
}

void WsolaShifter::Trim() {
  // Input still wanted: the next natural continuation and the next search.
  const int64_t keepIn =
      std::min<int64_t>(static_cast<int64_t>(m_lastPos) + m_hop, std::llround(m_nominal) - m_search) - kZeroCrossings - 1;
  if (keepIn - m_inBase > 16384) {
    const int64_t drop = std::min(keepIn, m_inEnd) - m_inBase;
    m_in.erase(m_in.begin(), m_in.begin() + drop);
    m_inBase += drop;
  }
  // The interpolator reaches at most kZeroCrossings times the largest factor back.
  const int64_t keepS = static_cast<int64_t>(std::floor(m_readPos)) - 4 * kZeroCrossings - 2;
  if (keepS - m_sBase > 16384) {
    const int64_t drop = std::min<int64_t>(keepS - m_sBase, static_cast<int64_t>(m_stretched.size()));
    m_stretched.erase(m_stretched.begin(), m_stretched.begin() + drop);
    m_sBase += drop;
  }
  if (m_pendingAt > 16384) {
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingAt));
    m_pendingAt = 0;
  }
}

void WsolaShifter::Shift(const float* in, float* out, uint32_t count) {
  m_in.insert(m_in.end(), in, in + count);
  m_inEnd += count;
  while (AddWindow()) {
  }
  // Where the taps reach before the kept stretched sound (its silent start) one by one,
  // then the rest in one run.
  float v = 0.0f;
  for (;;) {
    Interpolate(m_phaseTaps.data(), m_tapStride, m_tapPad, m_half, m_stretched.data(), m_sBase, m_sFinal,
                m_factor, &m_readPos, m_pending);
    if (!ReadOutput(&v)) break;
    m_pending.push_back(v);
  }
  for (uint32_t i = 0; i < count; ++i) out[i] = m_pendingAt < m_pending.size() ? m_pending[m_pendingAt++] : 0.0f;
  Trim();
}

}  // namespace voxdsp

#include "voxbench/dsp/PitchShiftStage.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "voxbench/dsp/Fft.h"

namespace voxdsp {

DspResult PitchShiftStage::Create(uint32_t capacity, float factor, uint32_t oversampling, uint32_t rate,
                                  PitchShiftStage** out) {
  *out = nullptr;
  if (capacity < kMinCapacity || capacity > (1u << 28) || !(factor > 0.0f) || oversampling == 0 ||
      kFrame % oversampling != 0 || rate == 0)
    return kDspFail;
  std::unique_ptr<PitchShiftStage> stage(new (std::nothrow) PitchShiftStage());
  if (!stage) return kDspNoMemory;
  auto make = [](std::unique_ptr<float[]>& array, uint32_t count) {
    array.reset(new (std::nothrow) float[count]());
    return array != nullptr;
  };
  const uint32_t k = capacity;
  if (!make(stage->m_inFifo, k) || !make(stage->m_outFifo, k) || !make(stage->m_work, 2 * k) ||
      !make(stage->m_lastPhase, k / 2) || !make(stage->m_phaseSum, k / 2) || !make(stage->m_accumulator, 2 * k) ||
      !make(stage->m_anaFrequency, k) || !make(stage->m_anaMagnitude, k) || !make(stage->m_synFrequency, k) ||
      !make(stage->m_synMagnitude, k))
    return kDspNoMemory;
  stage->m_factor = factor;
  stage->m_oversampling = oversampling;
  stage->m_rate = rate;
  *out = stage.release();
  return kDspOk;
}

DspResult PitchShiftStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  Shift(pair->Input()->Data(), pair->Output()->Data(), n);
  pair->Output()->SetValid(n);
  return kDspOk;
}

void PitchShiftStage::Shift(const float* in, float* out, uint32_t count) {
  const uint32_t latency = kFrame - kFrame / m_oversampling;
  if (m_firstCall) {
    m_firstCall = false;
    m_position = latency;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const float sample = in[i];
    m_inFifo[m_position] = sample;
    out[i] = m_outFifo[m_position - latency];
    if (++m_position >= kFrame) {
      m_position = latency;
      ProcessFrame();
    }
  }
}

void PitchShiftStage::ProcessFrame() {
  const uint32_t n = kFrame;
  const uint32_t half = n / 2;
  const uint32_t over = m_oversampling;
  const uint32_t step = n / over;
  const uint32_t latency = n - step;
  const double expected = kDspTwoPi * static_cast<double>(step) / static_cast<double>(n);
  const double binWidth = static_cast<double>(m_rate) / static_cast<double>(n);
  float* work = m_work.get();

  for (uint32_t k = 0; k < n; ++k) {
    const double window = 0.5 - 0.5 * std::cos(kDspTwoPi * static_cast<double>(k) / n);
    work[2 * k] = static_cast<float>(m_inFifo[k] * window);
    work[2 * k + 1] = 0.0f;
  }
  Fft(work, n, -1);

  for (uint32_t k = 0; k <= half; ++k) {
    const double re = work[2 * k];
    const double im = work[2 * k + 1];
    const double magnitude = 2.0 * std::sqrt(re * re + im * im);
    const double phase = std::atan2(im, re);
    double d = phase - m_lastPhase[k];
    m_lastPhase[k] = static_cast<float>(phase);
    d -= static_cast<double>(k) * expected;
    // Bring d into -pi..pi: q truncated, then an odd q moved one further from zero.
    long q = std::isfinite(d) ? static_cast<long>(d / kDspPi) : 0;
    if (q >= 0)
      q += q & 1;
    else
      q -= q & 1;
    d -= kDspPi * static_cast<double>(q);
    d = over * d / kDspTwoPi;
    m_anaMagnitude[k] = static_cast<float>(magnitude);
    m_anaFrequency[k] = static_cast<float>((static_cast<double>(k) + d) * binWidth);
  }

  std::fill_n(m_synMagnitude.get(), n, 0.0f);
  std::fill_n(m_synFrequency.get(), n, 0.0f);
  for (uint32_t k = 0; k <= half; ++k) {
    const double from = static_cast<double>(k) / m_factor;
    if (from >= half + 1.0) break;
    const auto source = static_cast<uint32_t>(from);
    if (m_anaMagnitude[source] >= m_synMagnitude[k]) {
      m_synMagnitude[k] = m_anaMagnitude[source];
      m_synFrequency[k] = m_anaFrequency[source] * m_factor;
    }
    if (k >= 1 && m_synFrequency[k] == 0.0f) {
      m_synFrequency[k] = m_synFrequency[k - 1];
      m_synMagnitude[k] = m_synMagnitude[k - 1];
    }
  }

  for (uint32_t k = 0; k <= half; ++k) {
    const double magnitude = m_synMagnitude[k];
    double d = (m_synFrequency[k] - static_cast<double>(k) * binWidth) / binWidth;
    d = kDspTwoPi * d / over + static_cast<double>(k) * expected;
    m_phaseSum[k] = static_cast<float>(m_phaseSum[k] + d);
    const double phase = m_phaseSum[k];
    work[2 * k] = static_cast<float>(magnitude * std::cos(phase));
    work[2 * k + 1] = static_cast<float>(magnitude * std::sin(phase));
  }
  std::fill(work + 2 * (half + 1), work + 2 * n, 0.0f);
  Fft(work, n, 1);

  const double scale = static_cast<double>(half) * over;
  for (uint32_t k = 0; k < n; ++k) {
    const double window = 0.5 - 0.5 * std::cos(kDspTwoPi * static_cast<double>(k) / n);
    m_accumulator[k] = static_cast<float>(m_accumulator[k] + 2.0 * window * work[2 * k] / scale);
  }
  std::copy_n(m_accumulator.get(), step, m_outFifo.get());
  std::copy_n(m_accumulator.get() + step, n, m_accumulator.get());
  std::copy_n(m_inFifo.get() + step, latency, m_inFifo.get());
}

DspResult PitchShiftStage::GetParam(uint32_t id, float* value) {
  if (id == 0) {
    *value = static_cast<float>(m_enabled);
    return kDspOk;
  }
  if (id == 1) {
    *value = m_factor;
    return kDspOk;
  }
  return kDspUnsupported;
}

DspResult PitchShiftStage::SetParam(uint32_t id, const float* value) {
  if (id == 0) {
    m_enabled = *value != 0.0f ? 1 : 0;
    return kDspOk;
  }
  if (id == 1) {
    if (!(*value > 0.0f)) return kDspFail;
    m_factor = *value;
    return kDspOk;
  }
  return kDspUnsupported;
}

}  // namespace voxdsp

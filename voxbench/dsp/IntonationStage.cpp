/*
 * Ties a pitch tracker to a pitch-shift stage. Process feeds each block to both in pieces no
 * longer than the tracker's frame and restores each piece's level. Whenever a frame completes,
 * Target and ShiftFactor turn its pitch into a new shift factor. That factor applies only to
 * samples after the frame, and unvoiced frames reset it to 1. The stage holds a reference on the
 * shift stage, taken in Create and dropped in Destroy.
 */
#include "voxbench/dsp/IntonationStage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace voxdsp {

float IntonationStage::ShiftFactor(double detected, double target) {
  if (!(detected > 0.0) || !(target > 0.0)) return 1.0f;
  // Only kShiftShare of the wanted change is applied: detected 200 and target 240 give (1.2 - 1) *
  // kShiftShare + 1, about 1.118.
  const double factor = (target / detected - 1.0) * kShiftShare + 1.0;
  return static_cast<float>(std::clamp(factor, 0.25, 4.0));
}

double IntonationStage::Target(double pitch, double reference, double strength) {
  const double deviation = pitch - reference;
  double factor;
  if (deviation < 0.0)
    factor = strength >= 0.0 ? 0.7 : 0.4;
  else
    factor = strength >= 0.0 ? 0.7 : 1.5;
  // Example: pitch 220, reference 200 and strength 0.5 give 200 + 20 * 1.35 = 227. With strength
  // -1 above the reference the scale is max(0, -0.5) = 0, which lands on the reference itself.
  return reference + deviation * std::max(0.0, 1.0 + strength * factor);
}

DspResult IntonationStage::Create(float strength, float reference, uint32_t bitsPerSample, uint32_t rate,
                                  IntonationStage** out) {
  *out = nullptr;
  std::unique_ptr<IntonationStage> stage(new (std::nothrow) IntonationStage());
  if (!stage) return kDspNoMemory;
  DspResult r = PitchTracker::Make(bitsPerSample, rate, &stage->m_tracker);
  if (DspFailed(r)) return r;
  r = PitchShiftStage::Create(PitchShiftStage::kMinCapacity, 1.0f, 4, rate, &stage->m_shift);
  if (DspFailed(r)) return r;
  stage->m_shift->AddRef();
  stage->m_strength = strength;
  stage->m_reference = reference;
  stage->m_history.reserve(kHistory);
  *out = stage.release();
  return kDspOk;
}

void IntonationStage::Destroy() { DspRelease(m_shift); }

double IntonationStage::Reference() const {
  // When no reference was given and there is no history yet, this returns the given value. Process
  // pushes the pitch before calling this, so there the mean always includes the current frame.
  if (m_reference > 0.0f || m_history.empty()) return m_reference;
  double sum = 0.0;
  for (double p : m_history) sum += p;
  return sum / static_cast<double>(m_history.size());
}

DspResult IntonationStage::Process(DspBufferPair* pair) {
  if (!m_enabled) return CopyThrough(pair);
  const uint32_t n = pair->Input()->Valid();
  if (DspFailed(CheckOutput(pair, n))) return kDspFail;
  const float* in = pair->Input()->Data();
  float* out = pair->Output()->Data();
  uint32_t at = 0;
  while (at < n) {
    uint32_t taken = 0;
    // The tracker takes at most the rest of its frame, so each piece ends either on a frame
    // boundary or at the block's end.
    const bool frameDone = m_tracker.Push(in + at, n - at, &taken);
    m_shift->Shift(in + at, out + at, taken);
    // Level correction: the shifted part keeps the input's level.
    double inEnergy = 0.0, outEnergy = 0.0;
    for (uint32_t i = at; i < at + taken; ++i) {
      inEnergy += double(in[i]) * in[i];
      outEnergy += double(out[i]) * out[i];
    }
    if (outEnergy > 0.0) {
      const auto gain = static_cast<float>(std::sqrt(inEnergy / outEnergy));
      for (uint32_t i = at; i < at + taken; ++i) out[i] *= gain;
    }
    at += taken;
    if (!frameDone) continue;
    const double pitch = m_tracker.Pitch();
    float factor = 1.0f;
    if (pitch > 0.0) {
      if (m_history.size() == kHistory) m_history.erase(m_history.begin());
      m_history.push_back(pitch);
      factor = ShiftFactor(pitch, Target(pitch, Reference(), m_strength));
    }
    m_shift->SetParam(1, &factor);
  }
  pair->Output()->SetValid(n);
  return kDspOk;
}

DspResult IntonationStage::GetParam(uint32_t id, float* value) {
  if (id != 0) return kDspUnsupported;
  *value = static_cast<float>(m_enabled);
  return kDspOk;
}

DspResult IntonationStage::SetParam(uint32_t id, const float* value) {
  if (id != 0) return kDspUnsupported;
  m_enabled = *value != 0.0f ? 1 : 0;
  return kDspOk;
}

}  // namespace voxdsp

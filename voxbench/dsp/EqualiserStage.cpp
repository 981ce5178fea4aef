/*
 * Builds a filter bank. For each band it designs equiripple FIR coefficients from an order
 * estimate and clamped design bands, then puts them with a gain stage in a two-stage chain. All
 * the chains go into a ParallelStage with a shared sum buffer, and Process forwards to it. The
 * band gains are reached through the stored GainStage pointers.
 */
#include "voxbench/dsp/EqualiserStage.h"

#include <cmath>
#include <new>

#include "voxbench/dsp/ChainStage.h"
#include "voxbench/dsp/FirStage.h"

namespace voxdsp {
namespace {

constexpr RemezSettings kDesign{16, 40, 1e-4};

// One band's FIR stage and gain stage in a chain with its scratch buffer.
DspResult MakeBandChain(const std::vector<double>& coefficients, float gain, uint32_t capacity,
                        ChainStage** chain, GainStage** gainStage) {
  // Each object is taken by a local DspRef right after it is made, so an early return frees
  // everything made so far; once set, the list's own references keep the FIR and gain stages alive
  // after these drop.
  DspStageList* rawList = nullptr;
  DspResult r = DspStageList::Create(2, &rawList);
  DspRef<DspStageList> list(rawList);
  if (DspFailed(r)) return r;
  FirStage* fir = nullptr;
  // The order is one less than the number of coefficients.
  r = FirStage::Create(static_cast<uint32_t>(coefficients.size() - 1), coefficients.data(), &fir);
  DspRef<FirStage> holdFir(fir);
  if (DspFailed(r)) return r;
  GainStage* g = nullptr;
  r = GainStage::Create(gain, &g);
  DspRef<GainStage> holdGain(g);
  if (DspFailed(r)) return r;
  list->Set(0, fir);
  list->Set(1, g);
  DspBuffer* scratch = nullptr;
  r = DspBuffer::Create(capacity, &scratch);
  DspRef<DspBuffer> holdScratch(scratch);
  if (DspFailed(r)) return r;
  r = ChainStage::Create(list.Get(), chain);
  if (DspFailed(r)) return r;
  (*chain)->AttachScratch(scratch);
  *gainStage = g;
  return kDspOk;
}

}  // namespace

uint32_t EqualiserStage::FilterOrder(const EqualiserBand& band) {
  const double delta = std::pow(10.0, -band.attenuation / 20.0);  // pass and stop ripple alike
  // For the voice bands, attenuation 40 gives delta 0.01, and -10·log10(1e-4) - 13 = 27. Dividing
  // by 14.6·0.02 = 0.292 gives 92.47, so the order is 93, made even as 94, which means 95
  // coefficients.
  const double estimate = (-10.0 * std::log10(delta * delta) - 13.0) / (14.6 * band.transition);
  auto order = static_cast<uint32_t>(std::ceil(estimate));
  if (order < 2) order = 2;
  return order + (order % 2);
}

std::vector<RemezBand> EqualiserStage::DesignBands(const EqualiserBand& band) {
  const double pass = band.gain, tw = band.transition;
  std::vector<RemezBand> bands;
  auto add = [&](double low, double high, double desired) {
    low = std::max(0.0, low);
    high = std::min(0.5, high);
    // Edges are clamped to 0..0.5 and an empty range is dropped. A bandpass of 0.1-0.2 with
    // transition 0.02 gives stop 0-0.08, pass 0.1-0.2, stop 0.22-0.5; a highpass from 0.4 gives
    // stop 0-0.38, pass 0.4-0.5.
    if (high > low) bands.push_back({low, high, desired, 1.0});
  };
  switch (band.type) {
    case EqualiserBandType::kLowpass:
      add(0.0, band.high, pass);
      add(band.high + tw, 0.5, 0.0);
      break;
    case EqualiserBandType::kHighpass:
      add(0.0, band.low - tw, 0.0);
      add(band.low, 0.5, pass);
      break;
    case EqualiserBandType::kBandpass:
      add(0.0, band.low - tw, 0.0);
      add(band.low, band.high, pass);
      add(band.high + tw, 0.5, 0.0);
      break;
    case EqualiserBandType::kBandstop:
      add(0.0, band.low - tw, pass);
      add(band.low, band.high, 0.0);
      add(band.high + tw, 0.5, pass);
      break;
  }
  return bands;
}

DspResult EqualiserStage::Create(const EqualiserBand* bands, uint32_t count, uint32_t capacity,
                                 EqualiserStage** out) {
  *out = nullptr;
  if (!bands || count == 0 || capacity == 0) return kDspFail;
  std::unique_ptr<EqualiserStage> stage(new (std::nothrow) EqualiserStage());
  if (!stage) return kDspNoMemory;
  // A design that did not converge is remembered here and reported only after the whole stage is
  // built; any other failure aborts the build.
  DspResult overall = kDspOk;
  // Vector growth inside the block can throw bad_alloc, which becomes kDspNoMemory; the unique_ptr
  // deletes the unfinished stage on every early return.
  try {
    DspStageList* rawList = nullptr;
    DspResult r = DspStageList::Create(count, &rawList);
    DspRef<DspStageList> list(rawList);
    if (DspFailed(r)) return r;
    for (uint32_t b = 0; b < count; ++b) {
      // The negated comparisons reject NaN as well as values that are zero or below.
      if (!(bands[b].transition > 0.0) || !(bands[b].attenuation > 0.0)) return kDspFail;
      std::vector<double> coefficients;
      r = DesignEquiripple(FilterOrder(bands[b]) + 1, DesignBands(bands[b]), kDesign, &coefficients);
      if (r == kDspNotConverged)
        overall = kDspNotConverged;
      else if (DspFailed(r))
        return r;
      ChainStage* chain = nullptr;
      GainStage* gain = nullptr;
      r = MakeBandChain(coefficients, 1.0f, capacity, &chain, &gain);
      DspRef<ChainStage> holdChain(chain);
      if (DspFailed(r)) return r;
      list->Set(b, chain);
      // The gain pointers are stored without references of their own; they stay valid while the
      // band chains hold them.
      stage->m_gains.push_back(gain);
      stage->m_coefficients.push_back(std::move(coefficients));
    }
    DspBuffer* sum = nullptr;
    r = DspBuffer::Create(capacity, &sum);
    DspRef<DspBuffer> holdSum(sum);
    if (DspFailed(r)) return r;
    r = ParallelStage::Create(list.Get(), sum, &stage->m_bands);
    if (DspFailed(r)) return r;
    // The local DspRefs drop at the end of the try block, so this reference is what keeps the
    // parallel stage alive until Destroy.
    stage->m_bands->AddRef();
  } catch (const std::bad_alloc&) {
    return kDspNoMemory;
  }
  *out = stage.release();
  return overall;
}

void EqualiserStage::Destroy() { DspRelease(m_bands); }

DspResult EqualiserStage::Process(DspBufferPair* pair) { return m_bands->Process(pair); }

DspResult EqualiserStage::GetParam(uint32_t id, float* value) {
  if (id == 1) {
    *value = static_cast<float>(m_gains.size());
    return kDspOk;
  }
  // Ids from 100 to 100 + band count - 1 map to band gains; with five bands that is 100..104, and
  // 105 is unsupported. Each id forwards to the gain stage's parameter 1.
  if (id >= 100 && id - 100 < m_gains.size()) return m_gains[id - 100]->GetParam(1, value);
  return kDspUnsupported;
}

DspResult EqualiserStage::SetParam(uint32_t id, const float* value) {
  if (id >= 100 && id - 100 < m_gains.size()) return m_gains[id - 100]->SetParam(1, value);
  return kDspUnsupported;
}

}  // namespace voxdsp

#include "voxbench/dsp/RemezDesign.h"

#include <algorithm>
#include <cmath>

namespace voxdsp {
namespace {

// The dense frequency grid with the wanted response and weight at every point.
struct Grid {
  std::vector<double> frequency, desired, weight;
};

Grid MakeGrid(const std::vector<RemezBand>& bands, uint32_t cosines, uint32_t density) {
  Grid grid;
  const double step = 0.5 / (static_cast<double>(density) * cosines);
  for (const RemezBand& band : bands) {
    for (double f = band.low; f < band.high; f += step) {
      grid.frequency.push_back(f);
      grid.desired.push_back(band.desired);
      grid.weight.push_back(band.weight);
    }
    grid.frequency.push_back(band.high);
    grid.desired.push_back(band.desired);
    grid.weight.push_back(band.weight);
  }
  return grid;
}

// The cosine polynomial through the extremal points, by barycentric interpolation.
struct Interpolation {
  std::vector<double> x, weight, value;

  double At(double f) const {
    const double xc = std::cos(kDspTwoPi * f);
    double numerator = 0.0, denominator = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
      const double d = xc - x[i];
      if (std::fabs(d) < 1e-14) return value[i];
      const double c = weight[i] / d;
      numerator += c * value[i];
      denominator += c;
    }
    return numerator / denominator;
  }
};

Interpolation Fit(const Grid& grid, const std::vector<size_t>& extremals) {
  Interpolation p;
  const size_t n = extremals.size();
  p.x.resize(n);
  p.weight.resize(n);
  p.value.resize(n);
  for (size_t i = 0; i < n; ++i) p.x[i] = std::cos(kDspTwoPi * grid.frequency[extremals[i]]);
  for (size_t i = 0; i < n; ++i) {
    double product = 1.0;
    for (size_t j = 0; j < n; ++j)
      if (j != i) product *= 2.0 * (p.x[i] - p.x[j]);  // the factor 2 keeps the product in range
    p.weight[i] = 1.0 / (product == 0.0 ? 1e-300 : product);
  }
  double numerator = 0.0, denominator = 0.0, sign = 1.0;
  for (size_t i = 0; i < n; ++i) {
    numerator += p.weight[i] * grid.desired[extremals[i]];
    denominator += sign * p.weight[i] / grid.weight[extremals[i]];
    sign = -sign;
  }
  const double delta = numerator / denominator;
  sign = 1.0;
  for (size_t i = 0; i < n; ++i) {
    p.value[i] = grid.desired[extremals[i]] - sign * delta / grid.weight[extremals[i]];
    sign = -sign;
  }
  return p;
}

// Local extrema of the error, one per run of equal sign (the largest), cut down to `wanted`.
std::vector<size_t> FindExtremals(const std::vector<double>& error, size_t wanted) {
  const size_t n = error.size();
  std::vector<size_t> found;
  for (size_t i = 0; i < n; ++i) {
    const double e = error[i];
    // Past either end of the grid the error counts as of opposite sign, so an end is an extremum
    // whenever it leads away from its neighbour.
    const double before = i > 0 ? error[i - 1] : -e;
    const double after = i + 1 < n ? error[i + 1] : -e;
    const bool peak = e > 0.0 && e >= before && e > after;
    const bool trough = e < 0.0 && e <= before && e < after;
    if (peak || trough) found.push_back(i);
  }
  std::vector<size_t> alternating;
  for (size_t index : found) {
    if (!alternating.empty() && (error[alternating.back()] > 0.0) == (error[index] > 0.0)) {
      if (std::fabs(error[index]) > std::fabs(error[alternating.back()])) alternating.back() = index;
      continue;
    }
    alternating.push_back(index);
  }
  // Too many: with one extra the smaller end goes; else the smallest goes, and when it was inside,
  // its neighbours (now of one sign) merge into the larger.
  while (alternating.size() > wanted) {
    auto magnitude = [&](size_t i) { return std::fabs(error[alternating[i]]); };
    const size_t last = alternating.size() - 1;
    if (alternating.size() == wanted + 1) {
      alternating.erase(alternating.begin() + (magnitude(0) < magnitude(last) ? 0 : last));
      continue;
    }
    size_t smallest = 0;
    for (size_t i = 1; i <= last; ++i)
      if (magnitude(i) < magnitude(smallest)) smallest = i;
    if (smallest == 0 || smallest == last) {
      alternating.erase(alternating.begin() + smallest);
      continue;
    }
    const size_t keep = magnitude(smallest - 1) >= magnitude(smallest + 1) ? smallest - 1 : smallest + 1;
    const size_t kept = alternating[keep];
    alternating.erase(alternating.begin() + smallest - 1, alternating.begin() + smallest + 2);
    alternating.insert(alternating.begin() + smallest - 1, kept);
  }
  return alternating;
}

}  // namespace

DspResult DesignEquiripple(uint32_t taps, const std::vector<RemezBand>& bands, const RemezSettings& settings,
                           std::vector<double>* coefficients, uint32_t* iterations) {
  if (taps < 3 || taps % 2 == 0 || taps > 4097 || bands.empty() || settings.gridDensity == 0) return kDspFail;
  for (size_t b = 0; b < bands.size(); ++b) {
    const RemezBand& band = bands[b];
    if (!(band.low >= 0.0 && band.high <= 0.5 && band.low <= band.high && band.weight > 0.0)) return kDspFail;
    if (b > 0 && band.low <= bands[b - 1].high) return kDspFail;
  }
  const uint32_t cosines = (taps - 1) / 2 + 1;
  const Grid grid = MakeGrid(bands, cosines, settings.gridDensity);
  const size_t points = grid.frequency.size();
  if (points < cosines + 1) return kDspFail;

  std::vector<size_t> extremals(cosines + 1);
  for (size_t i = 0; i <= cosines; ++i) extremals[i] = i * (points - 1) / cosines;

  Interpolation response;
  std::vector<double> error(points);
  bool converged = false;
  uint32_t done = 0;
  while (done < settings.maxIterations) {
    ++done;
    response = Fit(grid, extremals);
    for (size_t k = 0; k < points; ++k)
      error[k] = grid.weight[k] * (grid.desired[k] - response.At(grid.frequency[k]));
    std::vector<size_t> next = FindExtremals(error, cosines + 1);
    if (next.size() < cosines + 1) break;  // the error lost its alternation: keep this filter
    extremals = next;
    double largest = 0.0, smallest = HUGE_VAL;
    for (size_t index : extremals) {
      largest = std::max(largest, std::fabs(error[index]));
      smallest = std::min(smallest, std::fabs(error[index]));
    }
    if (largest > 0.0 && (largest - smallest) / largest < settings.tolerance) {
      converged = true;
      break;
    }
  }
  if (iterations) *iterations = done;

  // Taps from the response at taps equally spaced frequencies (the filter is symmetric).
  const uint32_t middle = (taps - 1) / 2;
  std::vector<double> sampled(middle + 1);
  for (uint32_t k = 0; k <= middle; ++k) sampled[k] = response.At(static_cast<double>(k) / taps);
  coefficients->assign(taps, 0.0);
  for (uint32_t n = 0; n < taps; ++n) {
    double sum = sampled[0];
    for (uint32_t k = 1; k <= middle; ++k)
      sum += 2.0 * sampled[k] * std::cos(kDspTwoPi * k * (static_cast<double>(n) - middle) / taps);
    (*coefficients)[n] = sum / taps;
  }
  return converged ? kDspOk : kDspNotConverged;
}

}  // namespace voxdsp

/*
 * Time-scales a block: each piece is taken at the offset whose start best matches the current
 * crossfade reference, and is joined to the output with a linear crossfade. The input moves by the
 * scaled piece less the crossfade, and the output moves by the piece less offset and crossfade.
 * The final crossfade samples carry over to the next call through overlap.
 */
#include "voxbench/dsp/Splicer.h"

#include <algorithm>

#include "voxbench/dsp/BestOffset.h"

namespace voxdsp {

uint32_t SpliceAtBestOffsets(const float* work, uint32_t count, const SpliceShape& shape, float* overlap,
                             float* out, uint32_t outCapacity, uint32_t* pieces) {
  const int64_t m = count;
  const int64_t s = shape.piece;
  const int64_t x = shape.crossfade;
  const int64_t range = shape.searchRange;
  int64_t a = 0, b = 0;
  auto u = static_cast<int64_t>(static_cast<double>(s) * shape.factor);
  uint32_t spliced = 0;
  if (pieces) *pieces = 0;
  if (m == 0 || x == 0) return 0;

  for (;;) {
    int64_t length = s;
    bool last = false;
    if (a + s > m) {
      length = m - a;
      u = static_cast<int64_t>(static_cast<double>(length) * shape.factor);
      last = true;
    }
    // The first piece crossfades from the previous call's tail; later pieces crossfade from the
    // output just written.
    const float* ref = b == 0 ? overlap : out + b;
    const int64_t from = shape.centredSearch ? std::max<int64_t>(0, a - range / 2) : a;
    const int64_t o = from - a + BestOffset(ref, static_cast<uint32_t>(x), work + from,
                                            static_cast<uint32_t>(m - from), static_cast<uint32_t>(range));
    if (length <= o) break;
    length -= o;
    // A piece shorter than the crossfade must not take the output back before its start, and
    // none may run past the output's end.
    if (b + length < x || b + std::max(length, x) > outCapacity) break;
    for (int64_t t = 0; t < x; ++t) {
      const float w = static_cast<float>(t) / static_cast<float>(x);
      const float from = work[std::min(a + o + t, m - 1)];
      out[b + t] = (1.0f - w) * ref[t] + w * from;
    }
    for (int64_t t = x; t < length; ++t) out[b + t] = work[a + o + t];
    ++spliced;
    // Example: piece 1100, factor 1.5, crossfade 132 give u = 1650, so a moves 1518 while b moves
    // at most 968.
    a += u - x;
    b += length - x;
    if (a >= m || (a + s > m && m - a < range) || last || u <= x) break;
  }
  if (spliced > 0) std::copy_n(out + b, x, overlap);
  if (pieces) *pieces = spliced;
  return static_cast<uint32_t>(b);
}

}  // namespace voxdsp

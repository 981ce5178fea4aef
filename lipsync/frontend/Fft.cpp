/*
 * Computes an unscaled real FFT of power-of-two length by reading the n reals as n/2 complex
 * points, transforming those with an iterative radix-2 complex FFT, then splitting the result into
 * the packed real spectrum. Bit-reversal swap lists (one per exponent) and cos/sin twiddle tables
 * live in one process-wide Workspaces object that every call shares. Each is built on first need
 * and reused, and a table built for a larger size serves smaller ones through a stride. Srfft
 * reports a bad size or a failed allocation through Sfatal, SfftRelease empties all tables, and
 * SfftCachedTables counts the swap lists present.
 */
#include "lipsync/frontend/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "lipsync/frontend/Dsp.h"
#include "lipsync/util/Fatal.h"

namespace lipsync {
namespace {

// Process-wide workspaces: swap pairs per exponent, and the complex and real-split
// twiddles of the largest size asked for so far (smaller sizes take every k-th entry).
struct Workspaces {
    // One slot per exponent 0..31, so Slog2's result indexes it directly; an empty slot means that
    // list has not been built yet.
    std::vector<std::vector<uint32_t>> swaps = std::vector<std::vector<uint32_t>>(32);
    std::vector<float> complexTwiddles;  // cos, sin pairs for size complexSize
    int32_t complexSize = 0;
    std::vector<float> realTwiddles;  // cos, sin pairs for size realSize
    int32_t realSize = 0;
};
// A function-local static, built on first use and shared by every caller in the process.
Workspaces& workspaces() {
    static Workspaces w;
    return w;
}

// Points per cache block; the blocked passes need m to be a multiple of this whenever m exceeds
// it, which holds because m is a power of two.
constexpr int32_t kBlock = 512;

// Lists the index pairs (i, r), where r is the bit-reversal of i and r > i, so each swap happens
// once; for bits = 3 it lists 1 <-> 4 and 3 <-> 6, while 0, 2, 5 and 7 map to themselves.
const std::vector<uint32_t>& swapPairs(int32_t bits) {
    std::vector<uint32_t>& pairs = workspaces().swaps[static_cast<size_t>(bits)];
    if (pairs.empty() && bits > 0) {
        uint32_t n = 1u << bits;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t r = 0;
            for (int32_t b = 0; b < bits; ++b)
                if (i & (1u << b)) r |= 1u << (bits - 1 - b);
            if (r > i) {
                pairs.push_back(i);
                pairs.push_back(r);
            }
        }
        // For bits = 1 no pair exists; the dummy (0, 0) keeps the slot non-empty so it is not
        // rebuilt on every call, and complexFft skips it.
        if (pairs.empty()) pairs.push_back(0), pairs.push_back(0);  // marks the size as made
    }
    return pairs;
}

// Fills n floats as n/2 (cos, sin) pairs of exp(-2 pi i k / n); a table already at least n long is
// kept, because callers read it with stride size / n.
void makeTwiddles(std::vector<float>& table, int32_t& size, int32_t n) {
    if (n <= size) return;
    table.resize(static_cast<size_t>(n));
    for (int32_t k = 0; k < n / 2; ++k) {
        double a = -2.0 * M_PI * k / n;
        table[static_cast<size_t>(2 * k)] = static_cast<float>(std::cos(a));
        table[static_cast<size_t>(2 * k + 1)] = static_cast<float>(std::sin(a));
    }
    size = n;
}

// The butterflies of one pass (span = half the butterfly width) over points [begin, end).
void pass(float* d, int32_t begin, int32_t end, int32_t span, int32_t stride, const float* tw) {
    for (int32_t start = begin; start < end; start += 2 * span) {
        for (int32_t j = 0; j < span; ++j) {
            // The stride maps root j of a width-2*span butterfly into the shared table: with
            // complexSize 256 and span 1 the stride is 128 and only j = 0 is read; with span 128
            // the stride is 1.
            float wr = tw[2 * j * stride], wi = tw[2 * j * stride + 1];
            float* a = d + 2 * (start + j);
            float* b = d + 2 * (start + j + span);
            float tr = wr * b[0] - wi * b[1];
            float ti = wr * b[1] + wi * b[0];
            b[0] = a[0] - tr;
            b[1] = a[1] - ti;
            a[0] += tr;
            a[1] += ti;
        }
    }
}

// Complex FFT of m points on interleaved pairs: 0, -1 (bad size) or -2 (no store).
int32_t complexFft(float* d, int32_t m) {
    int32_t bits = Slog2(m);
    if (bits < 0) return -1;
    try {
        const std::vector<uint32_t>& pairs = swapPairs(bits);
        // Puts the points in bit-reversed order in place, which the in-order butterflies below
        // require.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            uint32_t a = pairs[i], b = pairs[i + 1];
            if (a == b) continue;
            std::swap(d[2 * a], d[2 * b]);
            std::swap(d[2 * a + 1], d[2 * b + 1]);
        }
        Workspaces& w = workspaces();
        makeTwiddles(w.complexTwiddles, w.complexSize, m);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    Workspaces& w = workspaces();
    const float* tw = w.complexTwiddles.data();
    int32_t span = 1;
    // Early passes block by block so that they stay in the cache.
    if (m > kBlock) {
        // For m = 2048, each 512-point block runs spans 1 to 256 on its own, and then spans 512
        // and 1024 run over the whole array.
        for (int32_t begin = 0; begin < m; begin += kBlock)
            for (int32_t s = 1; s < kBlock; s *= 2) pass(d, begin, begin + kBlock, s, w.complexSize / (2 * s), tw);
        span = kBlock;
    }
    for (; span < m; span *= 2) pass(d, 0, m, span, w.complexSize / (2 * span), tw);
    return 0;
}

}  // namespace

void Srfft(const float* input, float* output, int32_t n) {
    int32_t code = 0;
    // n = 1 passes this check (Slog2 gives 0) and then matches neither branch below, so the copied
    // sample is left unchanged.
    if (n <= 0 || Slog2(n) < 0) code = -1;
    if (code == 0 && input != output) std::memmove(output, input, sizeof(float) * static_cast<size_t>(n));
    // Two points: X[0] = a + b and X[1] = a - b, which is already the packed order.
    if (code == 0 && n == 2) {
        float a = output[0], b = output[1];
        output[0] = a + b;
        output[1] = a - b;
    } else if (code == 0 && n >= 4) {
        // The n reals are read as m complex points z[k] = x[2k] + i x[2k+1].
        int32_t m = n / 2;
        code = complexFft(output, m);
        if (code == 0) {
            try {
                Workspaces& w = workspaces();
                makeTwiddles(w.realTwiddles, w.realSize, n);
            } catch (const std::bad_alloc&) {
                code = -2;
            }
        }
        if (code == 0) {
            Workspaces& w = workspaces();
            // The real table may be longer than n from an earlier call; the stride picks exp(-2 pi
            // i k / n) out of it.
            int32_t stride = w.realSize / n;
            const float* tw = w.realTwiddles.data();
            float* z = output;
            // Z[0] alone gives X[0] = re + im and X[n/2] = re - im, with no twiddle; they are
            // stored in slots 0 and 1 after the loop.
            float z0r = z[0], z0i = z[1];
            // Each step handles k and m - k together, so k stops at m/2; there j equals k and only
            // one slot is written.
            for (int32_t k = 1; k <= m / 2; ++k) {
                int32_t j = m - k;
                float ar = z[2 * k], ai = z[2 * k + 1];
                float br = z[2 * j], bi = z[2 * j + 1];
                // E = (Z[k] + conj Z[j]) / 2, O = (Z[k] - conj Z[j]) / 2i
                float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
                float orr = 0.5f * (ai + bi), oi = -0.5f * (ar - br);
                float wr = tw[2 * k * stride], wi = tw[2 * k * stride + 1];
                float tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
                float xkr = er + tr, xki = ei + ti;
                // X[j] = conj(E) + w^j O' where the pair's roles swap: X[m-k] = conj(E - w^k O)
                float xjr = er - tr, xji = -(ei - ti);
                z[2 * k] = xkr;
                z[2 * k + 1] = xki;
                if (j != k) {
                    z[2 * j] = xjr;
                    z[2 * j + 1] = xji;
                }
            }
            z[0] = z0r + z0i;
            z[1] = z0r - z0i;
        }
    }
    // Failures from either stage are carried in code and reported here, with one message for each
    // code.
    if (code == -1) Sfatal("%s: bad size for an fft; non-positive, or not a power of two\n", "Srfft");
    if (code == -2) Sfatal("%s: insufficient store for workspaces\n", "Srfft");
    if (code != 0) Sfatal("%s: unknown error\n", "Srfft");
}

void SfftRelease() {
    Workspaces& w = workspaces();
    // Swapping with an empty vector releases the capacity as well as the contents; zeroing the
    // sizes makes makeTwiddles rebuild on next use.
    for (auto& p : w.swaps) std::vector<uint32_t>().swap(p);
    std::vector<float>().swap(w.complexTwiddles);
    std::vector<float>().swap(w.realTwiddles);
    w.complexSize = w.realSize = 0;
}

// Counts the non-empty swap slots, including the (0, 0) marker slot made for m = 2.
int32_t SfftCachedTables() {
    int32_t count = 0;
    for (auto& p : workspaces().swaps) count += p.empty() ? 0 : 1;
    return count;
}

}  // namespace lipsync

/*
 * Each call advances a 64-bit state, mixes it with the salt and reduces it into lo to hi
 * inclusive.
 */
#include "kernel/player/PlayerRandom.h"

#include <chrono>

namespace kernel {

PlayerRandom::PlayerRandom() {
    Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

int PlayerRandom::Random(int lo, int hi, int salt) {
    // An empty or reversed range returns lo and leaves the state unadvanced.
    if (hi <= lo) return lo;
    // splitmix64 over the state and the salt
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_ ^ (uint64_t(uint32_t(salt)) << 32);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Computed in 64 bits, so lo = INT_MIN, hi = INT_MAX gives a span of 2^32 without overflow.
    const uint64_t span = uint64_t(int64_t(hi) - lo) + 1;
    return static_cast<int>(int64_t(lo) + int64_t(z % span));
}

}  // namespace kernel

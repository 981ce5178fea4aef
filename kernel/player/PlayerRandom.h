#pragma once
// The player's random choices (blinks, idle motion): a seedable generator, so that a run
// can be repeated exactly.
#include <cstdint>

namespace kernel {

class PlayerRandom {
public:
    PlayerRandom();                       // seeded from the clock
    explicit PlayerRandom(uint64_t seed) { Seed(seed); }
    void Seed(uint64_t seed) { state_ = seed ? seed : 0x9E3779B97F4A7C15ull; }
    // lo + a value in 0 .. hi - lo; the salt varies the draw as the original tick salt did.
    int Random(int lo, int hi, int salt);

private:
    uint64_t state_ = 1;
};

}  // namespace kernel

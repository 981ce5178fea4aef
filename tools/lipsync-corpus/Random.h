#pragma once
#include <cstdint>
#include <cmath>
#include <random>
#include <vector>

namespace corpus {

// A seeded generator whose draws are the same on every platform (the standard
// distributions are not).
class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    uint64_t Bits() { return engine_(); }
    double Uniform() { return (engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    size_t Index(size_t n) { return n ? size_t(Uniform() * n) % n : 0; }
    bool Chance(double p) { return Uniform() < p; }
    double Gaussian() {  // Box-Muller
        const double u = 1.0 - Uniform(), v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
    // An index drawn with the given weights.
    size_t Weighted(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double x = Uniform() * total;
        for (size_t i = 0; i < weights.size(); ++i) {
            if (x < weights[i]) return i;
            x -= weights[i];
        }
        return weights.empty() ? 0 : weights.size() - 1;
    }

private:
    std::mt19937_64 engine_;
};

// A seed for one item from the corpus seed and the item's number (SplitMix64 steps).
inline uint64_t ItemSeed(uint64_t seed, uint64_t index) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace corpus

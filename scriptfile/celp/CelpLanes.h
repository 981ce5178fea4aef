#pragma once
// Four floats worked on at once (plain C++ on targets without vector registers). Each lane
// does the same operations in the same order as scalar code would, so results do not
// depend on whether the compiler uses vector registers.
#include <cstring>

namespace celp {

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes Load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

inline float Sum(Lanes v) { return (v[0] + v[1]) + (v[2] + v[3]); }

}  // namespace celp

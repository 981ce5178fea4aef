#pragma once
#include <cstdint>

// One animated level: the current value eases toward the target by a growing step.
struct MorphLevel {
    int32_t current;
    int32_t target;
    int32_t step;
    int32_t initialStep;
    int32_t direction;  // the pending difference when set, then -1 or +1 while easing, 0 at rest
    float acceleration;
};

// A region: listed vertices of the face that follow one target mesh.
struct MorphRegion {
    int32_t mesh;
    int8_t count;
    const int8_t* vertices;  // the caller's list; it must stay valid
};

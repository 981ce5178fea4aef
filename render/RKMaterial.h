#pragma once

// Surface colours of a shape or of a context: ambient, diffuse and specular r, g, b, a and
// the specular power.
struct RKMaterial {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float power;
};

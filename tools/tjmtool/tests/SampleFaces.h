#pragma once
// The sample photos of data/faces with the landmarks a person gives for them (photo pixels):
// the eyes' centres, left then right, and the mouth's centre.
#include <algorithm>
#include <string>

#include "tools/tjmtool/ModelMaker.h"

namespace tjm::testing {

struct SampleFace {
    const char* photo;  // relative to the source folder
    double eyes[4], mouth[2];
};

// a real photo: a smile with the upper teeth showing
constexpr SampleFace kAstronaut{"data/faces/astronaut.png", {99, 103.5, 158, 106.5}, {127, 160}};
// painted faces: closed lips behind glasses, a beard, teeth between parted lips, a long face
constexpr SampleFace kGlasses{"data/faces/synthetic-face-glasses.png", {101.8, 115.4, 156.8, 118.2}, {126.1, 180.9}};
constexpr SampleFace kBeard{"data/faces/synthetic-face-beard.png", {98.5, 115.0, 156.2, 116.7}, {125.4, 180.4}};
constexpr SampleFace kTeeth{"data/faces/synthetic-face-teeth.png", {99.8, 116.3, 159.0, 114.0}, {132.0, 178.3}};
constexpr SampleFace kLong{"data/faces/synthetic-face-long.png", {103.6, 122.0, 152.4, 122.0}, {128.0, 186.4}};

// What `tjmtool make` is given for a sample: its photo (found through `source`) and landmarks.
inline MakeOptions OptionsFor(const SampleFace& face, const std::string& photoPath) {
    MakeOptions options;
    options.photo = photoPath;
    std::copy(face.eyes, face.eyes + 4, options.eyes);
    std::copy(face.mouth, face.mouth + 2, options.mouth);
    return options;
}

}  // namespace tjm::testing

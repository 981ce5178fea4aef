#pragma once
// The eyeball texture of a face placed on a photo, built from the photo's own eyes: the iris
// (its colours and pattern, the pupil and the highlights) copied from around each eye
// landmark, the parts a lid hides filled from the visible ones, and the white of the eye
// in the colour of the photo's eye whites. Both eye meshes share the texture.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/facerender/PhotoSampler.h"

class CShow;

namespace facerig {

struct EyeTexture {
    int side = 0;                  // the texture is side x side texels (a power of two)
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top-down as the eye meshes map them
    // What was found in the photo: the mean colour of the iris (the pupil left out) and of
    // the eye whites (0xRRGGBB), and the iris radius in photo pixels.
    uint32_t iris = 0, sclera = 0;
    double irisRadius = 0;
    // Where the iris sits in the texture: its centre and its half axes, in texels.
    Point irisAt{0, 0}, irisHalf{0, 0};
    bool irisFound = false;  // false: no iris edge stood out; the landmarks and a usual size were taken
};

struct Iris {
    Point centre;
    double radius = 0, contrast = 0;  // contrast: how much brighter the sides than the disc
};
// The iris as the dark disc with the brightest sides around it: the centre searched near the
// landmark, the radius over the sizes an iris has against the eye distance. Only the sides
// of the ring count, where the white shows; lids and lashes lie above and below.
Iris FindIris(const PhotoSampler& photo, Point landmark, double eyeDistance, Point axis, Point normal);

// `show` holds the face placed on the photo ("normal", "leye" and "reye" in position, as
// PlaceFace leaves them); `eyes` are the two eye landmarks in photo pixels. false with a
// reason when the meshes are not in place or the photo is empty.
bool BuildEyeTexture(CShow& show, const PhotoPixels& photo, const Point eyes[2], EyeTexture& out, std::string* error);

}  // namespace facerig

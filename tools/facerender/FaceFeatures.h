#pragma once
// The eye openings and lip lines of a photo, found by image analysis around the three
// landmarks the user gives, and the built-in face's eye and mouth contours placed on them,
// so that at rest the model's openings are where the photo has them.
#include <array>
#include <vector>

#include "tools/facerender/FaceRig.h"
#include "tools/facerender/PhotoSampler.h"

class CShow;

namespace facerig {

// One eye's opening in photo pixels: the corners (the one on the left of the picture first)
// and the lid lines at a quarter, half and three quarters of the way between them.
struct EyeOpening {
    std::array<Point, 2> corners{};
    std::array<Point, 3> upper{}, lower{};
    bool found = false;  // false: nothing stood out; the placed face's own opening
};

// The mouth in photo pixels: its corners (left of the picture first) and the inner edges of
// the lips at sixths of the way between them; for a closed mouth both are the line between
// the lips.
struct LipLines {
    std::array<Point, 2> corners{};
    std::array<Point, 5> upper{}, lower{};
    bool teeth = false;  // teeth show between the lips
    bool found = false;  // false: nothing stood out; taken as closed on the placed face's mouth line
};

// The lower edge of the chin in photo pixels, on the line down the face through the mouth:
// where the face meets what lies under it (the shadow of the neck, a collar, the background).
struct ChinEdge {
    Point at{};
    bool found = false;  // false: nothing stood out; the face keeps the placed face's chin
};

struct FaceFeatures {
    std::array<EyeOpening, 2> eyes{};  // the eye on the left of the picture first
    LipLines mouth;
    ChinEdge chin;
};

// The same features on a copy of the photo scaled by sx across and sy down (pixels of the
// copy per pixel of the photo).
FaceFeatures ScaledFeatures(const FaceFeatures& features, double sx, double sy);

// The openings of the face as it is placed on a photo of the given size, and of the face's
// vertices at the given photo pixels.
FaceFeatures MeshFeatures(CShow& show, int width, int height);
FaceFeatures FeaturesOfVertices(const std::vector<Point>& faceVertices);

// The openings of the photo around the landmarks (photo pixels); `placed` (MeshFeatures of
// the face placed on the landmarks) sets the sizes looked for and stands in for what is not
// found. The lips and the chin are looked for alike at every photo size (a large photo scaled
// down for them). Deterministic: the same photo and landmarks give the same features.
FaceFeatures FindFaceFeatures(const PhotoPixels& photo, const Landmarks& landmarks, const FaceFeatures& placed);

// The chin's edge below the mouth landmark: the first marked change of colour down the
// middle of the face between half an eye distance and 1.4 eye distances under the mouth
// (a shadow line under the chin comes before the collar). Deterministic.
ChinEdge FindChin(const PhotoPixels& photo, const Landmarks& landmarks);

// The colour of the lips around the mouth landmark (black when the landmarks are unusable).
Colour FindLipColour(const PhotoPixels& photo, const Landmarks& landmarks);

// Moves the face's eye and mouth contour vertices onto the features' corners and points (the
// mouth's onto the line where it opens: the lower lip's edge when teeth show, else the
// middle of the lips) and the vertices around them along smoothly; the eyeballs and the
// rest of the face stay.
void FitOpenings(CShow& show, const FaceFeatures& features, int width, int height);

}  // namespace facerig

#pragma once
// Making a model from a photo: the built-in face placed on the photo by three landmarks and
// the chin's edge (sized and turned by the eyes, stretched down to the mouth and the chin,
// then its eye and mouth openings fitted to the photo's), the photo as the face texture, an
// eyeball texture built from the photo's own eyes (or a given picture), the given mouth
// picture or else the built-in inner mouth in the hue of the photo's lips. Used by
// `tjmtool make`, the fitting editor and the tests.
#include <optional>
#include <string>

#include "kernel/model/TjmModel.h"
#include "tools/facerender/FaceFeatures.h"

namespace tjm {

// Largest side of the photo that a model keeps as its face texture. A larger photo is scaled
// down to it in its own proportions (a JPEG decoded at a reduced size on the way), its width
// to the nearest multiple of 4 pixels (as the model's BMP takes it), and the face is fitted
// to that copy; landmarks and features stay in the photo's own pixels.
inline constexpr int kKeptPhotoSide = 1024;

struct MakeOptions {
    std::string photo;        // any picture the image library reads
    double eyes[4] = {};      // photo pixels: the eye on the left of the picture, then the other
    double mouth[2] = {};     // photo pixels
    std::string eyeTexture;   // 8- or 24-bit BMP; empty: built from the photo's eyes
    std::string mouthTexture; // any picture; stored as JPEG; empty: the built-in inner mouth
    // 1: the lips (and lids) are drawn along smoothed curves through their contours; 0: the
    // plain contour polygons
    int mouthVariant = 1;
    // The eye openings and lip lines (photo pixels); none: found in the photo.
    std::optional<facerig::FaceFeatures> features;
};

// true with the model filled; false with a message in *error.
// The features actually used go to *used when asked for.
bool MakeModel(const MakeOptions& options, TjmModel& model, std::string* error, facerig::FaceFeatures* used = nullptr);

// The features the photo shows around the landmarks, as MakeModel would find them.
bool FindFeatures(const MakeOptions& options, facerig::FaceFeatures& features, std::string* error);

}  // namespace tjm

#pragma once
// Placing the built-in face on a photo and posing it: the shared part of facerender, the
// sample-photo painter, the tests and the benchmarks.
#include <cstdint>
#include <string>
#include <vector>

class CShow;

namespace facerig {

struct Point {
    double x, y;
};

// Image pixel <-> scene plane (z = 0) for a picture that fills the face scene's view.
Point SceneFromPixel(Point pixel, int width, int height);
Point PixelFromScene(Point scene, int width, int height);

// p' = (a x - b y + tx, b x + a y + ty): scale s and roll r give a = s cos r, b = s sin r.
struct Similarity {
    double a = 1, b = 0, tx = 0, ty = 0;
    Point Apply(Point p) const { return {a * p.x - b * p.y + tx, b * p.x + a * p.y + ty}; }
};
// Least-squares similarity from `from` to `to` (at least two distinct points).
Similarity FitSimilarity(const std::vector<Point>& from, const std::vector<Point>& to);

// Landmarks of the current face in scene units: the eye on the left of the picture, the
// other eye, the mouth centre.
struct Landmarks {
    Point leftEye, rightEye, mouth;
};
Landmarks FaceLandmarks(CShow& show);

// The three landmarks in photo pixels checked against a photo of the given size: each one
// inside it, the eyes apart, the mouth off the line through the eyes. false with the
// reason, naming the landmark.
bool CheckLandmarks(const Landmarks& pixels, int width, int height, std::string* error);

// Moves "normal", "leye", "reye" and "inmouth" by the transform (scene units), with
// separate x and y stretch before it (1 for a similarity).
void PlaceFace(CShow& show, const Similarity& t, double stretchX = 1, double stretchY = 1);

struct ChinEdge;
// Places the face on the landmarks (photo pixels) of a photo of the given size: scaled and
// turned by the eyes, then stretched down the face below the eyes so that its mouth lands
// on the mouth landmark, and below the mouth so that its chin lands just inside the chin's
// edge when one is known. Above the eyes it keeps its shape, so a face long below the eyes
// does not grow the forehead into the hair; a chin fitted to its edge keeps the moving jaw
// off the neck.
void PlaceOnLandmarks(CShow& show, const Landmarks& landmarks, const ChinEdge& chin, int width, int height);

struct FaceFeatures;
// Places the face on the photo that `show` holds by the landmarks (photo pixels; checked
// first) and the chin found in the photo (PlaceOnLandmarks), then the eye and mouth
// contours on the openings found in the photo; or all of it by `features` when given. The features
// used go to *used when asked for. false with the reason.
bool PlaceOnPhoto(CShow& show, const Landmarks& pixels, const FaceFeatures* features, std::string* error,
                  FaceFeatures* used = nullptr);

// The photo that `show` holds (its 24-bit copy in the temporary folder): R, G, B bytes,
// rows top-down. false with the reason.
bool ReadShowPhoto(CShow& show, std::vector<uint8_t>& rgb, int& width, int& height, std::string* error);

// Everything a model load does after the positions are in place: morph base, photo, eye
// and mouth textures, texture projection, measuring, fitting every slot, the mouth shapes.
// The photo may be any picture the image library reads. false when the photo cannot be read.
bool FinishModel(CShow& show, const std::string& photo, const std::string& eyeTexture,
                 const std::string& mouthTexture, int mouthVariant);

struct Pose {
    int height = 0;     // mouth "a"
    int width = 128;    // mouth "i" (128 neutral)
    int tension = 0;    // mouth "u"
    std::string expression;  // an expression mesh name, or empty
    int level = 0;           // its level 0 .. 256
    std::string gaze;        // "up", "down", "left", "right" or empty
    int gazeLevel = 0;
    int eyelids = 0;  // 0 open .. 256 closed
};
// Poses the face (morphs, eyelids) without drawing; RestoreMeshes undoes it.
void ApplyPose(CShow& show, const Pose& pose);
// Poses, draws and reads the frame out (0xAARRGGBB, top-down), then restores the meshes.
std::vector<uint32_t> RenderPose(CShow& show, const Pose& pose);

}  // namespace facerig

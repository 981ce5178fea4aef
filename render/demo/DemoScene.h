#pragma once
#include <cstdint>
#include <vector>

#include "render/RKCamera.h"

struct RKContext;
struct RKShape;
struct RKTexture;

// A test scene in the face's settings: a photo-like background picture and a face-sized
// textured mesh seen by a camera at (0, 0, -700), flat shading, affine bilinear texturing,
// no depth test.
class DemoScene {
public:
    DemoScene() = default;
    ~DemoScene();
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;

    bool Build(int width, int height);
    // Draws one frame; `turn` swings the face about the vertical axis (radians).
    void Render(float turn);
    RKContext* context() const { return context_; }
    int triangles() const;

private:
    RKContext* context_ = nullptr;
    RKTexture* face_ = nullptr;
    RKTexture* photo_ = nullptr;
    RKShape* mesh_ = nullptr;
    RKShape* outline_ = nullptr;
    std::vector<uint8_t> photoRgb_, faceRgb_;
    std::vector<float> rest_;  // mesh positions before the turn
    RKCamera camera_{};
};

// Picture helpers shared with the tests and benchmarks (R, G, B bytes, rows top-down).
std::vector<uint8_t> MakeDemoPhoto(int width, int height);
std::vector<uint8_t> MakeDemoFaceTexture(int size);

// Takes model bytes through the reader into the face scene and draws frames of it: at rest,
// then posed (mouth open, a glance, the lids half shut), in the plain and the refined mouth.
// Frames are drawn small and textures over 256 pixels a side are passed over (the picture
// decoders have fuzzers of their own), so that each input costs little and a run tries many.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/job/RenderContext.h"
#include "kernel/model/TjmReader.h"
#include "kernel/player/FaceScene.h"
#include "platform/diag/Diagnostics.h"
#include "platform/image/JpegHeader.h"
#include "platform/io/TempDir.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"

namespace {

struct Scene {
    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    RKContext* context = nullptr;
    std::unique_ptr<kernel::FaceScene> face = kernel::MakeShowFaceScene();
    Scene() {
        dir.Create("qv-model-frame-");
        face->SetWorkingFolder(dir.path() + "/");
        context = kernel::CreateRenderContext(32, 24);
        face->AttachContext(context);
    }
    ~Scene() {
        face->AttachContext(nullptr);
        face.reset();
        kernel::DestroyRenderContext(context);
    }
};

// Whether every texture of the model states at most 256 pixels a side (those of the seeds).
bool SmallTextures(const tjm::TjmModel& model) {
    constexpr int kSide = 256;
    const auto small = [](int64_t width, int64_t height) {
        return width <= kSide && height <= kSide && height >= -kSide;
    };
    const auto smallJpeg = [&](const std::vector<uint8_t>& jpeg) {
        int width = 0, height = 0;
        return jpeg.empty() || !platform::image::ReadJpegSize(jpeg, width, height) || small(width, height);
    };
    if (model.header.BmpTextures()) {
        if (!small(model.face.info.width, model.face.info.height) || !small(model.eyeball.info.width, model.eyeball.info.height))
            return false;
    } else if (!smallJpeg(model.face.jpeg) || !smallJpeg(model.eyeball.jpeg)) {
        return false;
    }
    return smallJpeg(model.mouthJpeg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    scene.quiet.clear();  // (what the last input printed: kept, it would grow for the whole run)
    tjm::TjmModel model;
    if (!scene.context || tjm::ReadTjm(std::span<const uint8_t>(data, size), model) != tjm::kStatusOk ||
        !SmallTextures(model))
        return 0;
    if (scene.face->LoadModel(model, render::DefaultSceneBytes()) != 0) return 0;
    if (CShow* show = scene.face->Scene()) {
        show->ClearMorphs();
        show->DrawScene(nullptr);
        show->AddFaceMorph("a", 200, 1.0f, 1.88f, 0);
        show->AddFaceMorph("i", 90, 1.2f, 0, 0);
        show->AddLeftEyeMorph("left", 256);
        show->AddRightEyeMorph("up", 128);
        show->CloseEyelids(128);
        show->ApplyMorphs();
        show->DrawScene(nullptr);
        show->RestoreMeshes();
    }
    scene.face->UnloadModel();
    return 0;
}

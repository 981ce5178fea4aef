// Takes model bytes through the reader into the face scene and draws frames of it: at rest,
// then posed (mouth open, a glance, the lids half shut), in the plain and the refined mouth.
#include <cstddef>
#include <cstdint>
#include <span>

#include "kernel/job/RenderContext.h"
#include "kernel/model/TjmReader.h"
#include "kernel/player/FaceScene.h"
#include "platform/diag/Diagnostics.h"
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
        context = kernel::CreateRenderContext(96, 72);
        face->AttachContext(context);
    }
    ~Scene() {
        face->AttachContext(nullptr);
        face.reset();
        kernel::DestroyRenderContext(context);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    tjm::TjmModel model;
    if (!scene.context || tjm::ReadTjm(std::span<const uint8_t>(data, size), model) != tjm::kStatusOk) return 0;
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

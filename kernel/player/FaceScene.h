#pragma once
// The seam between the player and the face scene: loading a model's meshes, textures,
// morph targets, mouth shapes and idle channels into the scene, re-attaching textures to a
// new renderer context. Tests put fakes behind it.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "kernel/model/TjmModel.h"

struct RKContext;
class CShow;

namespace kernel {

class FaceScene {
public:
    virtual ~FaceScene() = default;
    // The folder (with trailing slash) where the scene writes its texture files.
    virtual void SetWorkingFolder(const std::string& folder) = 0;
    // The off-screen context frames are drawn in; null detaches the old one (its textures
    // are freed before it is destroyed). A new context gets the loaded textures again.
    virtual void AttachContext(RKContext* context) = 0;
    // Loads a model over the built-in scene: the player status (0 loaded, 5 scene not
    // parsed, 8 texture not loaded, 9 no mesh "normal", 11 out of memory).
    virtual int LoadModel(const tjm::TjmModel& model, std::span<const uint8_t> sceneData) = 0;
    // Why the last LoadModel failed beyond its status (a texture file that cannot be written,
    // naming the file and the system's reason); empty when nothing more is known.
    virtual std::string LoadError() const { return {}; }
    virtual void UnloadModel() = 0;
    // The on-screen player's context: the scene draws in a context of width x height whose
    // finished frames go to present (a loaded model keeps its textures). False when the
    // context cannot be made.
    virtual bool AttachWindow(void* /*window*/, int /*width*/, int /*height*/,
                              std::function<void(const RKContext&)> /*present*/) {
        return false;
    }
    // The loaded scene that frames are posed and drawn with; null while no model is loaded.
    virtual CShow* Scene() { return nullptr; }
};

// A stand-in that refuses every model (status 5).
std::unique_ptr<FaceScene> MakeUnavailableFaceScene();
// The face scene over CShow; a model loads only while a context is attached.
std::unique_ptr<FaceScene> MakeShowFaceScene();

}  // namespace kernel

#pragma once
// The talking-head player core shared by the render job: the model header and status, the
// private temporary folder, the script timelines, the random generator and the face scene
// (behind the FaceScene seam).
#include <memory>
#include <span>
#include <string>

#include "kernel/model/TjmModel.h"
#include "kernel/player/FaceScene.h"
#include "kernel/player/PlayerBase.h"
#include "kernel/player/PlayerRandom.h"
#include "kernel/timeline/ScriptTimeline.h"

namespace kernel {

// Player status codes (the status field).
enum PlayerStatus : int {
    kPlayerOk = 0,
    kPlayerNoContext = 1,
    kPlayerNoSpeech = 2,
    kPlayerNoVoiceMode = 3,
    kPlayerSceneFailed = 5,
    kPlayerBadModel = 6,
    kPlayerBadScript = 7,
    kPlayerTextureFailed = 8,
    kPlayerNoFaceMesh = 9,
    kPlayerNoMemory = 11,
};

// Creates `<system temp>/<name>` with mode 0700; when that name exists (or cannot be
// made) a fresh `<name>-XXXXXX` is made instead: an existing folder is never reused.
// Empty on failure.
std::string MakePrivateFolder(const std::string& name);

class CHeadPlayer : public CPlayerBase {
public:
    explicit CHeadPlayer(std::unique_ptr<FaceScene> face);
    ~CHeadPlayer() override;
    CHeadPlayer(const CHeadPlayer&) = delete;
    CHeadPlayer& operator=(const CHeadPlayer&) = delete;

    virtual int SweepTempFolders() { return 1; }
    // Makes the private temporary folder and hands it to the face scene; 1 done.
    virtual int CreateTempFolder();
    virtual int OnPlayerEvent(int /*event*/, int /*value*/) { return 1; }
    virtual void OnMeshesLoaded() {}
    virtual void OnFaceTextureLoaded() {}
    virtual int TexelOffsetMode() { return 0; }

    // Reads a model file and loads it into the face scene over the built-in scene data.
    // 1 loaded; 0 with the status set (6 unreadable model, 11 no memory, or the face
    // scene's status).
    int LoadModel(const char* path, std::span<const uint8_t> sceneData);

    int Status() const { return status_; }
    int ModelState() const { return modelState_; }
    const tjm::TjmHeader& ModelHeader() const { return header_; }
    // With a trailing slash; empty until the folder exists.
    const std::string& TempFolder() const { return tempFolder_; }
    bool HasTempFolder() const { return !tempFolder_.empty(); }
    unsigned ApplyFlags() const { return applyFlags_; }
    int SetIdleMode(int mode) { return idleMode_ = mode, 1; }
    int IdleMode() const { return idleMode_; }

    CScriptTimeline& ScriptTimeline() { return scriptTimeline_; }
    CScriptTimeline& TypedTimeline() { return typedTimeline_; }
    PlayerRandom& Rng() { return random_; }
    FaceScene& Face() { return *face_; }

protected:
    void SetTempFolder(const std::string& folder);  // takes ownership: removed with the player

    int status_ = kPlayerOk;
    tjm::TjmHeader header_;
    unsigned applyFlags_ = 255;
    int modelState_ = 0;  // 0 none, 2 loaded
    int expressionIndex_ = 0, expressionLevel_ = 0;
    int idleMode_ = 0;

private:
    std::string tempFolder_;
    CScriptTimeline scriptTimeline_, typedTimeline_;
    PlayerRandom random_;
    std::unique_ptr<FaceScene> face_;
};

}  // namespace kernel

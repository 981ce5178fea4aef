/*
 * Owns a head player's face scene, speech engine, window and private temporary folder. The
 * constructor falls back to a scene that refuses every model. InitPlayer makes the folder if none
 * is set, then builds the speech engine and its wave player. LoadModel turns a path into candidate
 * files, reads the first regular one and hands it to the scene, recording a player status and a
 * readable error. The destructor tears these down in order: engine, window, model, then the
 * folder.
 */
#include "kernel/player/HeadPlayer.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/model/TjmReader.h"
#include "kernel/player/ModelPath.h"
#include "kernel/player/PlayerWindow.h"
#include "kernel/player/SystemWavePlayer.h"
#include "kernel/player/WavePlayer.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/InputFile.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

namespace kernel {

std::string MakePrivateFolder(const std::string& name) {
    // Inside the process's own temporary folder, so it goes when the process ends.
    std::string base = platform::io::ProcessTempPath();
    if (base.empty()) base = platform::io::SystemTempPath();
    std::string path = base + "/" + name;
    // Owner-only permissions. If the plain name cannot be made, mkdtemp makes a unique name from
    // it; an empty result means both failed.
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    std::string tmpl = path + "-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return {};
    return buf.data();
}

namespace {
class UnavailableFaceScene final : public FaceScene {
public:
    void SetWorkingFolder(const std::string&) override {}
    void AttachContext(RKContext*) override {}
    int LoadModel(const tjm::TjmModel&, std::span<const uint8_t>) override { return kPlayerSceneFailed; }
    void UnloadModel() override {}
};
}  // namespace

std::unique_ptr<FaceScene> MakeUnavailableFaceScene() { return std::make_unique<UnavailableFaceScene>(); }

CHeadPlayer::CHeadPlayer(std::unique_ptr<FaceScene> face)
    : face_(face ? std::move(face) : MakeUnavailableFaceScene()) {
    platform::diag::Print("TTS init...");
}

CHeadPlayer::~CHeadPlayer() {
    // Speech and voice first: their threads send notices to this player.
    ReleaseEngine();
    if (window_) window_->SetIdleTimer(false);
    window_.reset();  // tasks still waiting for the window's thread are dropped
    face_->UnloadModel();
    if (!tempFolder_.empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(tempFolder_, ec);
    }
}

void CHeadPlayer::SetTempFolder(const std::string& folder) {
    // The trailing slash is the form SetWorkingFolder expects.
    tempFolder_ = folder + "/";
    face_->SetWorkingFolder(tempFolder_);
}

int CHeadPlayer::CreateTempFolder() {
    // On-screen players: the first free "QVP-" folder of their own.
    const std::string folder = MakePrivateFolder("QVP-0");
    if (folder.empty()) return 0;
    SetTempFolder(folder);
    return 1;
}

int CHeadPlayer::InitPlayer(SpeechEngineFactory factory) {
    // A missing folder is only reported; speech is still set up, and the result is always
    // InitSpeech's 1.
    if (!HasTempFolder() && !CreateTempFolder()) platform::diag::Print("Too many player instance..\n");
    return InitSpeech(std::move(factory));
}

int CHeadPlayer::InitSpeech(SpeechEngineFactory factory) {
    ReleaseEngine();
    tts_ = std::make_unique<CTtsEngine>(*this, std::move(factory));
    // Only a failed load that leaves the state kTtsNotLoadable marks the player as having no
    // speech; the wave player is made in every case.
    if (tts_->LoadTTS() != 0 && tts_->State() == kTtsNotLoadable) {
        tts_->ClearState();
        status_ = kPlayerNoSpeech;
        platform::diag::Print("Accept failed...\n");
    }
    UseSystemWavePlayerUnlessSet();
    tts_->CreateWavePlayer();
    return 1;
}

void CHeadPlayer::ReleaseEngine() {
    if (!tts_) return;
    if (CWavePlayer* wave = tts_->WavePlayer()) wave->Close(0);
    tts_->Stop();
    tts_.reset();
    playing_ = false;
    paused_ = playingWave_ = false;
}

int CHeadPlayer::LoadModel(const char* path, std::span<const uint8_t> sceneData) {
    // modelState_ is 2 while a model is loaded, 1 during this call and 0 after a failure.
    if (modelState_ == 2) face_->UnloadModel();
    modelState_ = 1;
    modelError_.clear();
    auto fail = [&](int status) {
        // fail keeps any more specific message already set.
        if (modelError_.empty()) modelError_ = std::string(path ? path : "(none)") + ": not a usable model";
        status_ = status;
        face_->UnloadModel();
        modelState_ = 0;
        return 0;
    };
    if (!path) return fail(kPlayerBadModel);
    const std::optional<std::string> normal = NormaliseModelPath(path);
    if (!normal) {  // a refused scheme: the status stays as it was
        modelError_ = std::string(path) + ": not a model path this system reads";
        modelState_ = 0;
        return 0;
    }
    if (sceneData.empty()) return fail(kPlayerBadModel);

    tjm::TjmModel model;
    int status = kPlayerBadModel;
    std::string error;
    bool found = false;
    // What is there under a tried name (or the name given) that is no file to read: a pipe, a
    // folder, a device.
    std::string notAFile;
    const auto noteNotAFile = [&](const std::string& file, const std::string& shown) {
        std::string why;
        // Opening it gives the system's reason. Something that opens, such as a pipe, is closed
        // again and not noted; only the first reason is kept.
        if (const int fd = platform::io::OpenInputFile(file, why); fd >= 0) ::close(fd);
        else if (notAFile.empty()) notAFile = platform::io::AboutFile(shown, why);
    };
    // Only the first candidate that exists as a regular file is read; if reading it fails, no
    // other candidate is tried.
    for (const std::string& candidate : ModelPathCandidates(*normal)) {
        struct stat st {};
        if (::stat(candidate.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode)) {
            noteNotAFile(candidate, candidate);
            continue;
        }
        found = true;
        status = tjm::ReadTjmFile(candidate, model, &error);
        break;
    }
    // When no candidate was a regular file, the normalised path itself is checked too, so that a
    // folder named directly is reported as such.
    if (struct stat st {}; !found && ::stat(normal->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) noteNotAFile(*normal, path);
    if (status != tjm::kStatusOk) {
        if (!error.empty()) platform::diag::Print("TJM: " + error + "\n");
        // A file that was found reports its read error; otherwise a note about something that is
        // not a file, and failing that, no such file.
        modelError_ = found               ? platform::io::AboutFile(path, error.empty() ? "not a readable model" : error)
                      : !notAFile.empty() ? notAFile
                                          : std::string(path) + ": no such model file";
        return fail(status);
    }
    // The header is kept before the scene load, so it stays even if the scene refuses the model.
    header_ = model.header;
    if (const int s = face_->LoadModel(model, sceneData); s != kPlayerOk) {
        const std::string why = face_->LoadError();
        modelError_ = std::string(path) + ": the face scene cannot take this model" +
                      (why.empty() ? " (status " + std::to_string(s) + ")" : ": " + why);
        return fail(s);
    }
    platform::diag::Print("TJM file reading successed...\n");
    status_ = kPlayerOk;
    modelState_ = 2;
    expressionIndex_ = expressionLevel_ = 0;
    return 1;
}

}  // namespace kernel

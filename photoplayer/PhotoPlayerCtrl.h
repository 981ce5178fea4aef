#pragma once
// The photo-player control: a model and a script played by the kernel's on-screen player
// in the control's window, the voice through the sound layer. The host's settings are kept
// as given; two flags say whether the model and the script are loaded. While playing, the
// control reports the time played (ms) at least every 100 ms.
#include <memory>
#include <string>

#include "photoplayer/PhotoFacePlayer.h"
#include "platform/dispatch/ControlBase.h"

namespace photoplayer {

class CPhotoPlayerCtrl final : public platform::dispatch::ControlBase {
public:
    enum class State { Stopped, Playing, Paused };
    static constexpr platform::win::UINT_PTR kProgressTimer = 17;
    static constexpr unsigned kProgressPeriodMs = 100;

    CPhotoPlayerCtrl();
    ~CPhotoPlayerCtrl() override;
    static const platform::dispatch::DispatchTable& Table();

    State state() const { return state_; }
    bool ModelReady() const;
    bool ScriptReady() const { return scriptReady_; }
    // The time played so far in ms (pauses left out).
    int PlayedMs() const;
    PhotoFacePlayer* player() { return player_.get(); }

    // The operations behind the dispatch members.
    bool LoadModel(const std::string& path);
    bool LoadScript(const std::string& path);
    void Play(int start);
    void Pause();
    void Stop();
    void NewModel();

protected:
    platform::dispatch::HRESULT InvokeMember(const platform::dispatch::DispatchMember& member,
                                             platform::dispatch::InvokeKind kind,
                                             std::vector<platform::dispatch::Variant>& args,
                                             platform::dispatch::Variant* result) override;
    void DoPropExchange(platform::dispatch::PropExchange& px) override;
    platform::win::LRESULT WindowProc(platform::win::HWND hwnd, platform::win::UINT msg, platform::win::WPARAM w,
                                      platform::win::LPARAM l) override;
    const char* WindowClassName() const override { return "QvPhotoPlayer"; }
    void OnWindowCreated() override;

private:
    void OnFaceEvent(int event, int value);
    void FireLong(int id, int value);
    void FireProgress(int code);
    void ArmTimer(bool on);

    std::unique_ptr<PhotoFacePlayer> player_;
    State state_ = State::Stopped;
    bool scriptReady_ = false;
    std::string scriptPath_;
    int playedBefore_ = 0;           // ms played before the last start or resume
    platform::win::DWORD resumedAt_ = 0;
    int32_t setting1_ = 0, setting2_ = 0, setting40_ = 0;
    int16_t setting46_ = 0, setting55_ = 0;
};

}  // namespace photoplayer

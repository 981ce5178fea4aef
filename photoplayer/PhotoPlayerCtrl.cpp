/*
 * Exposes a head player as a dispatch control with setting properties, ready flags, load, play,
 * pause and stop methods, and fired events. A three-state machine (Stopped, Playing, Paused) keeps
 * the played milliseconds as playedBefore_ plus the tick count since resumedAt_. While playing, a
 * window timer fires progress events. Player events arrive through OnFaceEvent: a script-loaded
 * event raises scriptReady_, and a stop notice while still Playing ends playback as the script's
 * end. The player gets the control's window in OnWindowCreated, and WM_DESTROY resets player_, so
 * every later method that checks player_ returns early.
 */
#include "photoplayer/PhotoPlayerCtrl.h"

#include "kernel/player/WinPlayerWindow.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "platform/audio/window/SilentPlaybackHint.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace photoplayer {

using namespace platform::dispatch;
namespace win = platform::win;

CPhotoPlayerCtrl::CPhotoPlayerCtrl() : ControlBase(Table()) {
    // The callback captures this, so player_ must be gone before the control is. The destructor
    // and WM_DESTROY both reset it.
    player_ = std::make_unique<PhotoFacePlayer>([this](int event, int value) { OnFaceEvent(event, value); });
    player_->InitPlayer(kernel::EspeakEngineFactory());
}

CPhotoPlayerCtrl::~CPhotoPlayerCtrl() {
    // The player lets go of the window (its subclass and timers) while the window lives.
    if (window()) win::KillTimer(window(), kProgressTimer);
    player_.reset();
}

const DispatchTable& CPhotoPlayerCtrl::Table() {
    // Built once, on the first call. The control's own members come first and the base's stock
    // members are appended after them.
    static const DispatchTable table = [] {
        std::vector<DispatchMember> m = {
            {dispid::kSetting1, "Setting1", MemberKind::Property, VarType::Long, {}},
            {dispid::kSetting2, "Setting2", MemberKind::Property, VarType::Long, {}},
            {dispid::kSetting40, "Setting40", MemberKind::Property, VarType::Long, {}},
            {dispid::kSetting46, "Setting46", MemberKind::Property, VarType::Short, {}},
            {dispid::kSetting55, "Setting55", MemberKind::Property, VarType::Short, {}},
            {dispid::kModelReady, "ModelLoaded", MemberKind::Property, VarType::Long, {}},
            {dispid::kScriptReady, "ScriptLoaded", MemberKind::Property, VarType::Long, {}},
            {dispid::kLoadModel, "LoadModel", MemberKind::Method, VarType::Bool, {VarType::String}},
            {dispid::kLoadScript, "LoadScript", MemberKind::Method, VarType::Bool, {VarType::String}},
            {dispid::kPlay, "Play", MemberKind::Method, VarType::Empty, {VarType::Long}},
            {dispid::kPause, "Pause", MemberKind::Method, VarType::Empty, {}},
            {dispid::kStop, "Stop", MemberKind::Method, VarType::Empty, {}},
            {dispid::kNewModel, "NewModel", MemberKind::Method, VarType::Empty, {}},
        };
        for (auto& s : ControlBase::StockMembers()) m.push_back(s);
        return DispatchTable(std::move(m));
    }();
    return table;
}

// A ModelState() of 2 is the only state counted as ready; WM_PAINT uses the same test.
bool CPhotoPlayerCtrl::ModelReady() const { return player_ && player_->ModelState() == 2; }

int CPhotoPlayerCtrl::PlayedMs() const {
    if (state_ != State::Playing) return playedBefore_;
    // For example, with 1500 ms played before a pause, a resume at tick 10000 and the current tick
    // 10400, the result is 1900.
    return playedBefore_ + int(win::GetTickCount() - resumedAt_);
}

bool CPhotoPlayerCtrl::LoadModel(const std::string& path) {
    if (!player_) return false;
    // Stops any playback first, which fires the stopped events. The result is true only when the
    // player returns 1.
    Stop();
    return player_->LoadModel(path.c_str()) == 1;
}

bool CPhotoPlayerCtrl::LoadScript(const std::string& path) {
    if (!player_) return false;
    Stop();
    // Cleared before the load, so Play refuses to start until the player's script-loaded event
    // raises it again.
    scriptReady_ = false;
    scriptPath_ = path;
    // Loaded at once with a window, else when the window comes (the player's load event
    // raises the flag either way).
    return player_->LoadScript(path.c_str(), 1) == 1;
}

void CPhotoPlayerCtrl::Play(int start) {
    if (!player_ || state_ == State::Playing) return;
    // From Stopped, both the script and the model must be ready. The count restarts and playback
    // starts at start, with a negative start becoming 0. From Paused, the count carries on.
    if (state_ == State::Stopped) {
        if (!scriptReady_ || !ModelReady()) return;
        playedBefore_ = 0;
        player_->Play(start < 0 ? 0 : start);
    } else {
        player_->Play(0);  // resumes
    }
    state_ = State::Playing;
    resumedAt_ = win::GetTickCount();
    // On both paths the timer is armed, then kPlaying fires with the count so far, followed by a
    // started progress event.
    ArmTimer(true);
    FireLong(event::kPlaying, playedBefore_);
    FireProgress(kProgressStarted);
}

void CPhotoPlayerCtrl::Pause() {
    if (!player_ || state_ != State::Playing) return;
    // Freezes the count before leaving Playing, because PlayedMs adds elapsed time only in that
    // state.
    playedBefore_ = PlayedMs();
    state_ = State::Paused;
    ArmTimer(false);
    player_->Pause();
    FireLong(event::kPaused, playedBefore_);
}

void CPhotoPlayerCtrl::Stop() {
    if (state_ == State::Stopped) return;
    // Freezes the count before the state changes, for the same reason as in Pause. A Pause
    // followed by Stop keeps the paused count.
    playedBefore_ = PlayedMs();
    state_ = State::Stopped;  // the player's own stop notice is ours, not the script's end
    ArmTimer(false);
    if (player_) player_->Stop();
    FireLong(event::kStopped, playedBefore_);
    FireProgress(kProgressStopped);
}

// Only stops playback; nothing about the model changes here.
void CPhotoPlayerCtrl::NewModel() { Stop(); }

void CPhotoPlayerCtrl::OnFaceEvent(int event, int /*value*/) {
    if (event == kernel::kEventScriptLoaded) {
        scriptReady_ = true;
        return;
    }
    // The script played to its end (a pause stops the sound too, but the player still
    // counts as playing then).
    if (event == kernel::kEventStop && state_ == State::Playing && player_ && !player_->IsPlaying()) {
        // Ends like Stop but neither calls the player's stop nor fires kStopped. kRestart is fired
        // instead.
        playedBefore_ = PlayedMs();
        state_ = State::Stopped;
        ArmTimer(false);
        FireProgress(kProgressStopped);
        FireEvent(event::kRestart, {});
    }
}

void CPhotoPlayerCtrl::FireLong(int id, int value) {
    // Wraps a single long in a one-element span for FireEvent.
    const Variant v = Variant::Long(value);
    FireEvent(id, std::span<const Variant>(&v, 1));
}

void CPhotoPlayerCtrl::FireProgress(int code) {
    // The arguments are the code, the current played milliseconds, the script path and a trailing
    // 0.
    const Variant args[] = {Variant::Long(code), Variant::Long(PlayedMs()), Variant::String(scriptPath_),
                            Variant::Long(0)};
    FireEvent(event::kProgress, args);
}

void CPhotoPlayerCtrl::ArmTimer(bool on) {
    // Without a window nothing is armed. OnWindowCreated arms the timer later if the state is
    // already Playing.
    if (!window()) return;
    if (on) win::SetTimer(window(), kProgressTimer, kProgressPeriodMs, nullptr);
    else win::KillTimer(window(), kProgressTimer);
}

void CPhotoPlayerCtrl::OnWindowCreated() {
    if (!player_) return;
    // The control plays through its own sound layer, so it brings the hint for playback
    // that goes silent itself; the box takes the title of the host's window.
    platform::audio::InstallSilentPlaybackHint();
    player_->SetWindow(kernel::MakeWinPlayerWindow(window(), *player_));
    player_->SetIdleMode(1);
    if (state_ == State::Playing) ArmTimer(true);
}

win::LRESULT CPhotoPlayerCtrl::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    switch (msg) {
    case win::WM_TIMER:
        // Other timer ids fall through to the base. A tick that arrives after leaving Playing is
        // swallowed without firing anything.
        if (w == kProgressTimer) {
            if (state_ == State::Playing) FireProgress(kProgressPosition);
            return 0;
        }
        break;
    case win::WM_SIZE:
        // The low and high words of lParam carry the new client width and height.
        if (player_) player_->Resize(int(l & 0xFFFF), int((l >> 16) & 0xFFFF));
        return 0;
    case win::WM_PAINT:
        // Only a ready model paints itself; otherwise the base handles WM_PAINT.
        if (player_ && player_->ModelState() == 2) {
            win::PAINTSTRUCT ps;
            win::HDC dc = win::BeginPaint(hwnd, &ps);
            player_->Paint(dc);
            win::EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    case win::WM_DESTROY:
        // The window goes before the control: the player stops and lets go of it.
        win::KillTimer(hwnd, kProgressTimer);
        // Setting the state directly fires no stopped events. After the reset, player_ is null, so
        // later calls return early.
        state_ = State::Stopped;
        player_.reset();
        break;
    default:
        break;
    }
    return ControlBase::WindowProc(hwnd, msg, w, l);
}

HRESULT CPhotoPlayerCtrl::InvokeMember(const DispatchMember& member, InvokeKind kind, std::vector<Variant>& args,
                                       Variant* result) {
    const bool put = kind == InvokeKind::PropertyPut;
    // Reads or writes the field according to the call kind. A put then falls out of the switch to
    // SetModifiedFlag.
    auto longProp = [&](int32_t& field) {
        if (put) field = args[0].longValue();
        else *result = Variant::Long(field);
    };
    auto shortProp = [&](int16_t& field) {
        if (put) field = args[0].shortValue();
        else *result = Variant::Short(field);
    };
    switch (member.id) {
    case dispid::kSetting1: longProp(setting1_); break;
    case dispid::kSetting2: longProp(setting2_); break;
    case dispid::kSetting40: longProp(setting40_); break;
    case dispid::kSetting46: shortProp(setting46_); break;
    case dispid::kSetting55: shortProp(setting55_); break;
    case dispid::kModelReady:
        // Read-only: a put is refused.
        if (put) return DISP_E_MEMBERNOTFOUND;
        *result = Variant::Long(ModelReady() ? 1 : 0);
        return S_OK;
    case dispid::kScriptReady:
        if (put) return DISP_E_MEMBERNOTFOUND;
        *result = Variant::Long(scriptReady_ ? 1 : 0);
        return S_OK;
    // Methods return straight from the switch, so they never mark the control modified.
    case dispid::kLoadModel: *result = Variant::Bool(LoadModel(args[0].stringValue())); return S_OK;
    case dispid::kLoadScript: *result = Variant::Bool(LoadScript(args[0].stringValue())); return S_OK;
    case dispid::kPlay: Play(args[0].longValue()); return S_OK;
    case dispid::kPause: Pause(); return S_OK;
    case dispid::kStop: Stop(); return S_OK;
    case dispid::kNewModel: NewModel(); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    // Reached only by the five settings properties, so only their puts mark the control modified.
    if (put) SetModifiedFlag();
    return S_OK;
}

void CPhotoPlayerCtrl::DoPropExchange(PropExchange& px) {
    // Persists the five settings, each defaulting to 0, after the base's own properties.
    ControlBase::DoPropExchange(px);
    px.Exchange("Setting1", setting1_, int32_t(0));
    px.Exchange("Setting2", setting2_, int32_t(0));
    px.Exchange("Setting40", setting40_, int32_t(0));
    px.Exchange("Setting46", setting46_, int16_t(0));
    px.Exchange("Setting55", setting55_, int16_t(0));
}

}  // namespace photoplayer

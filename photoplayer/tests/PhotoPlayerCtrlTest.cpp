// The photo-player control in a headless window: its settings and ready flags, and the
// events from play to the script's end, pause and stop, on the null sound output with
// the layer's virtual clock; and creation by class identifier through qvdispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "kernel/player/WavePlayer.h"
#include "photoplayer/PhotoPlayerCtrl.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "photoplayer/QVPhotoPlayer.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"
#include "platform/win/Clock.h"
#include "platform/win/User.h"
#include "scriptfile/ScriptFile.h"

namespace win = platform::win;
using namespace photoplayer;
using platform::dispatch::Variant;

namespace {

// QV_SOURCE_DIR names the source tree. When it is unset, data paths are taken relative to "../..",
// so the result depends on the working directory.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + relative;
}

// One event as the host sees it: the identifier and its long arguments (code and time
// for event 17).
struct Seen {
    int id;
    int code;
    int time;
};

// The recorder lives as a fixture member, so AddRef and Release return fixed values and count
// nothing. QueryInterface refuses every interface.
class Recorder final : public platform::dispatch::IEventSink {
public:
    platform::dispatch::HRESULT QueryInterface(const platform::dispatch::IID&, void** out) override {
        *out = nullptr;
        return platform::dispatch::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    void OnEvent(platform::dispatch::DISPID id, std::span<const Variant> args) override {
        // The value -1 marks an argument the event did not carry.
        Seen s{int(id), -1, -1};
        // Only a four-argument progress event yields code and time, and a one-argument event
        // yields its time. Any other shape keeps both at -1.
        if (id == event::kProgress && args.size() == 4) {
            s.code = args[0].longValue();
            s.time = args[1].longValue();
        } else if (args.size() == 1) {
            s.time = args[0].longValue();
        }
        seen.push_back(s);
    }
    // The identifiers, with the code for event 17 as 17 * 10 + code.
    std::vector<int> Ids(bool positions = false) const {
        std::vector<int> out;
        for (const Seen& s : seen) {
            // Position reports (code 0) are skipped unless asked for, so the order of events can
            // be compared however many timer ticks fell in between. For example, start and stop
            // become 171 and 172.
            if (s.id == event::kProgress && s.code == kProgressPosition && !positions) continue;
            out.push_back(s.id == event::kProgress ? 170 + s.code : s.id);
        }
        return out;
    }
    std::vector<Seen> seen;
};

// A voice script of one second: a key every 100 ms.
void WriteVoiceScript(const std::string& path) {
    CScriptFile s;
    const int rate = 8000;
    // 8000 samples at 8000 Hz give one second of 16-bit mono sine, so the byte count passed on is
    // samples times two.
    std::vector<int16_t> pcm(rate);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(6000 * std::sin(0.05 * double(i)));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    ASSERT_EQ(s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 3, 0), 1);
    s.SetText("hello there", 11);
    // There are ten keys at 0, 100, ..., 900 ms, and the mouth height alternates between 20 and
    // 200 so neighbouring keys differ.
    s.SetKeyCount(10);
    for (int i = 0; i < 10; ++i) {
        TPSKEY& k = s.Keys()[size_t(i)];
        k.time = 100 * i;
        k.mouthPresent = 1;
        k.mouthWidth = 128;
        k.mouthHeight = uint8_t(i % 2 ? 200 : 20);
        k.aux = 1;
    }
    ASSERT_EQ(s.Write(path.c_str(), 1), 0);
}

int Pump() {
    win::MSG m;
    int n = 0;
    // Every queued message is dispatched without waiting. Timers only fire here, after Run has
    // moved the clock.
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::DispatchMessage(&m);
        ++n;
    }
    return n;
}

class PhotoPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock is set first, so the control's progress timer counts virtual time.
        win::UseVirtualClock();
        ASSERT_TRUE(dir.Create("qv-photoplayer-"));
        // Every kernel wave player built during the test plays on the null backend driven by the
        // test clock, so sound time moves only inside Run.
        kernel::SetWavePlayerFactory(
            [this](kernel::CPlayerBase& p) { return std::make_shared<kernel::CWavePlayer>(&p, &backend); });
        win::WNDCLASS wc;
        // The window class is registered once per process and reused by later tests.
        if (!win::GetClassInfo(nullptr, "QvPhotoHostTest", &wc)) {
            wc = win::WNDCLASS{};
            wc.lpfnWndProc = win::DefWindowProc;
            wc.lpszClassName = "QvPhotoHostTest";
            ASSERT_NE(win::RegisterClass(wc), 0);
        }
        // The 120 by 140 popup gives the client size that the first test expects the control's
        // window to copy.
        host = win::CreateWindowEx(0, "QvPhotoHostTest", "host", win::WS_POPUP, 0, 0, 120, 140, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        ctrl = new CPhotoPlayerCtrl;
        ASSERT_TRUE(wrapper.Attach(ctrl, host));
        // Attach took its own reference, so after this release the wrapper owns the control and
        // TearDown's Release ends it.
        ctrl->Release();  // the wrapper holds it now
        ASSERT_TRUE(wrapper.Advise(&events));
        script = dir.path() + "/hello.tps";
        WriteVoiceScript(script);
    }
    void TearDown() override {
        // The wrapper is released while the host window still exists, and the global factory and
        // clock are restored after.
        wrapper.Release();
        if (host) win::DestroyWindow(host);
        kernel::SetWavePlayerFactory(nullptr);
        win::UseRealClock();
    }
    // The sound clock and the window layer's clock move on together in 10 ms steps.
    void Run(int ms) {
        // Both clocks move 10 ms, then messages are pumped, so Run(1500) is 150 steps. The 100 ms
        // progress timer and the sound's end interleave in order.
        for (int t = 0; t < ms; t += 10) {
            clock->Advance(10);
            win::AdvanceClock(10);
            Pump();
        }
    }
    void Load() {
        wrapper.LoadModel(Source("data/models/synthetic.tjm"));
        wrapper.LoadScript(script);
        ASSERT_EQ(wrapper.ModelLoaded(), 1);
        ASSERT_EQ(wrapper.ScriptLoaded(), 1);
    }

    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    std::shared_ptr<platform::audio::TestClock> clock = std::make_shared<platform::audio::TestClock>();
    platform::audio::NullAudioBackend backend{clock};
    win::HWND host = nullptr;
    CPhotoPlayerCtrl* ctrl = nullptr;
    QVPhotoPlayer wrapper;
    Recorder events;
    std::string script;
};

TEST_F(PhotoPlayer, SettingsAreKeptAndTheChildCoversTheHost) {
    EXPECT_EQ(win::GetParent(wrapper.Window()), host);
    win::RECT r{};
    win::GetClientRect(wrapper.Window(), &r);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 140);
    struct Case {
        int id;
        Variant value;
    };
    // Each setting is put, then read back, and must return with the same variant type and value.
    const Case cases[] = {
        {dispid::kSetting1, Variant::Long(0)},    {dispid::kSetting2, Variant::Long(-3)},
        {dispid::kSetting40, Variant::Long(7)},   {dispid::kSetting46, Variant::Short(99)},
        {dispid::kSetting55, Variant::Short(1)},  {platform::dispatch::DISPID_BORDERSTYLE, Variant::Short(0)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ctrl->Invoke(c.id, platform::dispatch::InvokeKind::PropertyPut, std::span<const Variant>(&c.value, 1),
                               nullptr, nullptr),
                  platform::dispatch::S_OK)
            << c.id;
        Variant back;
        ASSERT_EQ(ctrl->Invoke(c.id, platform::dispatch::InvokeKind::PropertyGet, {}, &back, nullptr),
                  platform::dispatch::S_OK);
        EXPECT_EQ(back.type(), c.value.type()) << c.id;
        EXPECT_EQ(back.longValue(), c.value.longValue()) << c.id;
    }
    // The ready flags are answers only.
    const Variant one = Variant::Long(1);
    // A put on a ready flag must not succeed.
    EXPECT_NE(ctrl->Invoke(dispid::kModelReady, platform::dispatch::InvokeKind::PropertyPut,
                           std::span<const Variant>(&one, 1), nullptr, nullptr),
              platform::dispatch::S_OK);
}

TEST_F(PhotoPlayer, ReadyFlagsFollowWhatLoaded) {
    struct Case {
        std::string model, script;
        long modelReady, scriptReady;
    };
    const std::string missing = dir.path() + "/missing";
    // An empty path means "not loaded". A missing file leaves its own flag at 0 without touching
    // the other flag.
    const Case cases[] = {
        {"", "", 0, 0},
        {Source("data/models/synthetic.tjm"), "", 1, 0},
        {Source("data/models/synthetic.tjm"), script, 1, 1},
        {missing + ".tjm", script, 0, 1},
        {Source("data/models/synthetic.tjm"), missing + ".tps", 1, 0},
    };
    for (const Case& c : cases) {
        QVPhotoPlayer fresh;
        ASSERT_TRUE(fresh.Attach(new CPhotoPlayerCtrl, host));
        // The fresh wrapper keeps the only reference it took in Attach.
        fresh.Control()->Release();
        if (!c.model.empty()) fresh.LoadModel(c.model);
        if (!c.script.empty()) fresh.LoadScript(c.script);
        EXPECT_EQ(fresh.ModelLoaded(), c.modelReady) << c.model << " " << c.script;
        EXPECT_EQ(fresh.ScriptLoaded(), c.scriptReady) << c.model << " " << c.script;
    }
    // A script that fails after one that loaded lowers the flag again.
    Load();
    wrapper.LoadScript(missing + ".tps");
    EXPECT_EQ(wrapper.ScriptLoaded(), 0);
}

TEST_F(PhotoPlayer, PlayReportsTheTimeUntilTheScriptsEnd) {
    Load();
    wrapper.Play(0);
    EXPECT_EQ(ctrl->state(), CPhotoPlayerCtrl::State::Playing);
    Run(1500);
    EXPECT_EQ(ctrl->state(), CPhotoPlayerCtrl::State::Stopped);
    // Play gives Playing and progress-started, the script's end gives progress-stopped and then
    // Restart.
    EXPECT_EQ(events.Ids(), (std::vector<int>{event::kPlaying, 171, 172, event::kRestart}));
    // Position reports come at most 100 ms apart, their times rising from the start.
    int last = 0;
    int positions = 0;
    for (const Seen& s : events.seen) {
        if (s.id != event::kProgress || s.code != kProgressPosition) continue;
        // Each position report must come at most 100 ms after the previous one and later than it;
        // a one-second script yields at least nine.
        EXPECT_LE(s.time - last, 100);
        EXPECT_GT(s.time, last);
        last = s.time;
        ++positions;
    }
    EXPECT_GE(positions, 9);
    // The second-last event is progress-stopped, just before Restart, and its time covers the
    // whole second.
    EXPECT_GE(events.seen[events.seen.size() - 2].time, 1000);  // the stop's time: the whole second
}

TEST_F(PhotoPlayer, PauseStopAndPlayWhilePlaying) {
    Load();
    wrapper.Play(0);
    Run(200);
    wrapper.Play(0);  // already playing: nothing
    wrapper.Pause();
    // The time right after Pause is what the Paused event must carry.
    const int pausedAt = ctrl->PlayedMs();
    Run(300);
    EXPECT_EQ(ctrl->PlayedMs(), pausedAt);  // no time passes while paused
    wrapper.Pause();  // already paused: nothing
    wrapper.Play(0);  // resumes
    Run(100);
    wrapper.Stop();
    wrapper.Stop();  // already stopped: nothing
    // Sound that finishes on its own after the host's Stop must add no Restart event.
    Run(1500);       // the sound's own stop is no script end
    EXPECT_EQ(events.Ids(), (std::vector<int>{event::kPlaying, 171, event::kPaused, event::kPlaying, 171,
                                              event::kStopped, 172}));
    const auto paused = std::find_if(events.seen.begin(), events.seen.end(),
                                     [](const Seen& s) { return s.id == event::kPaused; });
    ASSERT_NE(paused, events.seen.end());
    EXPECT_EQ(paused->time, pausedAt);
    EXPECT_GE(pausedAt, 200);
    // The final progress-stopped comes after the 100 ms played since resuming, so it lies at
    // pausedAt + 100 or more, and below pausedAt + 200.
    EXPECT_GE(events.seen.back().time, pausedAt + 100);
    EXPECT_LT(events.seen.back().time, pausedAt + 200);
    // Played again from the start after a stop.
    events.seen.clear();
    // After a stop, Play begins again from the start and runs to the script's end.
    wrapper.Play(0);
    Run(1500);
    EXPECT_EQ(events.Ids(), (std::vector<int>{event::kPlaying, 171, 172, event::kRestart}));
}

TEST_F(PhotoPlayer, NothingPlaysWithoutAScriptOrAfterTheWindowWent) {
    wrapper.LoadModel(Source("data/models/synthetic.tjm"));
    // A model without a script yields no events at all.
    wrapper.Play(0);
    Run(200);
    EXPECT_TRUE(events.seen.empty());
    Load();
    wrapper.Play(0);
    Run(100);
    // Destroying the host takes the control's window with it, and the model flag then reads 0.
    // Play and Stop afterwards are only required to return.
    win::DestroyWindow(host);  // the host's window goes first
    host = nullptr;
    EXPECT_EQ(wrapper.ModelLoaded(), 0);
    wrapper.Play(0);
    wrapper.Stop();
    Run(200);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(PhotoPlayerLibrary, QvDispatchCreatesItByClassIdentifier) {
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-photoplayer-root-"));
    // This runs qvdispatch with null audio, the headless presenter and a private data root. It
    // returns the exit status, or -1 if the process could not start or did not exit normally.
    auto run = [&](const std::string& args, std::string* out) {
        const std::string cmd = "QV_AUDIO=null QV_PRESENTER=headless " + Quote(QVDISPATCH_PATH) + " --data-root " +
                                Quote(root.path()) + " " + args + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out->append(buffer, n);
        const int status = ::pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    // Registration comes first so that creation by class identifier can find the library.
    ASSERT_EQ(run("register " + Quote(QVPHOTOPLAYER_PATH), &out), 0) << out;
    out.clear();
    EXPECT_EQ(run("create {1CC506A7-1B8D-11D4-BDD5-0060977007E0} put Setting46=99 get Setting46 get ModelLoaded "
                  "call LoadModel " + Quote(Source("data/models/synthetic.tjm")) + " get ModelLoaded get ScriptLoaded",
                  &out),
              0)
        << out;
    // There is one line per get and call: 99 for the setting, 0 before loading, 1 returned by
    // LoadModel, then 1 and 0 for the two flags.
    EXPECT_EQ(out, "99\n0\n1\n1\n0\n");
    out.clear();
    // Creation by program identifier must find the same class, with Setting55 still at its default
    // of 0.
    EXPECT_EQ(run("create QVPHOTO.PhotoPlayerCtrl.1 get Setting55", &out), 0) << out;
    EXPECT_EQ(out, "0\n");
}

}  // namespace

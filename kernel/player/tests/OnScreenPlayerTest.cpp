// The on-screen player in a headless window: voice scripts through the wave player on the
// null sound output and a test clock, text through espeak-ng and through the letter
// speaker, the voice settings, the expression and the idle timer, and painting.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kernel/job/JobServices.h"
#include "kernel/job/RenderJob.h"
#include "kernel/player/HeadPlayer.h"
#include "kernel/player/WavePlayer.h"
#include "kernel/player/WinPlayerWindow.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "render/face/Show.h"
#include "scriptfile/ScriptFile.h"

namespace win = platform::win;
using namespace kernel;

namespace {

// Sample data is found under QV_SOURCE_DIR, or two folders above the working folder when it is
// unset.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + relative;
}

// One notice as OnPlayerEvent received it; the defaulted equality lets whole sequences be compared
// with EXPECT_EQ.
struct Event {
    int event, value;
    bool operator==(const Event&) const = default;
};

// Records what the player does: every event, the time of each key that RecVisual poses with the
// mouth height just after it, and how many Visual calls carried a mouth shape.
class TestPlayer final : public CHeadPlayer {
public:
    TestPlayer() : CHeadPlayer(MakeShowFaceScene()) {}
    // Every event is recorded and answered with 1.
    int OnPlayerEvent(int event, int value) override {
        events.push_back({event, value});
        return 1;
    }
    // The time is taken before the base class poses the key and the height after, so heights[i] is
    // the mouth that keyTimes[i] produced.
    int RecVisual(const void* key) override {
        keyTimes.push_back(static_cast<const TPSKEY*>(key)->time);
        const int r = CHeadPlayer::RecVisual(key);
        heights.push_back(Pose().Height());
        return r;
    }
    // Only calls with a mouth shape are counted; a null mouth still goes through the base class.
    int Visual(uint32_t time, int ipa, int phone, uint32_t hints, const uint8_t* mouth) override {
        const int r = CHeadPlayer::Visual(time, ipa, phone, hints, mouth);
        if (mouth) ++mouths;
        return r;
    }
    bool Saw(int event) const {
        for (const Event& e : events)
            if (e.event == event) return true;
        return false;
    }
    std::vector<Event> events;
    std::vector<int> keyTimes, heights;
    std::atomic<int> mouths{0};
};

// Dispatches every message waiting on this thread and returns how many there were, 0 when the
// queue is empty.
int Pump() {
    win::MSG m;
    int n = 0;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::DispatchMessage(&m);
        ++n;
    }
    return n;
}

// A "px0" script: one second of tone, a key every 100 ms whose mouth opens on odd keys,
// word positions 1, 1, 7, 7, ...
std::string WriteVoiceScript(const std::string& path) {
    CScriptFile s;
    // 8000 samples at 8000 Hz make exactly one second of 16-bit mono sound, which is the 16000
    // bytes handed to EncodeVoice.
    const int rate = 8000;
    std::vector<int16_t> pcm(rate);
    // A sine advancing 0.05 radians a sample with amplitude 8000 stays well inside int16_t.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(8000 * std::sin(0.05 * double(i)));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    EXPECT_EQ(s.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 3, 0), 1);
    // 23 is the text's length without a terminating zero.
    s.SetText("one two three four five", 23);
    s.SetKeyCount(10);
    for (int i = 0; i < 10; ++i) {
        TPSKEY& k = s.Keys()[size_t(i)];
        // Ten keys at 0, 100, ..., 900 ms.
        k.time = 100 * i;
        k.mouthPresent = 1;
        k.mouthWidth = 128;
        // Odd keys are fully open (255) and even keys closed (0); for example, key 3 at 300 ms is
        // open.
        k.mouthHeight = uint8_t(i % 2 ? 255 : 0);
        // Pairs of keys share a value: keys 0 and 1 give 1, keys 2 and 3 give 7, and keys 8 and 9
        // give 25.
        k.aux = 1 + 6 * (i / 2);
    }
    // Here Write reports success with 0, while EncodeVoice reports it with 1.
    EXPECT_EQ(s.Write(path.c_str(), 1), 0);
    return path;
}

class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock drives the window timers; the idle timer tests move it with
        // AdvanceClock.
        win::UseVirtualClock();
        ASSERT_TRUE(dir.Create("qv-onscreen-"));
        // Each wave player the player makes plays into the null backend, whose test clock Run
        // advances. TearDown resets the factory so later tests do not inherit it.
        SetWavePlayerFactory([this](CPlayerBase& p) { return std::make_shared<CWavePlayer>(&p, &backend); });
        win::WNDCLASS wc;
        // The class is registered once per process; later tests find it already there and reuse
        // it.
        if (!win::GetClassInfo(nullptr, "QvOnScreenTest", &wc)) {
            wc = win::WNDCLASS{};
            // The class procedure is DefWindowProc, so all player handling comes from the subclass
            // that MakeWinPlayerWindow installs.
            wc.lpfnWndProc = win::DefWindowProc;
            wc.lpszClassName = "QvOnScreenTest";
            ASSERT_NE(win::RegisterClass(wc), 0);
        }
        window = win::CreateWindowEx(0, "QvOnScreenTest", "face", win::WS_POPUP, 0, 0, 128, 128, nullptr, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The player goes first, while the window still exists, so its window object can still
        // kill the timer and restore the procedure.
        player.reset();
        if (window) win::DestroyWindow(window);
        SetWavePlayerFactory(nullptr);
        win::UseRealClock();
    }
    // A player with a window and the sample model; speech from `factory`.
    void Start(SpeechEngineFactory factory = EspeakEngineFactory()) {
        player = std::make_unique<TestPlayer>();
        player->SetAudioBackend(&backend);
        player->InitPlayer(std::move(factory));
        ASSERT_EQ(player->LoadModel(Source("data/models/synthetic.tjm").c_str()), 1);
        // A model loaded before there is a window is accepted and waits in state 1; SetWindow
        // brings it to state 2.
        EXPECT_EQ(player->ModelState(), 1);  // waits for the window
        ASSERT_EQ(player->SetWindow(MakeWinPlayerWindow(window, *player)), 1);
        ASSERT_EQ(player->ModelState(), 2);
        // A fixed seed makes the player's random choices the same from run to run.
        player->Rng().Seed(3);
    }
    // Moves the sound clock on in 10 ms steps, dispatching the window's messages.
    void Run(int ms) {
        // Each 10 ms step advances the sound clock and then dispatches what the step caused. A
        // length that is not a multiple of 10 rounds up, so Run(15) makes two steps.
        for (int t = 0; t < ms; t += 10) {
            clock->Advance(10);
            Pump();
        }
    }

    platform::diag::Capture quiet;
    platform::io::PrivateTempDir dir;
    // Shared between the test, which advances it, and the null backend built from it.
    std::shared_ptr<platform::audio::TestClock> clock = std::make_shared<platform::audio::TestClock>();
    platform::audio::NullAudioBackend backend{clock};
    win::HWND window = nullptr;
    std::unique_ptr<TestPlayer> player;
};

TEST_F(OnScreen, VoiceScriptMovesTheMouthKeyByKey) {
    Start();
    const std::string script = WriteVoiceScript(dir.path() + "/voice.tps");
    ASSERT_EQ(player->LoadScript((dir.path() + "/voice.jpg").c_str(), 1), 1);  // the extension becomes .TPS/.tps
    EXPECT_EQ(player->events, (std::vector<Event>{{kEventScriptLoaded, 0}}));
    player->events.clear();
    // Play returns 0 here even though playing starts, as IsPlaying shows.
    EXPECT_EQ(player->Play(0), 0);
    EXPECT_TRUE(player->IsPlaying());
    // 1200 ms covers the one-second sound with 200 ms to spare.
    Run(1200);
    EXPECT_FALSE(player->IsPlaying());
    // Each finished buffer poses the key that starts the next one.
    EXPECT_EQ(player->keyTimes, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
    // The mouth eases open on the odd keys and closed on the even ones.
    ASSERT_EQ(player->heights.size(), 9u);
    // Index i holds the key at 100*(i+1) ms, so even indices are the open keys 100, 300, ..., 900,
    // each taller than the closed pose before it; index 0 is compared with 0.
    for (size_t i = 0; i < 9; i += 2) EXPECT_GT(player->heights[i], i ? player->heights[i - 1] : 0) << i;
    // Odd indices are the closed keys 200, 400, ..., 800, each lower than the open pose just
    // before it.
    for (size_t i = 1; i < 9; i += 2) EXPECT_LT(player->heights[i], player->heights[i - 1]) << i;
    // Start, the word positions as they change, then the end of the text and the stop.
    const std::vector<Event> expected = {{kEventStart, 0},    {kEventPosition, 1},  {kEventPosition, 7},
                                         {kEventPosition, 13}, {kEventPosition, 19}, {kEventPosition, 25},
                                         {kEventEndOfText, 0}, {kEventStop, 0}};
    // Position 1 comes from keys 0 and 100, 7 from 200 and 300, and so on up to 25 from 800 and
    // 900; each value is reported once, when it changes.
    EXPECT_EQ(player->events, expected);
    // The last reported position can still be read after the stop.
    EXPECT_EQ(player->GetPosition(), 25);
}

TEST_F(OnScreen, PauseResumeStopAndSeek) {
    Start();
    WriteVoiceScript(dir.path() + "/voice.tps");
    ASSERT_EQ(player->LoadScript((dir.path() + "/voice.tps").c_str(), 1), 1);
    player->events.clear();
    player->Play(0);
    Run(250);
    const size_t before = player->keyTimes.size();
    // By 250 ms at least the key at 100 ms has been posed.
    EXPECT_GE(before, 1u);
    // A paused player still counts as playing, and the expected events below show that the pause
    // reports a stop.
    EXPECT_EQ(player->Pause(), 1);
    EXPECT_TRUE(player->IsPaused());
    EXPECT_TRUE(player->IsPlaying());
    Run(500);  // nothing moves while paused
    EXPECT_EQ(player->keyTimes.size(), before);
    // Play on a paused player resumes: after the second start the next position is 13, not 1
    // again.
    player->Play(0);  // resumes
    EXPECT_FALSE(player->IsPaused());
    Run(200);
    EXPECT_GT(player->keyTimes.size(), before);
    EXPECT_EQ(player->Stop(), 1);
    EXPECT_FALSE(player->IsPlaying());
    const std::vector<Event> expected = {{kEventStart, 0}, {kEventPosition, 1}, {kEventPosition, 7},
                                         {kEventStop, 0},  {kEventStart, 0},    {kEventPosition, 13},
                                         {kEventStop, 0}};
    EXPECT_EQ(player->events, expected);
    const size_t stopped = player->keyTimes.size();
    // Once stopped, moving the clock poses no further key.
    Run(300);
    EXPECT_EQ(player->keyTimes.size(), stopped);

    // A change of the tag switches ends the playing; the key switches do not.
    player->Play(0);
    Run(100);
    // Clearing the flag with value 16 leaves playing on; clearing the flag with value 2 as well
    // ends it.
    EXPECT_EQ(player->SetApplyFlags(255 & ~16u), 1);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->SetApplyFlags(255 & ~16u & ~2u), 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetApplyFlags(), 255 & ~16u & ~2u);

    // From a seek: the first buffer starts at 550 ms, the next one with the key of 600 ms.
    player->keyTimes.clear();
    // A seek to 550 ms starts inside a buffer. Because each finished buffer poses the key that
    // starts the next one, the first posed key is 600 and the last is 900.
    player->Play(550);
    Run(800);
    ASSERT_FALSE(player->keyTimes.empty());
    EXPECT_EQ(player->keyTimes.front(), 600);
    EXPECT_EQ(player->keyTimes.back(), 900);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(OnScreen, TypedTextThroughTheEnginePosesTheMouthAndReportsWords) {
    Start();
    // On failure the streamed Error() tells why the engine could not be started.
    ASSERT_TRUE(player->Engine()->HasEngine()) << player->Engine()->Error();
    EXPECT_NE(player->GetVoiceMode(), (std::array<uint8_t, 16>{}));
    // Positions count in the text without the leading <:)> tag: Hello at 0, there at 6, my at 13,
    // friend at 16.
    ASSERT_EQ(player->SpeakText("<:)>Hello there, my friend"), 1);
    Run(8000);  // the sample model speaks slowly
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_GT(player->mouths.load(), 5);
    std::vector<int> words;
    for (const Event& e : player->events)
        if (e.event == kEventPosition) words.push_back(e.value);
    EXPECT_EQ(words, (std::vector<int>{0, 6, 13, 16}));  // where the words begin
    ASSERT_GE(player->events.size(), 3u);
    EXPECT_EQ(player->events.front(), (Event{kEventStart, 0}));
    // The end of the text is reported just before the closing stop.
    EXPECT_EQ(player->events[player->events.size() - 2], (Event{kEventEndOfText, 0}));
    EXPECT_EQ(player->events.back(), (Event{kEventStop, 0}));
}

TEST_F(OnScreen, SpeechPausesResumesAndStops) {
    Start();
    ASSERT_EQ(player->SpeakText("one two three four five six"), 1);
    Run(400);
    const int before = player->mouths.load();
    EXPECT_GT(before, 0);
    EXPECT_EQ(player->Pause(), 1);
    // Pausing speech reports a stop at once and resuming reports a start, although IsPlaying stays
    // true in between.
    EXPECT_EQ(player->events.back(), (Event{kEventStop, 0}));
    EXPECT_TRUE(player->IsPlaying());
    Run(1000);
    EXPECT_EQ(player->mouths.load(), before);  // the face waits with the sound
    player->Play(0);
    EXPECT_EQ(player->events.back(), (Event{kEventStart, 0}));
    Run(400);
    EXPECT_GT(player->mouths.load(), before);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    // Dispatches what was queued before the stop, so the count below is taken after it.
    Pump();
    const int stopped = player->mouths.load();
    Run(1000);
    EXPECT_EQ(player->mouths.load(), stopped);
    // A stopped utterance never reports reaching the end of its text.
    EXPECT_FALSE(player->Saw(kEventEndOfText));
}

TEST_F(OnScreen, TextScriptPlaysThroughTheEngine) {
    Start();
    // A "ps2" text script: the header, no nodes, the text and its terminating zero.
    const std::string text = "Good morning";
    // Twelve header bytes as this test builds them: "ps2" and a zero, four zero bytes, then the
    // text length (12) in the first byte of a four-byte field.
    std::vector<uint8_t> bytes = {'p', 's', '2', 0, 0, 0, 0, 0, uint8_t(text.size()), 0, 0, 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir.path() + "/text.tps", bytes));
    ASSERT_EQ(player->LoadScript((dir.path() + "/text.tps").c_str(), 1), 1);
    player->Play(0);
    Run(6000);
    EXPECT_GT(player->mouths.load(), 3);
    EXPECT_TRUE(player->Saw(kEventPosition));
    EXPECT_TRUE(player->Saw(kEventEndOfText));
}

TEST_F(OnScreen, LetterSpeakerWhenNoEngineCanBeSelected) {
    // The factory gives no engine and a reason, so the player has to fall back to the letter
    // speaker.
    Start([](std::string* why) {
        *why = "no engine here";
        return std::unique_ptr<platform::speech::SpeechEngine>();
    });
    ASSERT_EQ(player->SpeakText("Hi."), 1);
    EXPECT_TRUE(player->Engine()->SubstituteMode());
    // The letter speaker runs on its own thread in real time (80 ms a character).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!player->Saw(kEventStop) && std::chrono::steady_clock::now() < until) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Pump();
    // Three characters, H, i and the full stop, give three mouth shapes.
    EXPECT_EQ(player->mouths.load(), 3);
    EXPECT_EQ(player->Pose().Height(), 0);  // the full stop closes the mouth at once
    EXPECT_EQ(player->events.front(), (Event{kEventStart, 0}));
    EXPECT_EQ(player->events.back(), (Event{kEventStop, 0}));
    EXPECT_FALSE(player->Saw(kEventPosition));
    // Settings are accepted and leave the engine alone.
    EXPECT_EQ(player->SetPitchPercent(30), 1);
    EXPECT_EQ(player->GetPitchPercent(), 30);
}

TEST_F(OnScreen, PercentSettingsMapOntoTheEnginesRanges) {
    Start();
    CTtsEngine& tts = *player->Engine();
    ASSERT_TRUE(tts.HasEngine()) << tts.Error();
    int32_t pmin = 0, pmax = 0, smin = 0, smax = 0;
    tts.PitchRange(pmin, pmax);
    tts.SpeedRange(smin, smax);
    ASSERT_LT(pmin, pmax);
    ASSERT_LT(smin, smax);
    struct Case {
        int percent;
    };
    // For each percent p the engine value must be min + p*(max - min)/100 worked in 64 bits. The
    // volume puts p*65535/100 into each 16-bit half, so 50 gives 32767 in both halves.
    for (const int percent : {0, 25, 50, 100}) {
        player->SetPitchPercent(percent);
        player->SetSpeedPercent(percent);
        player->SetVolumePercent(percent);
        EXPECT_NEAR(tts.GetPitch(), pmin + int64_t(percent) * (pmax - pmin) / 100, 1) << percent;
        EXPECT_NEAR(tts.GetSpeed(), smin + int64_t(percent) * (smax - smin) / 100, 1) << percent;
        const uint32_t half = uint32_t(percent) * 65535u / 100u;
        EXPECT_EQ(tts.GetVolume(), half | half << 16) << percent;
        // Pitch and speed read back through the engine's whole-number values, so they may come
        // back one off.
        EXPECT_NEAR(player->GetPitchPercent(), percent, 1);
        EXPECT_NEAR(player->GetSpeedPercent(), percent, 1);
        EXPECT_EQ(player->GetVolumePercent(), percent);
    }
    player->SetPitchPercent(250);  // beyond the range: its end
    EXPECT_EQ(tts.GetPitch(), pmax);
}

TEST_F(OnScreen, ExpressionChangeRestartsTheIdleTimer) {
    Start();
    // Idle mode -1 leaves the timer stopped, so its start below can only come from SetExpression.
    player->SetIdleMode(-1);
    EXPECT_FALSE(player->IdleTimerRunning());
    ASSERT_GT(player->GetExpressionCount(), 3);
    // An index equal to the expression count is refused.
    EXPECT_EQ(player->SetExpression(player->GetExpressionCount()), 0);
    EXPECT_EQ(player->SetExpression(1), 1);
    EXPECT_EQ(player->GetExpression(), 1);
    EXPECT_TRUE(player->IdleTimerRunning());
    // 15 ticks of 100 ms: after 14 advances the timer still runs, and the 15th stops it.
    EXPECT_EQ(player->IdleTicksLeft(), 15);
    for (int i = 0; i < 14; ++i) {
        win::AdvanceClock(100);
        Pump();
    }
    EXPECT_TRUE(player->IdleTimerRunning());
    win::AdvanceClock(100);
    Pump();
    EXPECT_FALSE(player->IdleTimerRunning());
    // By name and by level the same; an unchanged value leaves the timer alone.
    EXPECT_EQ(player->SetExpression(1), 1);
    EXPECT_FALSE(player->IdleTimerRunning());
    // Levels above 100 are refused; 60 is a change from the current level and restarts the timer.
    EXPECT_EQ(player->SetLevel(101), 0);
    EXPECT_EQ(player->SetLevel(60), 1);
    EXPECT_TRUE(player->IdleTimerRunning());
    const std::string name = player->Face().Scene()->ExpressionName(2);
    EXPECT_EQ(player->SetExpressionByName(name.c_str()), 1);
    EXPECT_EQ(player->GetExpression(), 2);
    EXPECT_EQ(player->SetExpressionByName("no such face"), 0);
    // Idle motion keeps the timer going; mode 0 lets it run 25 more ticks.
    player->SetIdleMode(-1);
    // Turning idle motion on starts the timer, and 40 ticks later it is still running.
    player->SetIdleMode(1);
    EXPECT_TRUE(player->IdleTimerRunning());
    for (int i = 0; i < 40; ++i) {
        win::AdvanceClock(100);
        Pump();
    }
    EXPECT_TRUE(player->IdleTimerRunning());
    player->SetIdleMode(0);
    // Mode 0 leaves 25 ticks, which is 2.5 seconds of the 100 ms timer.
    EXPECT_EQ(player->IdleTicksLeft(), 25);
    for (int i = 0; i < 25; ++i) {
        win::AdvanceClock(100);
        Pump();
    }
    EXPECT_FALSE(player->IdleTimerRunning());
}

// A key's level (0..255) becomes the expression level in percent; a key that did not come
// through a script reader, whatever its level, poses without overflow.
TEST_F(OnScreen, KeyLevelsBecomePercentWithoutOverflow) {
    Start();
    struct Case {
        int32_t level;
        int percent;
    };
    // 128 gives 50 and 255 gives 99, as level*100/256 rounded down would; INT32_MAX gives 100 and
    // INT32_MIN gives 0.
    for (const Case& c : {Case{0, 0}, Case{128, 50}, Case{255, 99}, Case{INT32_MAX, 100}, Case{INT32_MIN, 0}}) {
        SCOPED_TRACE(c.level);
        TPSKEY key;
        key.mouthPresent = 1;
        key.expressionLevel = c.level;
        // PoseStill returns 1 for each of these keys, however far out of range its level is.
        ASSERT_EQ(player->PoseStill(&key, 1), 1);
        EXPECT_EQ(player->GetLevel(), c.percent);
    }
}

TEST_F(OnScreen, PaintDrawsThePoseIntoTheDeviceContext) {
    Start();
    // Idle motion is turned off so that only ApplyKey changes the pose between the paints.
    player->SetIdleMode(-1);
    win::HDC screen = win::GetDC(window);
    // The paints go into a 128 x 128 memory bitmap, which GetPixel can read back.
    win::HDC dc = win::CreateCompatibleDC(screen);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 128, 128);
    win::SelectObject(dc, bitmap);
    auto grab = [&] {
        std::vector<win::COLORREF> pixels;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) pixels.push_back(win::GetPixel(dc, x, y));
        return pixels;
    };
    const std::vector<win::COLORREF> blank = grab();
    ASSERT_EQ(player->Paint(dc), 1);
    const std::vector<win::COLORREF> closed = grab();
    TPSKEY open;
    open.mouthPresent = 1, open.mouthWidth = 128, open.mouthHeight = 255;
    ASSERT_EQ(player->ApplyKey(open), 1);
    // Height 255 is the fully open mouth, and Pose().Height() reports it back unchanged.
    EXPECT_EQ(player->Pose().Height(), 255);
    ASSERT_EQ(player->Paint(dc), 1);
    const std::vector<win::COLORREF> opened = grab();
    int drawn = 0, lower = 0, upper = 0;
    for (size_t i = 0; i < blank.size(); ++i) {
        drawn += blank[i] != closed[i];
        // i / 128 is the row; rows 64 to 127 count as the lower half.
        if (closed[i] != opened[i]) (i / 128 >= 64 ? lower : upper)++;
    }
    // More than half of the 16384 pixels must differ from the blank bitmap.
    EXPECT_GT(drawn, 128 * 128 / 2);  // the face fills the picture
    EXPECT_GT(lower, 30);             // the open mouth, low in the picture
    EXPECT_GT(lower, 2 * upper) << lower << " below, " << upper << " above";
    // A smaller window: the picture follows the new size.
    ASSERT_EQ(player->Resize(64, 64), 1);
    win::RECT all{0, 0, 128, 128};
    win::FillRect(dc, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
    ASSERT_EQ(player->Paint(dc), 1);
    EXPECT_NE(win::GetPixel(dc, 32, 32), win::RGB(0, 0, 0));
    EXPECT_EQ(win::GetPixel(dc, 100, 100), win::RGB(0, 0, 0));
    win::DeleteDC(dc);
    win::DeleteObject(bitmap);
    win::ReleaseDC(window, screen);
}

// A window of another shape than the photo shows it fitted between black bars, as the window
// of its own shape shows it.
TEST_F(OnScreen, AWindowOfAnotherShapeShowsThePhotoFitted) {
    Start();
    player->SetIdleMode(-1);
    win::HDC screen = win::GetDC(window);
    win::HDC dc = win::CreateCompatibleDC(screen);
    win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 128, 128);
    win::SelectObject(dc, bitmap);
    const auto paint = [&](int width, int height) {
        EXPECT_EQ(player->Resize(width, height), 1);
        win::RECT all{0, 0, 128, 128};
        // Every paint first fills white, so any bar pixel left unpainted would show up as not
        // black.
        win::FillRect(dc, &all, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
        EXPECT_EQ(player->Paint(dc), 1);
        std::vector<win::COLORREF> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(win::GetPixel(dc, x, y));
        return pixels;
    };
    const std::vector<win::COLORREF> square = paint(64, 64);
    struct Case {
        int width, height, left, top;
    };
    // In 128 x 64 the 64 x 64 picture starts at left 32, which is (128 - 64) / 2; in 64 x 128 it
    // starts at top 32.
    for (const Case& c : {Case{128, 64, 32, 0}, Case{64, 128, 0, 32}}) {
        const std::vector<win::COLORREF> shown = paint(c.width, c.height);
        int bars = 0, differ = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const win::COLORREF p = shown[size_t(y * c.width + x)];
                const int sx = x - c.left, sy = y - c.top;
                // Outside the square each pixel must be black; inside it must equal the square
                // window's pixel at the shifted place.
                if (sx < 0 || sy < 0 || sx >= 64 || sy >= 64) bars += p != win::RGB(0, 0, 0);
                else differ += p != square[size_t(sy * 64 + sx)];
            }
        EXPECT_EQ(bars, 0) << c.width << "x" << c.height << ": bar pixels that are not black";
        EXPECT_EQ(differ, 0) << c.width << "x" << c.height << ": pixels unlike the square window's";
    }
    win::DeleteDC(dc);
    win::DeleteObject(bitmap);
    win::ReleaseDC(window, screen);
}

TEST_F(OnScreen, WithoutAWindowTheModelWaitsAndScriptsToo) {
    // With no sound backend and no window, both loads are only recorded and each returns 1.
    player = std::make_unique<TestPlayer>();
    player->InitPlayer(EspeakEngineFactory());
    EXPECT_EQ(player->LoadModel("/no/such/model.tjm"), 1);
    EXPECT_EQ(player->ModelState(), 1);
    EXPECT_EQ(player->LoadScript("/no/such/script.tps", 0), 1);
    EXPECT_EQ(player->Play(0), 0);
    // The window comes: both loads fail now, with their status codes.
    EXPECT_EQ(player->SetWindow(MakeWinPlayerWindow(window, *player)), 1);
    EXPECT_EQ(player->ModelState(), 0);
    EXPECT_EQ(player->Status(), kPlayerBadScript);
    EXPECT_EQ(player->ReloadScript(), 0);
    // Passing no window gives 0.
    EXPECT_EQ(player->SetWindow(nullptr), 0);
}

TEST(OnScreenKernel, TheJobMakesAWavePlayerAndNeverOpensIt) {
    platform::diag::Capture quiet;
    CRenderJob job{0, MakeJobServices()};
    job.InitPlayer();
    // InitPlayer makes a wave player, but nothing in this test opens it.
    ASSERT_NE(job.WavePlayer(), nullptr);
    EXPECT_FALSE(job.WavePlayer()->IsOpen());
    EXPECT_FALSE(job.IsPlaying());
#if defined(__x86_64__) || defined(__i386__)
    // Checked only on x86 builds.
    EXPECT_EQ(CHeadPlayer::HasMmx(), 1);
#endif
}

}  // namespace

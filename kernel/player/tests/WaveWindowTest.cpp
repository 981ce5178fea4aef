// The wave player with a notify window of the window layer: done notices wait in the
// window's queue and reach the player on the window's thread.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/player/WavePlayer.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/win/User.h"
#include "scriptfile/ScriptFile.h"

namespace win = platform::win;
using namespace platform::audio;

namespace {

// Registers a window class whose procedure hands done messages to the player held in gWave, then
// plays half a second of encoded tone through the null backend on a test clock. Buffers finish as
// the clock moves, but their keys reach the player only when pump() dispatches the queued messages
// on the test's own thread. gWave must be set before any pump and cleared before the window is
// destroyed.
kernel::CWavePlayer* gWave = nullptr;

// Only done messages, and only while gWave is set, go to the player; every other message gets
// default handling.
win::LRESULT PlayerWindowProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (gWave && msg == kWaveOutDoneMessage) {
        gWave->OnBufferDone(WaveBufferOfMessage(msg, l));
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

class ThreadPlayer final : public kernel::CPlayerBase {
public:
    int RecVisual(const void* key) override {
        times.push_back(static_cast<const TPSKEY*>(key)->time);
        threads.push_back(std::this_thread::get_id());
        return 0;
    }
    int AudioStop() override { return ++stops, 0; }
    std::vector<int> times;
    std::vector<std::thread::id> threads;
    int stops = 0;
};

// Drains the calling thread's queue without waiting and returns how many messages it dispatched,
// which the test checks against finished buffers.
int pump() {
    win::MSG m;
    int n = 0;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::DispatchMessage(&m);
        ++n;
    }
    return n;
}

}  // namespace

TEST(WaveWindow, DoneMessagesReachThePlayerOnTheWindowsThread) {
    win::WNDCLASS wc;
    // The class may already exist if the test runs again in the same process, so it is registered
    // only once.
    if (!win::GetClassInfo(nullptr, "QvWavePlayerTest", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = PlayerWindowProc;
        wc.lpszClassName = "QvWavePlayerTest";
        ASSERT_NE(win::RegisterClass(wc), 0);
    }
    win::HWND window = win::CreateWindowEx(0, "QvWavePlayerTest", "player", 0, 0, 0, 100, 100, nullptr, nullptr,
                                           nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    // Half a second of tone, a key every 50 ms.
    std::vector<int16_t> pcm(4000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(0.05 * i));
    const WAVEFORMATEX format = platform::wave::MakePcmFormat(8000, 16, 1);
    CScriptFile script;
    script.SetText("", 0);
    // 8000 bytes is the 4000 samples of 16 bits.
    ASSERT_EQ(script.EncodeVoice(&format, reinterpret_cast<const char*>(pcm.data()), 8000, 3, 0), 1);
    int keyCount = 10;
    std::vector<TPSKEY> keys(10);
    for (int i = 0; i < 10; ++i) keys[i].time = 50 * i;

    auto clock = std::make_shared<TestClock>();
    NullAudioBackend backend(clock);
    ThreadPlayer player;
    kernel::CWavePlayer wave(&player, &backend);
    gWave = &wave;
    WinWaveNotifyWindow notify(window);
    wave.SetNotifyWindow(&notify);
    ASSERT_EQ(wave.Open(&script.m_param, script.m_voiceData.data(), &keyCount, keys.data(), 1), 1);
    ASSERT_EQ(wave.Start(), 1);
    // 20 steps of 10 ms reach 200 ms, so the buffers ending at keys 50, 100, 150 and 200 have
    // finished.
    for (int t = 0; t < 200; t += 10) clock->Advance(10);
    EXPECT_TRUE(player.times.empty());  // nothing until the window's thread dispatches
    EXPECT_EQ(pump(), 4);
    EXPECT_EQ(player.times, (std::vector<int>{50, 100, 150, 200}));
    for (auto id : player.threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Close with pump while a done message waits: it is dispatched and changes nothing.
    clock->Advance(50);
    wave.Close(1);
    // Close(1) already dispatched the message left waiting at 250 ms, so nothing remains and no
    // key is added.
    EXPECT_EQ(pump(), 0);
    EXPECT_EQ(player.times.size(), 4u);
    EXPECT_EQ(player.stops, 1);
    gWave = nullptr;
    win::DestroyWindow(window);
}

// Done notices of a stream reach a window of the window layer as messages, in the order
// the device finished the buffers, and only when the window's thread takes them.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/null/NullAudio.h"
#include "platform/audio/window/WaveWindow.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

namespace win = platform::win;
using namespace platform::audio;

namespace {

// One recorded message; the tests compare whole vectors of these with the defaulted equality, so
// order and both fields count.
struct Seen {
    win::UINT message;
    uintptr_t buffer;  // the buffer's user value, or the lParam of any other message
    bool operator==(const Seen&) const = default;
};
// Filled only by Procedure and cleared at the start of each test, so it holds exactly what the
// window's procedure was handed, in the order it was handed.
std::vector<Seen> gSeen;
// The thread that created the window; Procedure checks that every wave message is handled there.
std::thread::id gWindowThread;

win::LRESULT Procedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == kWaveOutDoneMessage || msg == kWaveInDataMessage) {
        EXPECT_EQ(std::this_thread::get_id(), gWindowThread);
        // Passing msg as the expected kind makes both output and input messages give their buffer
        // back.
        WaveBuffer* b = WaveBufferOfMessage(msg, l, msg);
        EXPECT_EQ(b ? b->user : 0, w);  // the tag travels in wParam
        gSeen.push_back({msg, b ? b->user : 0});
        return 0;
    }
    // A marker message, recorded with its lParam, that shows which messages DispatchPendingDone
    // leaves in the queue.
    if (msg == win::WM_USER + 1) {
        gSeen.push_back({msg, static_cast<uintptr_t>(l)});
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

win::HWND MakeWindow() {
    win::WNDCLASS wc;
    // Both tests use this class, so it is registered only when GetClassInfo does not find it
    // already.
    if (!win::GetClassInfo(nullptr, "QvWaveWindowTest", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = Procedure;
        wc.lpszClassName = "QvWaveWindowTest";
        EXPECT_NE(win::RegisterClass(wc), 0);
    }
    return win::CreateWindowEx(0, "QvWaveWindowTest", "wave", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(WaveWindow, DoneNoticesWaitInTheWindowsQueueInOrder) {
    gSeen.clear();
    gWindowThread = std::this_thread::get_id();
    win::HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    WinWaveNotifyWindow notify(window);

    auto clock = std::make_shared<TestClock>();
    NullAudioBackend backend(clock);
    std::unique_ptr<WaveOut> out;
    ASSERT_EQ(backend.OpenWaveOut("", platform::wave::MakePcmFormat(8000, 16, 1),
                                  [&](WaveBuffer* b) { notify.PostDone(b); }, &out),
              AudioResult::Ok);
    std::vector<std::vector<char>> data;
    std::vector<std::unique_ptr<WaveBuffer>> buffers;
    for (int ms : {10, 20, 30}) {
        // At 8000 Hz, 16 bits and one channel, a millisecond is 16 bytes, so the buffers hold 160,
        // 320 and 480 bytes and, played back to back, finish at 10, 30 and 60 ms.
        auto& d = data.emplace_back(static_cast<size_t>(ms) * 16);
        auto& b = buffers.emplace_back(std::make_unique<WaveBuffer>());
        b->data = d.data();
        b->bytes = static_cast<uint32_t>(d.size());
        // Read after the push, so the tags are 101, 102 and 103.
        b->user = 100 + buffers.size();
        ASSERT_EQ(out->Prepare(b.get()), AudioResult::Ok);
        ASSERT_EQ(out->Write(b.get()), AudioResult::Ok);
    }
    win::PostMessage(window, win::WM_USER + 1, 0, 7);  // not a wave message: left in the queue
    // At 35 ms the first two buffers (ending at 10 and 30 ms) are done and posted; the third,
    // ending at 60 ms, is not.
    clock->Advance(35);
    EXPECT_TRUE(gSeen.empty());  // nothing before the window's thread takes them
    // Takes only the window's done messages, so the earlier marker stays queued.
    notify.DispatchPendingDone();
    EXPECT_EQ(gSeen, (std::vector<Seen>{{kWaveOutDoneMessage, 101}, {kWaveOutDoneMessage, 102}}));
    clock->Advance(30);
    notify.DispatchPendingDone();
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
    EXPECT_EQ(gSeen, (std::vector<Seen>{{kWaveOutDoneMessage, 101},
                                        {kWaveOutDoneMessage, 102},
                                        {kWaveOutDoneMessage, 103},
                                        {win::WM_USER + 1, 7}}));
    for (auto& b : buffers) EXPECT_EQ(out->Unprepare(b.get()), AudioResult::Ok);
    EXPECT_EQ(out->Close(), AudioResult::Ok);
    out.reset();
    win::DestroyWindow(window);
}

TEST(WaveWindow, EachMessageCarriesItsBufferOnlyForItsOwnKind) {
    gSeen.clear();
    gWindowThread = std::this_thread::get_id();
    win::HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    WinWaveNotifyWindow input(window, kWaveInDataMessage);
    WaveBuffer b;
    b.user = 5;
    ASSERT_TRUE(input.PostDone(&b));
    input.DispatchPendingDone();
    EXPECT_EQ(gSeen, (std::vector<Seen>{{kWaveInDataMessage, 5}}));

    const auto l = reinterpret_cast<win::LPARAM>(&b);
    EXPECT_EQ(WaveBufferOfMessage(kWaveOutDoneMessage, l), &b);
    // The default expected kind is the output done message, so an input message's lParam gives
    // null unless its own kind is passed.
    EXPECT_EQ(WaveBufferOfMessage(kWaveInDataMessage, l), nullptr);
    EXPECT_EQ(WaveBufferOfMessage(kWaveInDataMessage, l, kWaveInDataMessage), &b);
    win::DestroyWindow(window);
    EXPECT_FALSE(input.PostDone(&b));  // the window is gone
}

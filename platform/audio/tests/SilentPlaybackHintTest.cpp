// The person is told once, in a box on the window thread, that the voice plays without sound
// when no sound device opens; a silent output chosen on purpose tells nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/audio/window/SilentPlaybackHint.h"
#include "platform/diag/Diagnostics.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"

namespace win = platform::win;
using namespace platform::audio;

namespace {

// One box the responder was asked to show: its caption, its text, and the thread that asked.
struct Box {
    std::string caption, text;
    std::thread::id thread;
};

// Runs every message waiting for this thread, so what was posted to the window thread is carried
// out here.
void PumpAll() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
}

// Each open fails on the missing ALSA device and ends on the null backend, so the silent-playback
// notice fires.
std::unique_ptr<AudioBackend> MissingDeviceElseNull() {
    AudioSetting missing;
    EXPECT_TRUE(ParseAudioSetting("alsa:no-such-device-here", &missing, nullptr));
    return std::make_unique<FallbackAudioBackend>(MakeAudioBackend(missing), std::make_unique<NullAudioBackend>());
}

}  // namespace

TEST(SilentPlaybackHint, ABoxOnTheWindowThreadOnceWhenPlaybackFallsBackToSilence) {
    std::vector<Box> boxes;
    // Stands in for showing a box and answers OK. The recorded thread id lets the test check where
    // the box came from.
    win::SetMessageBoxResponder([&](const win::MessageBoxRecord& r) {
        boxes.push_back({r.caption, r.text, std::this_thread::get_id()});
        return win::IDOK;
    });
    // The name given here becomes each box's caption.
    InstallSilentPlaybackHint("Hint test");
    // Collects the diagnostics the failing opens write, for the span of the test.
    platform::diag::Capture quiet;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<AudioBackend>()> make;
        size_t boxes;
    };
    const Case cases[] = {
        {"null chosen", [] { return MakeAudioBackend({AudioSetting::Kind::Null, ""}); }, 0},
        {"no device, fell back", MissingDeviceElseNull, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto backend = c.make();
        for (int i = 0; i < 3; ++i) {
            // Playback opens on a worker, which never touches a window.
            const size_t before = boxes.size();
            std::thread worker([&] {
                std::unique_ptr<WaveOut> out;
                EXPECT_EQ(backend->OpenWaveOut("", platform::wave::MakePcmFormat(8000, 16, 1), nullptr, &out), AudioResult::Ok);
            });
            worker.join();
            // The open on the worker has returned, yet no box has come: the hint only shows when
            // this thread runs its messages.
            EXPECT_EQ(boxes.size(), before);
            PumpAll();
        }
        // After three opens and three pumps, the chosen null backend has shown no box and the
        // fallback exactly one.
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].caption, "Hint test");
            EXPECT_EQ(boxes[0].text, kSilentPlaybackHintText);
            EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
        }
        boxes.clear();
    }
    // Taken away, the notice finds no window.
    RemoveSilentPlaybackHint();
    std::unique_ptr<WaveOut> out;
    // A fresh fallback pair, so its notice would fire again if a hint were still installed.
    EXPECT_EQ(MissingDeviceElseNull()->OpenWaveOut("", platform::wave::MakePcmFormat(8000, 16, 1), nullptr, &out), AudioResult::Ok);
    PumpAll();
    EXPECT_TRUE(boxes.empty());
    // Cleared so the responder, which holds a reference to this test's local vector, is not left
    // installed.
    win::SetMessageBoxResponder(nullptr);
}

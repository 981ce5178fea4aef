/*
 * Drives AlsaAudioBackend against ALSA's "null" PCM. The first test checks that done notices
 * arrive in write order through pause and restart, and that Reset hands back queued buffers. The
 * second checks that an unknown device and a three-channel format are refused.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/audio/alsa/AlsaAudio.h"

using namespace platform::audio;

// ALSA's "null" PCM needs no sound card: a short stream plays through it without error,
// with pause, restart and reset on the way.
TEST(AlsaBackend, PlaysThroughTheNullDevice) {
    AlsaAudioBackend backend("null");
    std::mutex m;
    std::condition_variable cv;
    std::vector<uintptr_t> done;
    std::unique_ptr<WaveOut> out;
    ASSERT_EQ(backend.OpenWaveOut("", platform::wave::MakePcmFormat(8000, 16, 1),
                                  [&](WaveBuffer* b) {
                                      std::lock_guard<std::mutex> lock(m);
                                      done.push_back(b->user);
                                      cv.notify_all();
                                  },
                                  &out),
              AudioResult::Ok);
    // 800 bytes of 16-bit mono are 400 frames, which is 50 ms at 8000 Hz.
    std::vector<std::vector<char>> data(4, std::vector<char>(800));  // 50 ms each
    std::vector<WaveBuffer> buffers(4);
    for (size_t i = 0; i < buffers.size(); ++i) {
        buffers[i].data = data[i].data();
        buffers[i].bytes = 800;
        // The user tag carries the buffer index so the order of done notices can be checked.
        buffers[i].user = i;
        ASSERT_EQ(out->Prepare(&buffers[i]), AudioResult::Ok);
    }
    // Written while paused, the buffers queue and play only after Restart.
    ASSERT_EQ(out->Pause(), AudioResult::Ok);
    ASSERT_EQ(out->Write(&buffers[0]), AudioResult::Ok);
    ASSERT_EQ(out->Write(&buffers[1]), AudioResult::Ok);
    ASSERT_EQ(out->Restart(), AudioResult::Ok);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done.size() == 2; }));
        EXPECT_EQ(done, (std::vector<uintptr_t>{0, 1}));
    }
    ASSERT_EQ(out->Pause(), AudioResult::Ok);
    ASSERT_EQ(out->Write(&buffers[2]), AudioResult::Ok);
    ASSERT_EQ(out->Write(&buffers[3]), AudioResult::Ok);
    // Reset while paused must return buffers 2 and 3 through the callback before it returns, since
    // the check below does not wait.
    ASSERT_EQ(out->Reset(), AudioResult::Ok);
    EXPECT_EQ(done, (std::vector<uintptr_t>{0, 1, 2, 3}));
    for (auto& b : buffers) EXPECT_EQ(out->Unprepare(&b), AudioResult::Ok);
    EXPECT_EQ(out->Close(), AudioResult::Ok);
}

TEST(AlsaBackend, RefusesUnknownDevicesAndFormats) {
    AlsaAudioBackend backend;
    std::unique_ptr<WaveOut> out;
    EXPECT_EQ(backend.OpenWaveOut("no-such-device-here", platform::wave::MakePcmFormat(8000, 16, 1), nullptr, &out),
              AudioResult::BadDevice);
    // A valid device with three channels is BadFormat, and out stays empty after both refusals.
    EXPECT_EQ(backend.OpenWaveOut("null", platform::wave::MakePcmFormat(8000, 16, 3), nullptr, &out), AudioResult::BadFormat);
    EXPECT_FALSE(out);
    // Listing works with or without sound cards; "null" is always configured.
    bool sawNull = false;
    for (const auto& d : backend.Devices(AudioDirection::Output)) sawNull |= d.id == "null";
    EXPECT_TRUE(sawNull);
}

// The headless road: workers run on a thread the caller waits for, the windowless
// playback run, and the mono fold's arithmetic.
#include <gtest/gtest.h>

#include "EditorTestUtil.h"
#include "voxbench/MonoFold.h"

namespace {
using namespace voxtest;

TEST(VoxBenchHeadless, PlayAllRunsTheKeysThroughTheNotifications) {
    TestEditor editor;
    // PlayAll reports 0 while no window has been applied, even before any wave or keys exist.
    EXPECT_EQ(0, editor.PlayAll(0)) << "no playback before ApplyWindow";
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(8000), 8000);
    editor.SetKeys({Key(0), Key(120), Key(480)});
    editor.events.clear();
    // With three keys, PlayAll returns 1, and each key yields a Visual event followed by a
    // WordPosition event at its time, in key order, all bracketed by AudioStart and AudioStop.
    EXPECT_EQ(1, editor.PlayAll(0));
    EXPECT_EQ((std::vector<std::string>{"AudioStart", "Visual 0", "WordPosition 0", "Visual 120", "WordPosition 120",
                                        "Visual 480", "WordPosition 480", "AudioStop"}),
              editor.events);
    editor.events.clear();
    editor.SetKeys({});
    // With no keys, PlaySection returns 0, yet audio still starts and stops with nothing between.
    EXPECT_EQ(0, editor.PlaySection());
    EXPECT_EQ((std::vector<std::string>{"AudioStart", "AudioStop"}), editor.events);
}

TEST(VoxBenchHeadless, FoldingChannelsTowardZero) {
    // Eight-bit input is unsigned and maps as (v - 128) * 256, so 0, 128 and 255 give -32768, 0
    // and 32512. Channels are averaged with truncation toward zero: 3 and 0 give 1, and -5 and 0
    // give -2.
    struct Case {
        uint16_t bits, channels;
        std::vector<uint8_t> in;
        std::vector<int16_t> out;
    } cases[] = {
        {8, 1, {0, 128, 255}, {-32768, 0, 32512}},
        {8, 3, {0, 0, 1}, {(-32768 * 2 - 32512) / 3}},
        {16, 2, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}, {32767, -32768}},
        {16, 2, {3, 0, 0, 0, 0xFB, 0xFF, 0, 0}, {1, -2}},
    };
    for (const Case& c : cases) {
        const WAVEFORMATEX f = platform::wave::MakePcmFormat(8000, c.bits, c.channels);
        // The folded size is two bytes for every frame of the input.
        ASSERT_EQ(c.out.size() * 2, voxbench::MonoFoldBytes(f, c.in.size()));
        std::vector<int16_t> got(c.out.size());
        voxbench::FoldToMono16(f, c.in.data(), c.in.size(), got.data());
        EXPECT_EQ(c.out, got) << c.bits << " bits, " << c.channels << " channels";
    }
}

// Reaches the editor's protected progress mode, worker thread and worker result, so a run can be
// checked for whether it started a worker.
struct Modes : TestEditor {
    int Run(int mode) {
        progressMode_ = mode;
        return RunWorkerHeadless();
    }
    // A result still at the -77 mark and no joinable thread mean no worker ran since Mark.
    bool StartedAWorker() const { return worker_.joinable() || workerResult_ != -77; }
    void Mark() { workerResult_ = -77; }
};

TEST(VoxBenchHeadless, AnEncodeRequestRunsNoWorker) {
    Modes editor;
    editor.ApplyWindow(nullptr);
    editor.SetWave(Ramp(800), 8000);
    editor.Mark();
    // Mode 3 returns 0 without touching the mark, while mode 2 on the same wave starts a worker.
    EXPECT_EQ(0, editor.Run(3));
    EXPECT_FALSE(editor.StartedAWorker());
    EXPECT_EQ(0, editor.Run(2)) << "the mono fold of a 16-bit mono wave";
    EXPECT_TRUE(editor.StartedAWorker());
}

}  // namespace

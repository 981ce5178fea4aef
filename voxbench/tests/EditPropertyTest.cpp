// Random edit sequences: whatever the order of selections, cuts, copies, pastes, deletes
// and undos, the key times stay non-negative and strictly increasing, the length follows
// the bytes, and two undos give the content back.
#include <gtest/gtest.h>

#include <random>

#include "EditorTestUtil.h"

namespace {
using namespace voxtest;

// Samples and key times only, compared whole with the defaulted operator==; the key fields other
// than time are left out.
struct Content {
    std::vector<uint8_t> samples;
    std::vector<int32_t> times;
    bool operator==(const Content&) const = default;
};

Content Snapshot(const TestEditor& e) {
    Content c;
    c.samples.assign(e.GetSamples(), e.GetSamples() + e.GetSampleBytes());
    for (const VisualKey& k : e.Keys()) c.times.push_back(k.time);
    return c;
}

// ASSERT_* inside a void helper returns only from this helper, so the test goes on after a
// failure; `where` names the run and the op trail.
void CheckInvariants(const TestEditor& e, const std::string& where) {
    const auto keys = e.Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_GE(keys[i].time, 0) << where;
        if (i) {
            ASSERT_GT(keys[i].time, keys[i - 1].time) << where;
        }
    }
    // The length check is skipped when there is no format or no bytes. Example: 4000 samples of
    // 16-bit mono at 8000 Hz are 8000 bytes at 16000 bytes per second, giving 500 ms.
    if (e.GetWaveFormat() && e.GetSampleBytes()) {
        ASSERT_DOUBLE_EQ(double(e.GetSampleBytes()) * 1000.0 / e.GetWaveFormat()->nAvgBytesPerSec, e.TotalTime()) << where;
    }
}

TEST(VoxBenchEditProperty, RandomSequencesKeepTheInvariants) {
    // A fixed seed makes each run, and so each printed trail, repeatable.
    std::mt19937 rng(20240615);
    for (int run = 0; run < 40; ++run) {
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        const size_t n = 4000 + rng() % 8000;
        editor.SetWave(Ramp(n, int(rng() % 50) + 1), 8000);
        std::vector<VisualKey> keys;
        // Keys run from 0 to n/8 ms, the wave's length at 8000 Hz, 20 to 99 ms apart, so the times
        // start out increasing.
        for (int t = 0; t < int(n / 8); t += 20 + int(rng() % 80))
            keys.push_back(Key(t, int(rng() % 3), 128, int(rng() % 2), int(rng() % 2)));
        editor.SetKeys(keys);
        std::string trail;
        for (int step = 0; step < 25; ++step) {
            const double total = editor.TotalTime();
            // Once everything has been cut the total is 0 and the selection falls back to 0–0.
            double a = total > 0 ? std::uniform_real_distribution<double>(0, total)(rng) : 0;
            double b = total > 0 ? std::uniform_real_distribution<double>(0, total)(rng) : 0;
            editor.SetSelection(a, b);
            const int op = int(rng() % 6);
            // The trail of ops goes into every failure message so a failing sequence can be read
            // back.
            trail += " " + std::to_string(op);
            const Content before = Snapshot(editor);
            switch (op) {
                case 0: editor.Cut(); break;
                case 1: editor.Copy(); break;
                case 2: editor.Paste(); break;
                case 3: editor.Del(); break;
                case 4: editor.Undo(); break;
                case 5: {
                    // An edit, then two undos: the content is that of before the edit.
                    if (editor.Del() == 1) {
                        // Undo alternates: the first brings back the deleted part, the second
                        // deletes again, and the third brings it back.
                        editor.Undo();
                        editor.Undo();
                        editor.Undo();
                        ASSERT_EQ(before.samples, Snapshot(editor).samples) << "run " << run << trail;
                    }
                    break;
                }
            }
            CheckInvariants(editor, "run " + std::to_string(run) + trail);
        }
    }
}

TEST(VoxBenchEditProperty, TwoUndosRestoreTheContent) {
    std::mt19937 rng(7);
    for (int run = 0; run < 30; ++run) {
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        editor.SetWave(Ramp(8000, int(rng() % 40) + 1), 8000);
        std::vector<VisualKey> keys;
        for (int t = 0; t <= 1000; t += 50 + int(rng() % 100)) keys.push_back(Key(t, int(rng() % 3), 128, 0, 1));
        editor.SetKeys(keys);
        // A 300 ms clip is copied first so that the paste always has something to insert.
        editor.SetSelection(0, 300);
        editor.Copy();
        const double a = std::uniform_real_distribution<double>(0, 900)(rng);
        editor.SetSelection(a, a + std::uniform_real_distribution<double>(0, 100)(rng));
        const Content before = Snapshot(editor);
        const int op = int(rng() % 3);
        if (op == 0) editor.Cut();
        if (op == 1) editor.Paste();
        if (op == 2) editor.Del();
        // A cut or delete on a selection too short to edit leaves no undo step, so that run is
        // skipped.
        if (!editor.CouldUndo()) continue;
        const Content after = Snapshot(editor);
        editor.Undo();
        EXPECT_EQ(before.samples, Snapshot(editor).samples) << run << " op " << op;
        editor.Undo();
        // The redo must give back the edited content whole, key times included.
        EXPECT_EQ(after, Snapshot(editor)) << run << " op " << op;
        editor.Undo();
        EXPECT_EQ(before.samples, Snapshot(editor).samples) << run << " op " << op;
    }
}

}  // namespace

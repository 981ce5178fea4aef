// The views always draw the editor's content as it is: after new data, after the editor is
// emptied, after an open that fails, and through many expression edits that grow the key
// table (run under AddressSanitizer, a view left with a pointer into a freed block fails).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/win/User.h"
#include "voxbench/tests/EditorTestUtil.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/KeyTrackDrawing.h"
#include "voxbench/views/KeyTrackRecord.h"
#include "voxbench/views/WaveFormRecord.h"
#include "voxbench/views/WaveFormView.h"

namespace {

using namespace platform::win;
namespace views = voxbench::views;
using voxtest::Key;
using voxtest::TestEditor;

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }

class ViewPublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        if (!GetClassInfo(nullptr, "ViewPublishHost", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = &HostProc;
            wc.lpszClassName = "ViewPublishHost";
            RegisterClass(wc);
        }
        host_ = CreateWindowEx(0, "ViewPublishHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 420, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(nullptr, editor_.ApplyWindow(host_));
        editor_.Show(1);
        Pump();
    }
    void TearDown() override {
        if (IsWindow(host_)) DestroyWindow(host_);
        Pump();
    }
    // Both views hold what the editor holds, and both draw it.
    void ExpectViewsShowTheContent(const std::string& when) {
        SCOPED_TRACE(when);
        const views::WaveFormRecord* wave = views::GetWaveForm(editor_.GetWaveFormView());
        const views::KeyTrackRecord* track = views::KeyTrackOf(editor_.GetKeyTrackView());
        ASSERT_TRUE(wave && track);
        EXPECT_EQ(editor_.IsWaveData() ? editor_.GetSamples() : nullptr, wave->samples);
        EXPECT_EQ(editor_.IsWaveData() ? editor_.GetSampleBytes() : 0u, wave->byteSize);
        EXPECT_EQ(editor_.GetKeyCount() > 0 ? editor_.GetKeys() : nullptr, static_cast<const VisualKey*>(track->keys));
        EXPECT_EQ(editor_.GetKeyCount(), track->keyCount);
        EXPECT_DOUBLE_EQ(editor_.IsWaveData() ? editor_.TotalTime() : 0.0, track->totalTime);
        for (HWND view : {editor_.GetWaveFormView(), editor_.GetKeyTrackView(), editor_.GetScrollView()}) {
            InvalidateRect(view, nullptr, FALSE);
            UpdateWindow(view);
        }
        Pump();
    }
    // The key track's own drawing equals one made from a copy of the editor's keys.
    void ExpectKeyTrackDrawsTheKeys(const std::string& when) {
        SCOPED_TRACE(when);
        views::KeyTrackRecord* track = views::KeyTrackOf(editor_.GetKeyTrackView());
        ASSERT_NE(nullptr, track);
        std::vector<VisualKey> copy = editor_.Keys();
        views::KeyTrackRecord live = *track, model = *track;
        model.keys = copy.empty() ? nullptr : copy.data();
        model.keyCount = int(copy.size());
        views::ViewPicture drawn, expected;
        const bool a = views::DrawKeyTrack(live, drawn), b = views::DrawKeyTrack(model, expected);
        ASSERT_EQ(b, a);
        ASSERT_EQ(expected.byteSize(), drawn.byteSize());
        EXPECT_TRUE(std::equal(expected.bits(), expected.bits() + expected.byteSize(), drawn.bits()));
    }

    HWND host_ = nullptr;
    voxtest::MessageBoxes boxes_;
    TestEditor editor_;
};

// New data, an emptied editor, a script loaded, and a wave that fails to open: the views
// follow each, and the failed open leaves the editor empty (no keys of the script kept over
// no samples) with the script on disk as it was.
TEST_F(ViewPublishTest, NewEmptiedAndFailedOpenData) {
    voxtest::DataRoot root;
    editor_.SetWave(voxtest::Ramp(16000), 8000);
    editor_.SetKeys({Key(0, 0, 128, 1), Key(400, 3, 200, 1), Key(1200, 0, 128, 1), Key(2000, 0, 128, 1)});
    editor_.SelectAll();
    ExpectViewsShowTheContent("new data");

    EXPECT_EQ(1, editor_.NewFile(0));
    EXPECT_EQ(0, editor_.IsWaveData());
    EXPECT_EQ(0, editor_.GetKeyCount());
    ExpectViewsShowTheContent("emptied");

    editor_.SetWave(voxtest::Ramp(16000), 8000);
    editor_.SetKeys({Key(0, 0, 128, 1), Key(700, 2, 128, 1), Key(2000, 0, 128, 1)});
    const std::string script = root.file("voice.tps");
    ASSERT_EQ(0, editor_.SaveTPS(script.c_str(), 3, 0));
    ASSERT_EQ(0, editor_.LoadTPS(script.c_str()));
    EXPECT_EQ(3, editor_.GetKeyCount());
    ExpectViewsShowTheContent("a script loaded");
    std::vector<uint8_t> onDisk;
    ASSERT_TRUE(platform::io::ReadFileBytes(script, onDisk));

    // A wave cut inside its "fmt " chunk.
    const std::string wav = voxtest::WriteWav(root.file("short.wav"), platform::wave::MakePcmFormat(8000, 16, 1),
                                              voxtest::Bytes(voxtest::Ramp(8000)));
    std::filesystem::resize_file(wav, 30);
    EXPECT_EQ(4, editor_.ImportWave(wav.c_str(), nullptr, 0));
    EXPECT_EQ(0, editor_.IsWaveData());
    EXPECT_EQ(0, editor_.GetKeyCount()) << "no keys of the script over no samples";
    ExpectViewsShowTheContent("after the failed open");
    ExpectKeyTrackDrawsTheKeys("after the failed open");
    // What a click on the views does, on the empty editor.
    const views::WaveFormRecord* wave = views::GetWaveForm(editor_.GetWaveFormView());
    ASSERT_NE(nullptr, wave);
    SendMessage(editor_.GetWaveFormView(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 40));
    SendMessage(editor_.GetWaveFormView(), WM_LBUTTONUP, 0, MAKELPARAM(260, 40));
    SendMessage(editor_.GetKeyTrackView(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 70));
    SendMessage(editor_.GetKeyTrackView(), WM_LBUTTONUP, 0, MAKELPARAM(260, 70));
    Pump();
    std::vector<uint8_t> after;
    ASSERT_TRUE(platform::io::ReadFileBytes(script, after));
    EXPECT_TRUE(onDisk == after);
}

// 200 random expression edits over a table of mouth keys that grows past several of the key
// table's blocks: after each the key track holds the editor's table and draws every key.
TEST_F(ViewPublishTest, RandomExpressionEditsKeepTheKeyTrackOnTheTable) {
    editor_.SetWave(voxtest::Ramp(8000 * 20), 8000);  // 20 s
    std::vector<VisualKey> keys;
    for (int t = 0; t <= 20000; t += 80) keys.push_back(Key(t, 0, 128, t == 0 || t == 20000, 1));
    editor_.SetKeys(keys);
    editor_.SelectAll();
    ExpectViewsShowTheContent("before the edits");
    std::mt19937 random(49);
    const int startCapacity = editor_.KeyCapacity();
    for (int edit = 0; edit < 200; ++edit) {
        const double a = std::uniform_real_distribution<double>(0, editor_.TotalTime())(random);
        const double b = std::uniform_real_distribution<double>(0, editor_.TotalTime())(random);
        editor_.SetSelection(a, b);
        YKEDITINFO info{};
        info.size = 48;
        info.expression = int(random() % 21);
        info.level = int(random() % 101);
        info.closeMouth = int(random() % 2);
        info.expressionFlag = int(random() % 2);
        info.levelFlag = int(random() % 2);
        info.closeMouthFlag = int(random() % 2);
        editor_.EditExpression(&info, 0);
        const std::string when = "edit " + std::to_string(edit);
        ExpectViewsShowTheContent(when);
        ExpectKeyTrackDrawsTheKeys(when);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(editor_.KeyCapacity(), startCapacity) << "the table moved at least once";
}

}  // namespace

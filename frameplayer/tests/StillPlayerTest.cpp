// The frame player on the headless window layer with the sample frame "f1": guarded calls,
// cut models, edits through the player, the window shape and an off-screen frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "frameplayer/StillPlayer.h"
#include "platform/io/FileIO.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/wave/WaveFormat.h"
#include "scriptfile/ScriptFile.h"

namespace frameplayer {
namespace {

namespace fs = std::filesystem;
namespace win = platform::win;

// An unset variable reads as an empty string, so paths built from it start with "/".
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string FrameFolder() { return Env("QV_FRAME_DATA") + "/classic"; }
std::string SourceFile(const std::string& relative) { return Env("QV_SOURCE_DIR") + "/" + relative; }

// Names the frame's files after `n`: n.cnt, n.rgn and n_m.jpg. The layout's pictures are .jpg, and
// the font replaces the Arial default.
STILLPLAYERINFO FrameInfo(const std::string& folder, const std::string& n) {
    STILLPLAYERINFO info;
    info.content = folder + "/" + n + ".cnt";
    info.region = folder + "/" + n + ".rgn";
    info.mask = folder + "/" + n + "_m.jpg";
    info.imageType = ".jpg";
    info.fontName = "DejaVu Sans";
    return info;
}

// A private copy of a frame's files (to take some away).
class FrameCopy {
public:
    // The folder name carries the process id and frame name, so parallel test processes do not
    // share files. overwrite_existing lets the copy reuse a folder left by an earlier run.
    explicit FrameCopy(const std::string& n) {
        folder_ = fs::temp_directory_path() / ("frameplayer-test-" + std::to_string(::getpid()) + "-" + n);
        fs::create_directories(folder_);
        for (const char* suffix : {".cnt", ".ini", ".jpg", ".rgn", "_m.jpg", "_r.jpg", "_s.jpg"})
            fs::copy_file(FrameFolder() + "/" + n + suffix, folder_ / (n + suffix), fs::copy_options::overwrite_existing);
    }
    // Removes the whole private folder, including anything a test added or took away.
    ~FrameCopy() { fs::remove_all(folder_); }
    std::string Folder() const { return folder_.string(); }

private:
    fs::path folder_;
};

// Compares all four edit values within 1e-4, since the zoom values are products of floats.
void ExpectEdit(const CStillPlayer& player, FRAMEEDITINFO expected) {
    FRAMEEDITINFO v;
    player.GetEditInfo(&v);
    EXPECT_NEAR(v.translateX, expected.translateX, 1e-4);
    EXPECT_NEAR(v.translateY, expected.translateY, 1e-4);
    EXPECT_NEAR(v.rotate, expected.rotate, 1e-4);
    EXPECT_NEAR(v.scale, expected.scale, 1e-4);
}

// Each round removes one file that Create needs (layout, picture or mask). Create must fail with a
// reason, and every later call must answer 0 or leave the edit at home.
TEST(StillPlayer, WithoutAUsableFrameEveryCallDoesNothing) {
    FrameCopy copy("f1");
    struct Case {
        const char* what;
        const char* removed;
    } const cases[] = {{"no layout", "f1.cnt"}, {"no picture", "f1.jpg"}, {"no mask", "f1_m.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameCopy broken("f1");
        fs::remove(broken.Folder() + "/" + c.removed);
        const STILLPLAYERINFO info = FrameInfo(broken.Folder(), "f1");
        CStillPlayer player(&info, nullptr);
        EXPECT_EQ(player.Create(nullptr, 0), 0);
        EXPECT_FALSE(player.LastError().empty());
        EXPECT_FALSE(player.Usable());
        EXPECT_EQ(player.LoadTJM(SourceFile("data/models/astronaut.tjm").c_str(), 1), 0);
        EXPECT_EQ(player.LoadTPS(SourceFile("data/samples/greeting.tps").c_str(), 1), 0);
        player.SendMouseDown(kEditMove, 0, 0);
        player.SendMouseMove(40, 40);
        player.SendMouseUp(40, 40);
        player.SendKeyDown(kEditMove, int(win::VK_LEFT));
        player.SendKeyDown(kEditZoom, int(win::VK_UP));
        const FRAMEEDITINFO moved{5, 5, 5, 2};
        player.SetEditInfo(&moved);
        player.ResetEditInfo();
        player.Stop();
        player.Show(win::SW_SHOW);
        EXPECT_EQ(player.Play(), 0);
        // None of the drags, keys, SetEditInfo or ResetEditInfo above may have changed anything,
        // so the values are still home.
        ExpectEdit(player, {0, 0, 0, 1});
        PixelPlane out;
        EXPECT_EQ(player.RenderFrameAt(500, out), 0);
    }
    // A null set-up is refused the same way, and a null path is refused as well.
    CStillPlayer none(nullptr, nullptr);
    EXPECT_EQ(none.Create(nullptr, 0), 0);
    EXPECT_EQ(none.LoadTJM(nullptr, 1), 0);
}

TEST(StillPlayer, ACutModelIsRefused) {
    const STILLPLAYERINFO info = FrameInfo(FrameFolder(), "f1");
    CStillPlayer player(&info, nullptr);
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    std::vector<uint8_t> model;
    ASSERT_TRUE(platform::io::ReadFileBytes(SourceFile("data/models/astronaut.tjm"), model));
    const fs::path folder = fs::temp_directory_path() / ("frameplayer-cut-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Each size writes a prefix of the real model: empty, a few bytes, part of it, half, and all
    // but the last byte. Each one must be refused without leaving a model loaded.
    for (size_t size : {size_t(0), size_t(16), size_t(600), model.size() / 2, model.size() - 1}) {
        SCOPED_TRACE(size);
        const std::string cut = (folder / "cut.tjm").string();
        // The temporary stream truncates cut.tjm, writes the first `size` bytes, and closes at the
        // end of the statement, so the file is complete before LoadTJM reads it.
        std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(model.data()), std::streamsize(size));
        EXPECT_EQ(player.LoadTJM(cut.c_str(), 1), 0);
        EXPECT_FALSE(player.ModelLoaded());
    }
    EXPECT_EQ(player.LoadTJM((folder / "missing.tjm").string().c_str(), 1), 0);
    // The whole file loads, which shows the refusals above came from the cutting.
    EXPECT_EQ(player.LoadTJM(SourceFile("data/models/astronaut.tjm").c_str(), 1), 1);
    EXPECT_TRUE(player.ModelLoaded());
    fs::remove_all(folder);
}

// Placement edits sent through the player give the same values as the editor. For example, move
// 100,100→112,91 gives 12,-9. Rotate 100→130 gives 30, and the vertical drag is ignored. Zoom
// 150→100 is 50 px up, i.e. half of a doubling, giving √2 ≈ 1.41421.
TEST(StillPlayer, DragsAndKeysThroughThePlayerEditTheHead) {
    const STILLPLAYERINFO info = FrameInfo(FrameFolder(), "f1");
    CStillPlayer player(&info, nullptr);
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    ASSERT_EQ(player.LoadTJM(SourceFile("data/models/astronaut.tjm").c_str(), 1), 1);
    struct Case {
        const char* what;
        int mode;
        int x0, y0, x1, y1;
        FRAMEEDITINFO expected;  // from home
    } const cases[] = {
        {"move", kEditMove, 100, 100, 112, 91, {12, -9, 0, 1}},
        {"rotate", kEditRotate, 100, 100, 130, 40, {0, 0, 30, 1}},
        {"zoom", kEditZoom, 100, 150, 100, 100, {0, 0, 0, 1.41421f}},
        {"home", kEditHome, 100, 150, 10, 10, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.ResetEditInfo();
        // The pixels are copied before the drag, so the comparison below shows whether the edit
        // recomposed the picture.
        const PixelPlane before = player.Composed();
        player.SendMouseDown(c.mode, c.x0, c.y0);
        player.SendMouseMove(c.x1, c.y1);
        player.SendMouseUp(c.x1, c.y1);
        ExpectEdit(player, c.expected);
        // The picture follows the edit at once.
        EXPECT_EQ(player.Composed().pixels != before.pixels, c.mode != kEditHome);
    }
    // A move without a press sends nothing; keys step; the reset goes home.
    player.ResetEditInfo();
    // With no press, the move and release must not edit anything.
    player.SendMouseMove(50, 50);
    player.SendMouseUp(60, 60);
    ExpectEdit(player, {0, 0, 0, 1});
    // Right adds 1 to x and up subtracts 1 from y, giving 1,-1.
    player.SendKeyDown(kEditMove, int(win::VK_RIGHT));
    player.SendKeyDown(kEditMove, int(win::VK_UP));
    ExpectEdit(player, {1, -1, 0, 1});
    // A scale of 9 is held to the upper bound of 5 on the way in.
    const FRAMEEDITINFO set{3, 4, 10, 9};
    player.SetEditInfo(&set);
    ExpectEdit(player, {3, 4, 10, 5});
    player.ResetEditInfo();
    ExpectEdit(player, {0, 0, 0, 1});
}

TEST(StillPlayer, TheWindowTakesTheFramesShapeFromItsRegionFileElseFromThePicture) {
    FrameCopy copy("f1");
    // The region file is removed only in the second round; the order true then false matters
    // because the copy keeps the removal.
    for (bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "region file" : "built from the picture");
        if (!withFile) fs::remove(copy.Folder() + "/f1.rgn");
        const STILLPLAYERINFO info = FrameInfo(copy.Folder(), "f1");
        CStillPlayer player(&info, nullptr);
        ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
        EXPECT_EQ(player.Layout().ShapeFromFile(), withFile);
        // MakeRegion hands back a new region that the caller deletes, as done below. Both ways of
        // building the shape must agree on these four points of the 256 x 280 frame.
        win::HRGN shape = player.Layout().MakeRegion();
        ASSERT_NE(shape, nullptr);
        EXPECT_FALSE(win::PtInRegion(shape, 0, 0));      // a rounded-off corner
        EXPECT_FALSE(win::PtInRegion(shape, 255, 279));
        EXPECT_TRUE(win::PtInRegion(shape, 128, 140));   // the middle
        EXPECT_TRUE(win::PtInRegion(shape, 128, 2));     // the top edge
        win::DeleteObject(shape);
    }
}

// Mouse and key input in the frame's window reach the four notifications with the
// message's flags and window coordinates.
TEST(StillPlayer, InputInItsWindowReachesTheNotifications) {
    // Overrides the four input notifications to log each call's flags and coordinates.
    struct Recorder final : CStillPlayer {
        using CStillPlayer::CStillPlayer;
        int OnMouseUp(unsigned f, int x, int y) override { return Note("up", f, x, y); }
        int OnMouseDown(unsigned f, int x, int y) override { return Note("down", f, x, y); }
        int OnMouseMove(unsigned f, int x, int y) override { return Note("move", f, x, y); }
        int OnKeyDown(int key) override { return Note("key", 0, key, 0); }
        int Note(const char* what, unsigned f, int x, int y) {
            log += std::string(what) + " " + std::to_string(f) + " " + std::to_string(x) + "," + std::to_string(y) + "; ";
            return 1;
        }
        std::string log;
    };
    const STILLPLAYERINFO info = FrameInfo(FrameFolder(), "f1");
    Recorder player(&info, nullptr);
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    const win::HWND w = player.Window();
    // MAKELPARAM puts x in the low word and y in the high word, so the player must unpack them in
    // that order.
    win::SendMessage(w, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(10, 20));
    win::SendMessage(w, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(15, 22));
    win::SendMessage(w, win::WM_LBUTTONUP, 0, win::MAKELPARAM(16, 23));
    win::SendMessage(w, win::WM_RBUTTONDOWN, win::MK_RBUTTON, win::MAKELPARAM(3, 4));
    win::SendMessage(w, win::WM_KEYDOWN, win::VK_LEFT, 0);
    // MK_LBUTTON is 1 and MK_RBUTTON is 2; the right button's press also reaches OnMouseDown.
    // VK_LEFT is 37 and reaches OnKeyDown.
    EXPECT_EQ(player.log, "down 1 10,20; move 1 15,22; up 0 16,23; down 2 3,4; key 0 37,0; ");
    // The notifications of the base edit nothing by themselves.
    ExpectEdit(player, {0, 0, 0, 1});
}

// A voice script of one second of tone with a key every 40 ms, written to `path`.
void WriteVoiceScript(const std::string& path) {
    // One second of 16-bit mono sound: 11025 samples of a 220 Hz sine at amplitude 8000.
    const int rate = 11025;
    std::vector<int16_t> pcm(static_cast<size_t>(rate));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(8000 * std::sin(2 * M_PI * 220 * double(i) / rate));
    const WAVEFORMATEX f = platform::wave::MakePcmFormat(rate, 16, 1);
    CScriptFile script;
    script.SetText("", 0);
    // The length is given in bytes: two per 16-bit sample.
    script.EncodeVoice(&f, reinterpret_cast<const char*>(pcm.data()), unsigned(pcm.size() * 2), 1, 0);
    // There are 25 keys, at 0, 40, …, 960 ms. The mouth alternates between 30 and 180 so the head
    // visibly moves.
    script.SetKeyCount(25);
    for (int i = 0; i < 25; ++i) {
        script.Keys()[i].time = 40 * i;
        script.Keys()[i].mouthHeight = uint8_t(i % 2 ? 180 : 30);
        script.Keys()[i].mouthPresent = 1;
    }
    // Write answers 0 on success.
    ASSERT_EQ(script.Write(path.c_str(), 0), 0);
}

// Played through the silent sound output: the notifications come in order, and with loop
// set the script plays again after its end.
TEST(StillPlayer, PlayingNotifiesAndLoops) {
    const std::string script = (fs::temp_directory_path() / ("frameplayer-voice-" + std::to_string(::getpid()) + ".tps")).string();
    WriteVoiceScript(script);
    // The same script is played once without loop and once with it.
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        struct Counter final : CStillPlayer {
            using CStillPlayer::CStillPlayer;
            int OnPlay() override { return log += "play ", 1; }
            int OnEof() override { return log += "eof ", 1; }
            int OnStop() override { return log += "stop ", 1; }
            std::string log;
        };
        STILLPLAYERINFO info = FrameInfo(FrameFolder(), "f1");
        info.loop = loop;
        Counter player(&info, nullptr);
        ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
        ASSERT_EQ(player.LoadTJM(SourceFile("data/models/astronaut.tjm").c_str(), 1), 1);
        ASSERT_EQ(player.LoadTPS(script.c_str(), 1), 1);
        ASSERT_EQ(player.Play(), 1);
        // Waits while dispatching this thread's messages, for at most 30 s, until the log is at
        // least as long as the wanted sequence. Its content is checked only after Stop.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const std::string wanted = loop ? "play eof play " : "play eof ";
        while (player.log.size() < wanted.size() && std::chrono::steady_clock::now() < until) {
            win::MSG m;
            while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Without loop, another half second (100 × 5 ms) of dispatching must bring no second play.
        if (!loop) {  // nothing more comes
            for (int i = 0; i < 100; ++i) {
                win::MSG m;
                while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // Stop must add a final "stop " notification in both rounds.
        player.Stop();
        if (loop) {  // (a slow machine may see more rounds before the stop)
            // rfind(wanted, 0) == 0 means the log starts with the wanted sequence; any extra
            // rounds after it are allowed.
            EXPECT_EQ(player.log.rfind(wanted, 0), 0u) << player.log;
            EXPECT_EQ(player.log.substr(player.log.size() - 5), "stop ") << player.log;
        } else {
            EXPECT_EQ(player.log, wanted + "stop ");
        }
    }
    fs::remove(script);
}

// The frame at 500 ms: outside the mask exactly the frame picture (the title aside), inside
// it the head; the whole close to the golden picture.
TEST(StillPlayer, AnOffscreenFrameShowsTheHeadOnlyInsideTheMask) {
    const STILLPLAYERINFO info = FrameInfo(FrameFolder(), "f1");
    CStillPlayer player(&info, nullptr);
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    ASSERT_EQ(player.LoadTJM(SourceFile("data/models/astronaut.tjm").c_str(), 1), 1);
    ASSERT_EQ(player.LoadTPS(SourceFile("data/samples/greeting.tps").c_str(), 1), 1);
    PixelPlane frame;
    // Renders the frame with the head posed at 500 ms of the greeting script.
    ASSERT_EQ(player.RenderFrameAt(500, frame), 1);
    const CFrameLayout& layout = player.Layout();
    ASSERT_EQ(frame.width, 256);
    ASSERT_EQ(frame.height, 280);
    // The mask holds one level per frame pixel, so the same index reads the mask, the picture and
    // the rendered frame.
    ASSERT_EQ(layout.Mask().size(), frame.pixels.size());
    size_t outside = 0, outsideSame = 0, inside = 0, insideDifferent = 0;
    for (int y = 0; y < frame.height; ++y) {
        // Rows 240 to 279 are skipped because the layout's texts are drawn there.
        if (y >= 240) continue;  // the title's band
        for (int x = 0; x < frame.width; ++x) {
            const size_t i = size_t(y) * size_t(frame.width) + size_t(x);
            const uint8_t level = layout.Mask()[i];
            // Only fully dark (0) and fully light (255) mask pixels are counted; partly light edge
            // pixels mix frame and head.
            if (level == 0) {
                ++outside;
                outsideSame += frame.pixels[i] == layout.Picture().pixels[i];
            } else if (level == 255) {
                ++inside;
                insideDifferent += frame.pixels[i] != layout.Picture().pixels[i];
            }
        }
    }
    // Both areas must be large (of 61440 pixels above the title band) for the two checks to mean
    // anything.
    ASSERT_GT(outside, 10000u);
    ASSERT_GT(inside, 10000u);
    EXPECT_EQ(outsideSame, outside);
    // At least 90% of fully-masked pixels must differ from the picture, allowing head pixels that
    // happen to match it.
    EXPECT_GT(insideDifferent, inside * 9 / 10);

    const std::string golden = SourceFile("frameplayer/tests/golden/f1-500ms.png");
    win::Surface shot(frame.width, frame.height);
    shot.pixels() = frame.pixels;
    // With QV_UPDATE_GOLDEN set, the golden file is first rewritten from this frame, so the
    // comparison below then passes against itself.
    if (!Env("QV_UPDATE_GOLDEN").empty()) {
        ASSERT_TRUE(win::WritePng(golden, shot, true));
    }
    std::string why;
    auto expected = win::ReadPng(golden, &why);
    ASSERT_NE(expected, nullptr) << why;
    ASSERT_EQ(expected->width(), frame.width);
    ASSERT_EQ(expected->height(), frame.height);
    uint64_t total = 0;
    size_t far = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        int worst = 0;
        // Shifts 0, 8 and 16 read blue, green and red; alpha is left out.
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(int((frame.pixels[i] >> shift) & 0xFF) - int((expected->pixels()[i] >> shift) & 0xFF));
            total += uint64_t(d);
            worst = std::max(worst, d);
        }
        far += worst > 64;
    }
    // The mean difference per colour channel must stay under 4. Fewer than 1/50 of the pixels
    // (1433 of 71680) may have any channel off by more than 64.
    EXPECT_LT(double(total) / double(frame.pixels.size() * 3), 4.0);
    EXPECT_LT(far, frame.pixels.size() / 50);
}

// A frame drawn at a time is the same picture whatever the player drew before and however
// long it waited: the glances and idle motion do not follow the clock.
TEST(StillPlayer, AFrameAtATimeIsTheSameOnEveryRun) {
    const STILLPLAYERINFO info = FrameInfo(FrameFolder(), "f1");
    auto load = [&](CStillPlayer& player) {
        ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
        ASSERT_EQ(player.LoadTJM(SourceFile("data/models/astronaut.tjm").c_str(), 1), 1);
        ASSERT_EQ(player.LoadTPS(SourceFile("data/samples/greeting.tps").c_str(), 1), 1);
    };
    // The reference: a fresh player's first and only frame, at 1000 ms.
    CStillPlayer fresh(&info, nullptr);
    load(fresh);
    PixelPlane first, frame;
    ASSERT_EQ(fresh.RenderFrameAt(1000, first), 1);
    // Another player, with other frames drawn in between and time passing, its idle timer
    // ticking (blinks, idle motion).
    CStillPlayer used(&info, nullptr);
    load(used);
    // Over 12 rounds, the second player draws at 0, 300, …, 3300 ms and waits 0, 60, 120 or 180 ms
    // while dispatching messages, so its timers run. Its frame at 1000 ms must still equal the
    // reference pixel for pixel.
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(used.RenderFrameAt(300 * round, frame), 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60 * (round % 4));
        while (std::chrono::steady_clock::now() < until) {
            win::MSG m;
            while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessage(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(used.RenderFrameAt(1000, frame), 1);
        ASSERT_TRUE(frame.pixels == first.pixels) << "round " << round;
    }
}

}  // namespace
}  // namespace frameplayer

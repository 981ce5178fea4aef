// ExportMedia over the real render kernel and AVI exporter, headless: the three stages on
// the kernel's worker, the bar, the work folder, cancelling, and the codes left behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "exportcontrol/stages/MediaExport.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/tests/FakeExportHost.h"
#include "kernel/QVRenderKernel.h"
#include "platform/io/TempDir.h"
#include "platform/win/Clock.h"
#include "platform/win/User.h"

using namespace exportcontrol;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

// Same lookup as the other stage tests: QV_SOURCE_DIR, else "../../..".
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// The "QVMEDIA" folders in the process's temporary folder.
int WorkFolders() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(platform::io::ProcessTempPath()))
        if (e.path().filename().string().rfind("QVMEDIA", 0) == 0) ++n;
    return n;
}

// Up to n bytes, fewer when the file is short, empty when it is missing.
std::string Head(const fs::path& file, size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(size_t(in.gcount()));
    return s;
}

// A port over the real kernel that counts the jobs and keeps what GetVisualCount answered.
class CountingKernel : public RenderKernelPort {
public:
    // Each override counts or records and then calls the real port, so the real kernel still does
    // the job.
    int ExportWave(const char* path, int intermediate, int async) override {
        ++waves;
        return RenderKernelPort::ExportWave(path, intermediate, async);
    }
    int RenderBmp(const char* path, int async) override {
        ++frames;
        // beforeFrames runs just before the real frames job starts, on the thread that calls
        // RenderBmp.
        if (beforeFrames) beforeFrames();
        return RenderKernelPort::RenderBmp(path, async);
    }
    // visualCount stays -1 until the export asks, so a positive value proves it was asked.
    int GetVisualCount() override { return visualCount = RenderKernelPort::GetVisualCount(); }
    // With refuseModel set the real kernel is never called and the load reports failure.
    int LoadTjm(const char* path) override { return refuseModel ? 0 : RenderKernelPort::LoadTjm(path); }
    // Atomic because the counts are raised on kernel threads and read by the test thread.
    std::atomic<int> waves{0}, frames{0}, visualCount{-1};
    bool refuseModel = false;
    std::function<void()> beforeFrames;
};

class MediaExports : public ::testing::Test {
protected:
    void SetUp() override {
        win::UseVirtualClock(0x5000);
        dir = fs::path(::testing::TempDir()) / ("media-export-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        host.tjm = Source("data/models/astronaut.tjm");
        host.tps = Source("data/samples/greeting.tps");
        host.exportFolder = dir.string();
        // Every kernel the exporter makes is a CountingKernel, and kernel points at the newest
        // one. It stays null until the first kernel is made, which is why cases call
        // GetRenderKernel before setting its fields.
        exporter.SetKernelFactory([this] {
            auto k = std::make_unique<CountingKernel>();
            kernel = k.get();
            return k;
        });
        // The observer can be called from the kernel's worker, so the list is filled under the
        // mutex.
        exporter.SetBarObserver([this](int p) {
            std::lock_guard lock(mutex);
            bar.push_back(p);
        });
        // Only progress dialogs are counted. They are not closed here, so each export ends its
        // own.
        win::SetDialogResponder([this](win::HWND dialog) {
            if (!win::GetDlgItem(dialog, kIdProgressBar)) return;
            ++progressDialogs;
            EXPECT_EQ(win::GetWindowTextString(dialog), "Exporting");  // the shipped template
        });
    }
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        fs::remove_all(dir);
    }
    // The save dialog's answer.
    void Choose(short type, const std::string& name, int width = 48, int height = 40, int fps = 5) {
        exporter.SetOutputChooser([=, this](short, MediaOutput& out) {
            out.mediaType = type;
            out.width = width;
            out.height = height;
            out.fps = fps;
            out.outputPath = (dir / name).string();
            // An empty name makes the chooser answer false, which the export treats as a cancelled
            // save dialog.
            return !name.empty();
        });
    }
    // A copy taken under the lock, safe to inspect while workers may still report.
    std::vector<int> Bar() {
        std::lock_guard lock(mutex);
        return bar;
    }

    // The host comes before the exporter, which is built holding it.
    test::FakeExportHost host;
    CMediaExport exporter{host};
    CountingKernel* kernel = nullptr;
    fs::path dir;
    std::mutex mutex;
    std::vector<int> bar;
    int progressDialogs = 0;
};

TEST_F(MediaExports, WavIsOneJobStraightToTheOutput) {
    Choose(kMediaWav, "voice.wav");
    ASSERT_EQ(exporter.ExportMedia(kMediaWav), 1) << "code " << host.GetLastErrorCode();
    EXPECT_EQ(host.GetLastErrorCode(), 0);
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->waves.load(), 1);
    EXPECT_EQ(kernel->frames.load(), 0);
    EXPECT_EQ(progressDialogs, 1);
    const auto b = Bar();
    ASSERT_FALSE(b.empty());
    // A bar that never goes back and ends at 100.
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
    EXPECT_EQ(b.back(), 100);
    EXPECT_EQ(Head(dir / "voice.wav", 4), "RIFF");
    EXPECT_EQ(WorkFolders(), 0);
    // A WAV is written straight to the chosen file, so the state names no work folder.
    EXPECT_TRUE(exporter.State().workFolder.empty()) << "no work folder is made";
    EXPECT_EQ(host.Boxes().size(), 0u);
}

TEST_F(MediaExports, AviRunsWaveFramesAndExporterAndRemovesTheWorkFolder) {
    Choose(kMediaAvi, "talk.avi");
    ASSERT_EQ(exporter.ExportMedia(kMediaAvi), 1) << "code " << host.GetLastErrorCode();
    EXPECT_EQ(host.GetLastErrorCode(), 0);
    EXPECT_EQ(kernel->waves.load(), 1);
    EXPECT_EQ(kernel->frames.load(), 1);
    EXPECT_GT(kernel->visualCount.load(), 0) << "the frame count is asked after the frames";
    const auto b = Bar();
    // Each stage fills its own share of the bar: the wave 0 to 30, the frames 30 to 60, the
    // exporter 60 to 100.
    EXPECT_NE(std::find(b.begin(), b.end(), 30), b.end()) << "the wave ends at 30";
    EXPECT_NE(std::find(b.begin(), b.end(), 60), b.end()) << "the frames end at 60";
    EXPECT_EQ(b.back(), 100) << ::testing::PrintToString(b);
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end()));
    EXPECT_EQ(Head(dir / "talk.avi", 12).substr(8), "AVI ");
    // The work folder's name stays in the state after the folder itself is removed.
    EXPECT_FALSE(exporter.State().workFolder.empty());
    EXPECT_FALSE(fs::exists(exporter.State().workFolder));
    EXPECT_EQ(WorkFolders(), 0);
    EXPECT_EQ(host.boxesOffUiThread.load(), 0);

    // A second export on the same control runs again from the start.
    bar.clear();
    Choose(kMediaBmp, "still.bmp");
    ASSERT_EQ(exporter.ExportMedia(kMediaBmp), 1);
    // A BMP export numbers its frames before the extension: "still.bmp" yields "still0000.bmp",
    // and the chosen name itself is never written.
    EXPECT_TRUE(fs::exists(dir / "still0000.bmp"));
    EXPECT_FALSE(fs::exists(dir / "still.bmp"));
    EXPECT_EQ(Bar().back(), 100);
    EXPECT_EQ(WorkFolders(), 0);
}

TEST_F(MediaExports, CancellingDuringTheFramesFailsWithCodeOne) {
    Choose(kMediaAvi, "cancelled.avi");
    // The cancel button is pressed as the frames job starts (the kernel's worker waits for
    // the click to be handled, so the job sees it at its first report).
    exporter.GetRenderKernel();
    kernel->beforeFrames = [this] {
        // SendMessage returns only after the dialog has handled the click, so the cancel is
        // already recorded when the frames job first reports.
        win::SendMessage(exporter.ProgressDialog(), win::WM_COMMAND, kIdProgressCancel, 0);
    };
    EXPECT_EQ(exporter.ExportMedia(kMediaAvi), 0);
    EXPECT_EQ(host.GetLastErrorCode(), 1);
    EXPECT_EQ(kernel->frames.load(), 1);
    // The frames never finished, so the bar never reached 60.
    EXPECT_LT(Bar().back(), 60);
    EXPECT_FALSE(fs::exists(dir / "cancelled.avi"));
    EXPECT_EQ(WorkFolders(), 0);
}

TEST_F(MediaExports, AKernelErrorCodeStays) {
    Choose(kMediaWav, "missing-folder/voice.wav");
    EXPECT_EQ(exporter.ExportMedia(kMediaWav), 0);
    // The kernel's own code (5) is kept rather than replaced by a general one, and shown in
    // exactly one box.
    EXPECT_EQ(host.GetLastErrorCode(), 5) << "the wave file cannot be created";
    const auto boxes = host.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "QvPack test: error 5");
    EXPECT_EQ(host.boxesOffUiThread.load(), 0) << "boxes run on the UI thread";
}

// A chosen path longer than the kernel takes is refused whole: cut short at 259 bytes it
// would name another file ("notes" for "notes-spoken.wav"), which stays as it was.
TEST_F(MediaExports, APathLongerThanTheKernelTakesIsRefusedAndNoOtherFileChanges) {
    struct Case {
        short type;
        const char* name;  // after the 259th byte's "notes"
    };
    const Case cases[] = {{kMediaWav, "notes-spoken.wav"}, {kMediaBmp, "notes-frames.bmp"}};
    // A folder whose path with "/notes" is 259 bytes.
    const std::string folder = dir.string() + "/" + std::string(259 - 6 - dir.string().size() - 1, 'd');
    ASSERT_EQ((folder + "/notes").size(), 259u);
    fs::create_directories(folder);
    std::ofstream(folder + "/notes") << "unrelated notes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        // 253 bytes of folder, one slash and the 16-byte name give 270.
        ASSERT_EQ(path.size(), 270u);
        // Choose joins its name to dir, so the dir and its slash are cut off here.
        Choose(c.type, path.substr(dir.string().size() + 1));
        EXPECT_EQ(exporter.ExportMedia(c.type), 0);
        EXPECT_NE(host.GetLastErrorCode(), 0);
        const std::string why = kernel->Kernel().GetJobError();
        // The job's error text names the whole 270-byte path, not a shortened one.
        EXPECT_NE(why.find(path), std::string::npos) << why;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"notes"});
        EXPECT_EQ(Head(folder + "/notes", 64), "unrelated notes");
        EXPECT_EQ(WorkFolders(), 0);
    }
}

TEST_F(MediaExports, RefusalsBeforeAndAtTheStart) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        short type;
        short code;
        int dialogs;
    };
    // Fields: the case's name, the arrangement, the type asked for, the expected code and the
    // number of progress dialogs. Only the kernel's refusal comes after the progress dialog has
    // opened. Every other refusal comes before it.
    const Case cases[] = {
        {"no ExprRes", [&] { host.resourcesAvailable = false; }, kMediaAvi, 19, 0},
        {"save dialog cancelled", [&] { Choose(kMediaAvi, ""); }, kMediaAvi, 1, 0},
        {"no model", [&] { host.tjm = (dir / "none.tjm").string(); }, kMediaAvi, 20, 0},
        {"no script", [&] { host.tps = ""; }, kMediaAvi, 20, 0},
        {"model is a folder", [&] { host.tjm = dir.string(); }, kMediaAvi, 20, 0},
        {"the kernel refuses the model", [&] { kernel->refuseModel = true; }, kMediaAvi, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first restores a working setup, so only its own arrangement fails.
        Choose(kMediaAvi, "refused.avi");
        host.resourcesAvailable = true;
        host.tjm = Source("data/models/astronaut.tjm");
        host.tps = Source("data/samples/greeting.tps");
        exporter.GetRenderKernel();
        kernel->refuseModel = false;
        progressDialogs = 0;
        c.arrange();
        // A code of 7 set beforehand shows that each expected code was written by this export.
        host.SetLastErrorCode(7);
        EXPECT_EQ(exporter.ExportMedia(c.type), 0);
        EXPECT_EQ(host.GetLastErrorCode(), c.code);
        EXPECT_EQ(progressDialogs, c.dialogs);
        EXPECT_FALSE(fs::exists(dir / "refused.avi"));
        EXPECT_FALSE(fs::exists(dir / "refused.wmv"));
    }
    // WMV asked for without its install folder: the save dialog turns it into AVI.
    kernel->refuseModel = false;
    // The chooser answers AVI whatever type ExportMedia asks for, and the movie is then written as
    // refused.avi.
    Choose(kMediaAvi, "refused.avi");
    EXPECT_EQ(exporter.ExportMedia(kMediaWmv), 1);
    EXPECT_TRUE(fs::exists(dir / "refused.avi"));
    EXPECT_EQ(WorkFolders(), 0);
}

}  // namespace

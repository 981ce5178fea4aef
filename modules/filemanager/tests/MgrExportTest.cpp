// The page's export through the real export control and render kernel, headless, with the
// save dialog answered as a user would: a WAV that sox reads, numbered BMP frames, and an
// AVI that ffprobe reads to its last frame; the output folder is remembered for the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "exportcontrol/savedialog/ResourceIds.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/ControlExport.h"
#include "modules/filemanager/main/MgrTables.h"
#include "modules/filemanager/tests/FakeMgrParts.h"
#include "panel/extras/ComboExControl.h"
#include "panel/tests/PanelFixture.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/process/ProcessLauncher.h"

using namespace filemanager;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

std::string Source(const std::string& relative) {
    // Falls back to "../../.." relative to the working directory when QV_SOURCE_DIR is not set.
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// The exit status of a shell command.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Gives the command's stdout, or an empty string if popen fails. Callers add "2>&1" themselves so
// that error text is captured as well.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

// Default handling only; the window exists just as the owner for the export control's host.
win::LRESULT PlainProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); }

// The fakes, but exports go through the real control in a host over `window`.
class RealExportParts final : public mgrtest::FakeMgrParts {
public:
    RealExportParts(std::vector<std::string>* log, win::HWND window) : FakeMgrParts(log), window_(window) {}
    // Exports go through OpenControlExport on window_ instead of FakeExport, so exportScript and
    // exportOpens do not apply here. Every other call is still answered by FakeMgrParts.
    std::unique_ptr<ExportSession> OpenExport() override { return OpenControlExport(window_); }

private:
    win::HWND window_;
};

class MgrExportTest : public paneltest::PanelTest {
protected:
    // The order matters. The install folder with exprres/resources.txt and the registered library
    // come first, then the owner window and the page. StartProc must return 1, and a model and a
    // script are selected so there is something to export.
    void SetUp() override {
        PanelTest::SetUp();
        const std::string install = folder.path() + "/share/talkinghead";
        fs::create_directories(install + "/exprres");
        fs::copy_file(Source("data/ExprRes/resources.txt"), install + "/exprres/resources.txt");
        std::string error;
        ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(QVPACK_PATH, false, &error)))
            << error;
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = "MgrExportTestPage";
        win::RegisterClass(wc);
        window_ = win::CreateWindowEx(0, "MgrExportTestPage", "page", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 200,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        out_ = folder.path() + "/out";
        fs::create_directories(out_);
        // The factory keeps a raw pointer before the page takes ownership, so fake_ stays valid
        // only while page_ exists.
        page_ = std::make_unique<CAlbumMgrMainCnt>([this](CAlbumMgrMainCnt&) {
            auto parts = std::make_unique<RealExportParts>(&log_, window_);
            fake_ = parts.get();
            return parts;
        });
        page_->InitProc();
        ASSERT_EQ(page_->StartProc(), 1);
        page_->OnSelectTJMFile("/c", Source("data/models/astronaut.tjm").c_str());
        page_->OnSelectTPSFile("/c", Source("data/samples/greeting.tps").c_str());
    }
    // The responder is cleared first so no dialog callback runs during teardown. The page is reset
    // before the window it exports over is destroyed.
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        page_.reset();
        win::DestroyWindow(window_);
        PanelTest::TearDown();
    }

    // Exports with combo entry `entry` (0 based), the save dialog answered with `name`, a
    // small frame at a low rate.
    void Export(size_t entry, const std::string& name) {
        // This control is only passed through: ComboMedia ignores it and returns comboMedia, so
        // the popup picks kExportChoices[entry].media.
        panel::CCntControl control;
        fake_->comboMedia = kExportChoices[entry].media;
        page_->OnCntCommand(&control, panel::kPopupChosen, 0, nullptr);
        // A dialog with the option list is accepted as it is. A dialog without edt1 is the
        // progress bar and is left to run. In the save dialog, any child holding the width edit
        // gets 48x40 at rate 5, then the file name goes into edt1 and OK is clicked.
        win::SetDialogResponder([this, name](win::HWND dialog) {
            if (win::GetDlgItem(dialog, exportcontrol::kIdOptionList)) {  // its choices as they stand
                win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
                return;
            }
            if (!win::GetDlgItem(dialog, win::edt1)) return;  // the progress bar
            for (win::HWND child = win::GetWindow(dialog, win::GW_CHILD); child;
                 child = win::GetWindow(child, win::GW_HWNDNEXT)) {
                if (!win::GetDlgItem(child, exportcontrol::kIdWidthEdit)) continue;
                win::SetDlgItemText(child, exportcontrol::kIdWidthEdit, "48");
                win::SetDlgItemText(child, exportcontrol::kIdHeightEdit, "40");
                win::SetDlgItemText(child, exportcontrol::kIdRateEdit, "5");
            }
            win::SetDlgItemText(dialog, win::edt1, (out_ + "/" + name).c_str());
            win::SendMessage(dialog, win::WM_COMMAND, win::MAKEWPARAM(win::IDOK, win::BN_CLICKED),
                             reinterpret_cast<win::LPARAM>(win::GetDlgItem(dialog, win::IDOK)));
        });
        // The export runs inside this call, and all of its dialogs are answered by the responder
        // before it returns.
        page_->Command(kCmdExport);
        win::SetDialogResponder(nullptr);
    }
    std::string Remembered() {
        // The zeroed buffer makes a path that was never set read back as an empty string.
        char buffer[2048] = {};
        page_->GetDocumentPath(QVZODOC_EXPORT_FOLDER, nullptr, buffer);
        return buffer;
    }

    std::vector<std::string> log_;
    mgrtest::FakeMgrParts* fake_ = nullptr;
    std::unique_ptr<CAlbumMgrMainCnt> page_;
    win::HWND window_ = nullptr;
    std::string out_;
};

TEST_F(MgrExportTest, WaveFramesAndMovieComeOutReadable) {
    Export(2, "voice.wav");
    EXPECT_EQ(fake_->messages, std::vector<std::string>{"T11021"});
    ASSERT_TRUE(fs::exists(out_ + "/voice.wav"));
    EXPECT_EQ(Shell("sox --i '" + out_ + "/voice.wav'"), 0);
    EXPECT_EQ(Remembered(), out_);

    fake_->messages.clear();
    Export(1, "still.bmp");
    EXPECT_EQ(fake_->messages, std::vector<std::string>{"T11021"});
    // The BMP export writes numbered frames: the name stem plus a four-digit index, starting at
    // 0000.
    EXPECT_TRUE(fs::exists(out_ + "/still0000.bmp"));
    EXPECT_TRUE(fs::exists(out_ + "/still0001.bmp"));

    fake_->messages.clear();
    Export(0, "talk.avi");
    EXPECT_EQ(fake_->messages, std::vector<std::string>{"T11021"});
    ASSERT_TRUE(fs::exists(out_ + "/talk.avi"));
    const std::string frames = Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=nb_read_frames -of csv=p=0 '" + out_ + "/talk.avi' 2>&1");
    // More than one video frame must be readable, so the movie holds more than a single still.
    EXPECT_GT(std::atoi(frames.c_str()), 1) << frames;
    // With -v error, ffmpeg prints nothing when the whole file decodes, so any output is a decode
    // error.
    EXPECT_EQ(Output("ffmpeg -v error -i '" + out_ + "/talk.avi' -f null - 2>&1"), "");
}

// WMV and RealMedia with their web pages written and opened (the option dialog's own
// choices) end in the same success message as the other formats.
TEST_F(MgrExportTest, MoviesWithTheirOpenedPagesEndInTheSuccessMessage) {
    const std::string install = folder.path() + "/share/talkinghead";
    // These folders and pages are copied into the install folder the page was started with, before
    // either export runs.
    for (const char* part : {"Profile", "Realbin", "HelixBin"})
        fs::copy(Source(std::string("data/") + part), install + "/" + part, fs::copy_options::recursive);
    for (const char* page : {"wmv.html", "rm.html"})
        fs::copy_file(Source(std::string("data/pages/") + page), install + "/" + page);
    auto recorder = std::make_unique<win::RecordingLauncher>();
    // The raw pointer is taken before the move hands ownership to the platform, so opened pages
    // are recorded instead of launched. Each export must add exactly one request.
    win::RecordingLauncher* opened = recorder.get();
    win::SetProcessLauncher(std::move(recorder));
    const struct {
        size_t entry;
        const char* name;
    } cases[] = {{3, "talk.wmv"}, {4, "talk.rm"}};
    for (const auto& c : cases) {
        fake_->messages.clear();
        const size_t before = opened->requests().size();
        Export(c.entry, c.name);
        EXPECT_EQ(fake_->messages, std::vector<std::string>{"T11021"}) << c.name;
        EXPECT_EQ(opened->requests().size(), before + 1) << c.name << ": the page was not opened";
        EXPECT_EQ(Output("ffmpeg -v error -i '" + out_ + "/" + c.name + "' -f null - 2>&1"), "") << c.name;
    }
    // The default launcher is put back so later tests in the process do not record into this one.
    win::SetProcessLauncher(nullptr);
}

}  // namespace

// The exporter stages after AVI, over the real kernel and exporters, headless: WMV and
// RealMedia with their option dialog and web page, and the device movie on a card root
// chosen through the device dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "exportcontrol/device/DeviceDialog.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/MediaExport.h"
#include "exportcontrol/stages/tests/FakeExportHost.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Clock.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/User.h"
#include "platform/win/process/ProcessLauncher.h"

using namespace exportcontrol;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

// Builds a path into the source tree from QV_SOURCE_DIR, or from "../../.." relative to the
// working directory when the variable is unset, so the data files are found from either place.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// Reads at most n bytes in binary mode. The resize to gcount makes a shorter file give fewer bytes
// and a missing file give an empty string, so a comparison with a magic value fails instead of
// matching the zero padding.
std::string Head(const fs::path& file, size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(size_t(in.gcount()));
    return s;
}

// The whole file as text, or an empty string when it cannot be opened.
std::string Text(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only direct entries, with no recursion. A set makes the comparison ignore directory order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// FFmpeg decodes the whole movie without a word (true when ffmpeg is not installed).
bool Decodes(const fs::path& movie) {
    // "command -v" exits nonzero when ffmpeg is not on the PATH, and the check is then skipped by
    // answering true.
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) return true;
    const std::string log = movie.string() + ".log";
    // "-v error" prints only errors, and they go to the log file next to the movie. With "-f null
    // -" the whole movie is decoded and nothing is written.
    const std::string command =
        "ffmpeg -nostdin -v error -i '" + movie.string() + "' -f null - > '" + log + "' 2>&1";
    // Success needs a zero exit status and an empty log, so an error ffmpeg reports without
    // failing still fails the check.
    const bool ok = std::system(command.c_str()) == 0 && fs::file_size(log) == 0;
    fs::remove(log);
    return ok;
}

// Each case runs against a private install tree and output folder, a recording process launcher
// and a responder that answers every dialog the export opens.
class ExporterStages : public ::testing::Test {
protected:
    void SetUp() override {
        win::UseVirtualClock(0x7000);
        // The folder name carries the process id so two runs of the binary don't share it.
        // Removing it first drops leftovers from an earlier run that had the same id.
        dir = fs::path(::testing::TempDir()) / ("exporter-stages-" + std::to_string(getpid()));
        fs::remove_all(dir);
        // The install tree gets the data parts the exporters read, the two page templates and
        // General.bin. SetDataRoot then points the platform's data lookups at its "root".
        const fs::path install = dir / "root/share/talkinghead";
        fs::create_directories(install);
        for (const char* part : {"Profile", "Realbin", "HelixBin", "ExprRes", "device"})
            fs::copy(Source(std::string("data/") + part), install / part, fs::copy_options::recursive);
        fs::copy(Source("data/General.bin"), install / "General.bin");
        fs::copy(Source("data/pages/wmv.html"), install / "wmv.html");
        fs::copy(Source("data/pages/rm.html"), install / "rm.html");
        platform::io::SetDataRoot((dir / "root").string());
        fs::create_directories(dir / "out");
        host.installFolder = install.string();
        host.tjm = Source("data/models/astronaut.tjm");
        host.tps = Source("data/samples/greeting.tps");
        host.exportFolder = (dir / "out").string();
        // The launcher is moved into the platform, which owns it from then on. The raw pointer is
        // only used while it stays installed, and TearDown removes it.
        auto launcher = std::make_unique<win::RecordingLauncher>();
        launched = launcher.get();
        win::SetProcessLauncher(std::move(launcher));
        // Each dialog is told apart by a control only it holds. The option dialog always gets
        // choice 1 and OK, so every WMV and RealMedia export ends with option 1. The device dialog
        // gets OK or Cancel by cancelDevice, and a file dialog (edt1) is accepted. A progress
        // dialog is only counted and left for the export to close.
        win::SetDialogResponder([this](win::HWND dialog) {
            if (win::GetDlgItem(dialog, kIdOptionList)) {
                ++optionDialogs;
                win::SendDlgItemMessage(dialog, kIdOptionList, win::CB_SETCURSEL, 1, 0);
                win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
            } else if (win::GetDlgItem(dialog, kIdDeviceList)) {
                ++deviceDialogs;
                win::SendMessage(dialog, win::WM_COMMAND, cancelDevice ? win::IDCANCEL : win::IDOK, 0);
            } else if (win::GetDlgItem(dialog, win::edt1)) {
                win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
            } else if (win::GetDlgItem(dialog, kIdProgressBar)) {
                ++progressDialogs;
            }
        });
    }
    // Undoes every global change SetUp and the device case made, so later tests in the binary see
    // the real launcher, no data root and no card.
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        win::SetProcessLauncher(nullptr);
        platform::io::SetDataRoot("");
        unsetenv("QV_REMOVABLE_DRIVES");
        fs::remove_all(dir);
    }
    // A 48 by 40 picture at 5 frames per second keeps rendering and encoding short.
    void Small() {
        MediaOutput& out = exporter.State().output;
        out.width = 48;
        out.height = 40;
        out.fps = 5;
    }
    // Nothing of an export is left in the process's temporary folder.
    void ExpectCleanTemp() {
        for (const auto& e : fs::directory_iterator(platform::io::ProcessTempPath())) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 is a prefix test: no entry may start with "QVMEDIA".
            EXPECT_NE(name.rfind("QVMEDIA", 0), 0u) << name;
            // This one looks for the text anywhere in the name.
            EXPECT_EQ(name.find("dorn"), std::string::npos) << name;
        }
    }

    // The host is declared before the exporter because members are built in declaration order and
    // the exporter keeps the host it is given.
    test::FakeExportHost host;
    CMediaExport exporter{host};
    win::RecordingLauncher* launched = nullptr;
    fs::path dir;
    // The counters add up over every export a case runs, and nothing resets them between loop
    // rounds.
    int optionDialogs = 0, deviceDialogs = 0, progressDialogs = 0;
    bool cancelDevice = false;
};

TEST_F(ExporterStages, WmvAndRealMediaWithTheirPages) {
    struct Case {
        short type;
        const char* name;
        int makePage, openPage;
        const char* magic;
        const char* pageHolds;
    };
    // Fields: the media type, the movie name, the make-page and open-page switches, the first
    // bytes the movie must start with, and a text the page must hold (null means no page may
    // exist).
    const Case cases[] = {
        // The link is URL-encoded (a "#" or "&" would cut or bend it), the title HTML-escaped.
        {kMediaWmv, "talk & <co>.wmv", 1, 1, "\x30\x26\xB2\x75", "src=\"talk%20%26%20%3Cco%3E.wmv\""},
        {kMediaWmv, "plain.wmv", 1, 0, "\x30\x26\xB2\x75", "plain.wmv"},
        {kMediaWmv, "nopage.wmv", 0, 1, "\x30\x26\xB2\x75", nullptr},
        {kMediaRealMedia, "talk.rm", 1, 1, ".RMF", "width=\"48\" height=\"40\" src=\"talk.rm\""},
        {kMediaRealMedia, "plain.rm", 1, 0, ".RMF", "src=\"plain.rm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path movie = dir / "out" / c.name;
        // The page sits next to the movie under the movie's stem, for example "talk & <co>.html"
        // for "talk & <co>.wmv".
        const fs::path page = movie.parent_path() / (movie.stem().string() + ".html");
        // The chooser captures c and movie by reference. Both outlive the ExportMedia call made in
        // the same round.
        exporter.SetOutputChooser([&](short, MediaOutput& out) {
            out.mediaType = c.type;
            out.width = 48;
            out.height = 40;
            out.fps = 5;
            out.outputPath = movie.string();
            return true;
        });
        exporter.State().makeWebPage = c.makePage;
        exporter.State().openWebPage = c.openPage;
        // The count before the export lets each round check only its own launches.
        const size_t before = launched->requests().size();
        // A launch is expected only when the page is both made and opened: "nopage.wmv" asks to
        // open but makes no page, so 0.
        const int opened = c.makePage && c.openPage ? 1 : 0;
        // The movie is written whether its page is opened or not: TRUE and code 0 either way.
        EXPECT_EQ(exporter.ExportMedia(c.type), 1);
        EXPECT_EQ(host.GetLastErrorCode(), 0);
        EXPECT_EQ(Head(movie, 4), c.magic);
        EXPECT_TRUE(Decodes(movie));
        EXPECT_EQ(fs::exists(page), c.pageHolds != nullptr);
        if (c.pageHolds) {
            EXPECT_NE(Text(page).find(c.pageHolds), std::string::npos) << Text(page);
        }
        EXPECT_EQ(launched->requests().size(), before + size_t(opened));
        // The option the responder picked (1) is kept in the state field of the movie's own type.
        EXPECT_EQ(c.type == kMediaWmv ? exporter.State().wmvOption : exporter.State().realMediaOption, 1);
        ExpectCleanTemp();
    }
    // One option dialog per round, including the round that makes no page.
    EXPECT_EQ(optionDialogs, 5);
    // Every message box ran on the thread that built the host.
    EXPECT_EQ(host.boxesOffUiThread.load(), 0);
}

TEST_F(ExporterStages, ADeviceMovieAndItsThumbnailGoOntoTheCard) {
    const fs::path card = dir / "card";
    const fs::path folder = card / "DCIM/100QVMOV";
    fs::create_directories(folder);
    // Three old pairs numbered 0000 to 0002 are already on the card, so the next free number is
    // 0003.
    for (int n = 0; n < 3; ++n) {
        std::ofstream(folder / ("IMGA000" + std::to_string(n) + ".mov")) << "old";
        std::ofstream(folder / ("IMGA000" + std::to_string(n) + ".jpg")) << "old";
    }
    // The card folder is offered as the one removable drive. Overwrite is 1 so a value left in the
    // environment is replaced.
    setenv("QV_REMOVABLE_DRIVES", card.c_str(), 1);
    // MyDevice=0 preselects the first device, Cam, whose DCIM check matches the card. The second
    // device, Old cam, declares MediaType=avi.
    const fs::path profile = dir / "root/share/talkinghead/device/qvdevice.ini";
    std::ofstream(profile) << "[Main]\nDeviceCount=2\nMyDevice=0\n"
                              "[Device_1]\nName=Cam\nDataLocate=DCIM\nCheckLocate=1\nCheckLocate1=DCIM\n"
                              "ExportFolder=100QVMOV\nAutoIncrease=1\nFilePrefix=IMGA\nThumbnail=1\n"
                              "ImageWidth=48\nImageHeight=40\nImageFrameRate=5\n"
                              "[Device_2]\nName=Old cam\nMediaType=avi\nDataLocate=DCIM\nCheckLocate=1\n"
                              "CheckLocate1=DCIM\nExportFolder=100QVMOV\nAutoIncrease=1\n";
    Small();
    ASSERT_EQ(exporter.ExportMedia(kMediaDevice), 1) << "code " << host.GetLastErrorCode() << " "
                                                     << ::testing::PrintToString(host.Boxes());
    EXPECT_EQ(deviceDialogs, 1);
    EXPECT_EQ(progressDialogs, 1);
    // The folder must hold exactly the old three pairs plus the new pair 0003, so no temporary
    // file is left on the card.
    std::set<std::string> expected;
    for (int n = 0; n < 4; ++n) {
        expected.insert("IMGA000" + std::to_string(n) + ".mov");
        expected.insert("IMGA000" + std::to_string(n) + ".jpg");
    }
    EXPECT_EQ(Names(folder), expected);
    EXPECT_TRUE(Decodes(folder / "IMGA0003.mov"));
    EXPECT_EQ(Head(folder / "IMGA0003.jpg", 2), "\xFF\xD8");
    // The old files keep their content.
    EXPECT_EQ(Head(folder / "IMGA0002.mov", 3), "old");
    ExpectCleanTemp();

    // A device of type avi is listed and chosen, but refused before any stage.
    platform::io::ProfileWriteString(profile.string(), "Main", "MyDevice", "1");
    // Reset so the refusal below can show that no progress dialog opened.
    progressDialogs = 0;
    EXPECT_EQ(exporter.ExportMedia(kMediaDevice), 0);
    EXPECT_EQ(host.GetLastErrorCode(), 1);
    EXPECT_EQ(progressDialogs, 0);
    EXPECT_EQ(Names(folder), expected);

    // The device dialog cancelled.
    cancelDevice = true;
    // Cleared first so the 1 read afterwards comes from the cancel itself.
    host.SetLastErrorCode(0);
    EXPECT_EQ(exporter.ExportMedia(kMediaDevice), 0);
    EXPECT_EQ(host.GetLastErrorCode(), 1);
    EXPECT_EQ(progressDialogs, 0);
    EXPECT_EQ(Names(folder), expected);
    ExpectCleanTemp();
}

}  // namespace

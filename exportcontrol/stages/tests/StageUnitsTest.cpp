// The stages' parts over a scripted kernel and exporter: status texts, the disk-space
// question, the option dialog from the worker, the web page and the work folder removal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "exportcontrol/stages/DeleteFolderTree.h"
#include "exportcontrol/stages/EncodeOptionDialog.h"
#include "exportcontrol/stages/ExportProgress.h"
#include "exportcontrol/stages/MediaExport.h"
#include "exportcontrol/stages/RenderProgress.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/tests/FakeExportHost.h"
#include "exporters/avi/AviSink.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/io/TempDir.h"
#include "platform/win/Clock.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/process/ProcessLauncher.h"

using namespace exportcontrol;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

// A kernel whose jobs run a script on a thread of their own and end with OnFinish.
class ScriptedKernel : public RenderKernelPort {
public:
    // Joining in the destructor keeps job threads from outliving the kernel they call into.
    ~ScriptedKernel() override { JoinAll(); }
    int Init(win::HWND) override { return 1; }
    int SetProgressInterface(CProgressInterface* p) override {
        progress = p;
        return 1;
    }
    int LoadTjm(const char*) override { return 1; }
    int LoadSource(const char*) override { return 1; }
    int SetAnimation(int, int, int, int, int) override { return 1; }
    // The wave job reports waveStatus. The frames job always reports status 3, and the kernel
    // answers three frames.
    int ExportWave(const char* path, int, int) override { return Start(path, waveStatus, 0); }
    int RenderBmp(const char* path, int) override { return Start(path, {3}, 1); }
    int GetVisualCount() override { return 3; }

    // Each thread is popped under the lock and joined without it, so Start can still run during a
    // join. The loop repeats until the list is empty, so threads added meanwhile are joined too.
    void JoinAll() {
        for (;;) {
            std::thread t;
            {
                std::lock_guard lock(mutex);
                if (threads.empty()) return;
                t = std::move(threads.back());
                threads.pop_back();
            }
            if (t.joinable()) t.join();
        }
    }

    std::vector<int> waveStatus = {4};
    int failJob = -1;  // 0 the wave, 1 the frames
    std::vector<std::string> paths;

private:
    // Records the path and writes "job" into the file so later stages find an output. The job
    // thread then reports its statuses, 50 and 100, and finishes with 0 only if neither report was
    // answered 0 and failJob doesn't name this job. Every other outcome finishes with 1.
    int Start(const char* path, std::vector<int> status, int job) {
        std::lock_guard lock(mutex);
        paths.push_back(path);
        std::ofstream(path) << "job";
        threads.emplace_back([this, status, job] {
            for (int s : status) progress.load()->OnStatus(s);
            bool ok = progress.load()->OnProgress(50) != 0;
            ok = ok && progress.load()->OnProgress(100) != 0;
            progress.load()->OnFinish(ok && failJob != job ? 0 : 1);
        });
        return 1;
    }
    std::mutex mutex;
    std::vector<std::thread> threads;
    // Atomic because the test thread sets it and the job threads read it.
    std::atomic<CProgressInterface*> progress{nullptr};
};

// An exporter that is short of space a number of times, reports its status codes and asks
// for its option, and writes nothing.
class ScriptedSink : public CAviSink {
public:
    void RegistProgress(CProgressInterface* p) override { progress = p; }
    // The first shortTimes checks are short. The need is one byte under 3 MiB, so the question
    // shows 2 MB, rounded down.
    MEDIASPACEINFO CheckSpace(const char*) override {
        ++checks;
        MEDIASPACEINFO s;
        s.bShortOfSpace = checks <= shortTimes;
        s.llOutputNeed = 3 * 1048576 - 1;
        s.llOutputShortfall = 100;
        std::snprintf(s.szOutputDrive, sizeof s.szOutputDrive, "/media");
        return s;
    }
    int Export(void*, const char*) override {
        ++exports;
        // Of these fifteen codes, thirteen show texts: 61910 to 61922, in order.
        for (int code : {99, 100, 101, 102, 200, 201, 202, 203, 300, 301, 400, 401, 402, 403, 404}) progress->OnStatus(code);
        // Asks the host for an option only when told to, and keeps the answer.
        if (askOption) optionAnswer = progress->OnChooseOption(&option);
        return progress->OnProgress(100) ? 1 : 0;
    }
    CProgressInterface* progress = nullptr;
    int checks = 0, shortTimes = 0, exports = 0;
    bool askOption = false;
    int option = -1, optionAnswer = -1;
};

// Sends the same WM_COMMAND a real button click sends, with BN_CLICKED and the button's window
// handle.
void Click(win::HWND dlg, int id) {
    win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(unsigned(id), win::BN_CLICKED),
                     reinterpret_cast<win::LPARAM>(win::GetDlgItem(dlg, id)));
}

class Stages : public ::testing::Test {
protected:
    // The kernel and the exporter are scripted, every save answers "out.avi" with the type asked
    // for, and every status text id is recorded. The sink factory reads shortTimes and askOption
    // when the sink is made, so a case sets them before ExportMedia.
    void SetUp() override {
        // The clock's value appears in lowercase hex in the work names checked below, such as
        // "QVMEDIAabc0".
        win::UseVirtualClock(0xABC0);
        dir = fs::path(::testing::TempDir()) / ("stages-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "install");
        host.installFolder = (dir / "install").string();
        // The model and the script are one existing file, so the checks that the input files exist
        // pass.
        host.tjm = host.tps = (dir / "install" / "input").string();
        std::ofstream(host.tjm) << "x";
        exporter.SetKernelFactory([this] {
            auto k = std::make_unique<ScriptedKernel>();
            kernel = k.get();
            return k;
        });
        exporter.SetAviSinkFactory([this] {
            auto s = std::make_unique<ScriptedSink>();
            s->shortTimes = shortTimes;
            s->askOption = askOption;
            sink = s.get();
            return s;
        });
        exporter.SetOutputChooser([this](short type, MediaOutput& out) {
            out.mediaType = type;
            out.outputPath = (dir / "out.avi").string();
            return true;
        });
        exporter.SetStatusObserver([this](int id) { texts.push_back(id); });
    }
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        fs::remove_all(dir);
    }

    test::FakeExportHost host;
    CMediaExport exporter{host};
    ScriptedKernel* kernel = nullptr;
    ScriptedSink* sink = nullptr;
    int shortTimes = 0;
    bool askOption = false;
    std::vector<int> texts;
    fs::path dir;
};

TEST_F(Stages, StatusCodesShowTheirTexts) {
    exporter.GetRenderKernel();
    // Statuses 1 to 5 show 61905 to 61909, and 0, 6 and 7 show nothing. The frames' status 3 then
    // shows 61907 again.
    kernel->waveStatus = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(exporter.ExportMedia(kMediaAvi), 1) << host.GetLastErrorCode();
    const std::vector<int> expected = {61905, 61906, 61907, 61908, 61909, 61907,  // wave 1-5, frames 3
                                       61910, 61911, 61912, 61913, 61914, 61915, 61916,
                                       61917, 61918, 61919, 61920, 61921, 61922};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(kernel->paths.size(), 2u);
    // The wave and the frames are written in a work folder under the process's temporary folder,
    // and their names carry the clock's value.
    EXPECT_NE(kernel->paths[0].find("/QVMEDIAabc0/qvwabc0.wav"), std::string::npos) << kernel->paths[0];
    EXPECT_NE(kernel->paths[1].find("/QVMEDIAabc0/qvbabc0-"), std::string::npos) << kernel->paths[1];
    EXPECT_EQ(kernel->paths[0].rfind(platform::io::ProcessTempPath(), 0), 0u);
    EXPECT_FALSE(fs::exists(exporter.State().workFolder));
    // The exporter stage maps its own 0 to 100 onto 60 plus up to 40 of the bar.
    EXPECT_EQ(exporter.ExportProgress()->m_nBase, 60);
    EXPECT_EQ(exporter.ExportProgress()->m_nSpan, 40);
}

TEST_F(Stages, AFailedJobEndsTheExport) {
    for (int job : {0, 1}) {
        exporter.GetRenderKernel();
        kernel->failJob = job;
        EXPECT_EQ(exporter.ExportMedia(kMediaAvi), 0) << job;
        EXPECT_EQ(host.GetLastErrorCode(), 1);
        EXPECT_FALSE(fs::exists(exporter.State().workFolder));
        // sink stays null because no exporter is made after a failed job.
        EXPECT_EQ(sink, nullptr) << "no exporter after a failed job";
        // No job thread is left running into the next round.
        kernel->JoinAll();
    }
}

TEST_F(Stages, DiskSpaceIsAskedUntilThereIsEnoughOrTheUserGivesUp) {
    struct Case {
        int answer;
        int result, code, exports, boxes;
    };
    // With two short answers, Retry shows two boxes and the third check passes, so the export runs
    // once. Cancel ends at the first box with code 1 and no export.
    const Case cases[] = {{win::IDRETRY, 1, 0, 1, 2}, {win::IDCANCEL, 0, 1, 0, 1}};
    for (const Case& c : cases) {
        shortTimes = 2;
        host.boxes.clear();
        // Every disk-space box must offer Retry and Cancel.
        host.boxAnswer = [&](win::UINT type) {
            EXPECT_EQ(type, win::MB_RETRYCANCEL);
            return c.answer;
        };
        EXPECT_EQ(exporter.ExportMedia(kMediaAvi), c.result);
        EXPECT_EQ(host.GetLastErrorCode(), c.code);
        kernel->JoinAll();
        const auto boxes = host.Boxes();
        ASSERT_EQ(int(boxes.size()), c.boxes);
        // The need of one byte under 3 MiB shows as 2 MB.
        EXPECT_EQ(boxes[0], "QvPack test: Please free 2 MB on /media.");
        EXPECT_EQ(host.boxesOffUiThread.load(), 0);
    }
}

TEST_F(Stages, DiskSpaceNamesTheDriveWithTheLargerShortfall) {
    struct Case {
        int64_t workShort, outputShort;
        const char* text;
    };
    // The work drive is named only when its shortfall is strictly larger, and the amount is that
    // drive's need in whole MiB, rounded down: 5 MiB + 1048575 bytes shows 5. A tie (5, 5) or no
    // work shortfall names the output drive with 7.
    const Case cases[] = {{10, 5, "Please free 5 MB on /work."},
                          {5, 5, "Please free 7 MB on /out."},
                          {0, 5, "Please free 7 MB on /out."}};
    for (const Case& c : cases) {
        MEDIASPACEINFO info;
        info.llWorkShortfall = c.workShort;
        info.llOutputShortfall = c.outputShort;
        info.llWorkNeed = 5 * 1048576 + 1048575;
        info.llOutputNeed = 7 * 1048576;
        std::snprintf(info.szWorkDrive, 16, "/work");
        std::snprintf(info.szOutputDrive, 16, "/out");
        host.boxes.clear();
        host.boxAnswer = [](win::UINT) { return win::IDCANCEL; };
        // Cancel answers 0 and Retry answers 1, and each shows one box.
        EXPECT_EQ(exporter.AskForDiskSpace(&info), 0);
        host.boxAnswer = [](win::UINT) { return win::IDRETRY; };
        EXPECT_EQ(exporter.AskForDiskSpace(&info), 1);
        ASSERT_EQ(host.Boxes().size(), 2u);
        EXPECT_EQ(host.Boxes()[0], std::string("QvPack test: ") + c.text);
    }
    MEDIASPACEINFO hostile;
    // Without a terminator the name stops at the field's end: sixteen 'A's are shown.
    std::memset(hostile.szOutputDrive, 'A', sizeof hostile.szOutputDrive);  // no terminator
    host.boxes.clear();
    exporter.AskForDiskSpace(&hostile);
    EXPECT_EQ(host.Boxes()[0], "QvPack test: Please free 0 MB on AAAAAAAAAAAAAAAA.");
}

// The record holds 15 characters of a drive's name; the question names the whole mount
// point of the folder the record speaks of, cut in the middle only when very long.
TEST(DiskSpaceDrive, TheWholeMountPointWhenTheRecordHoldsItsStart) {
    const std::string longName = "/media/" + std::string(40, 'c') + "/" + std::string(50, 'd');
    struct Case {
        const char* recorded;
        std::string mountPoint, shown;
    } const cases[] = {
        {"/media/a-very-l", "/media/a-very-long-card-name", "/media/a-very-long-card-name"},
        {"/", "/", "/"},
        {"/out", "/", "/out"},                     // another volume than the record's
        {"/media/usb", "/media/usb2", "/media/usb"},  // a short record is a whole name
        {"/media/a-very-l", "", "/media/a-very-l"},  // the folder's volume is unknown
        {"/media/cccccccc", longName, longName.substr(0, 28) + "..." + longName.substr(longName.size() - 29)},
    };
    for (const Case& c : cases) {
        // A zero-filled buffer and at most 15 copied bytes keep the record terminated, as an
        // exporter leaves it.
        char recorded[16] = {};
        std::strncpy(recorded, c.recorded, sizeof recorded - 1);
        EXPECT_EQ(DiskSpaceDriveName(recorded, c.mountPoint), c.shown) << c.recorded << " " << c.mountPoint;
    }
}

TEST_F(Stages, DiskSpaceNamesTheOutputsWholeMountPoint) {
    exporter.State().output.outputPath = (dir / "movie.avi").string();
    // The real mount point of the folder the output path lies in.
    const std::string mountPoint = platform::fs::QueryVolume(dir.string()).mountPoint;
    ASSERT_FALSE(mountPoint.empty());
    MEDIASPACEINFO info;
    info.llOutputShortfall = 1;
    info.llOutputNeed = 3 * 1048576;
    // The record as an exporter fills it: the mount point cut to 15 characters.
    std::strncpy(info.szOutputDrive, mountPoint.c_str(), sizeof info.szOutputDrive - 1);
    host.boxAnswer = [](win::UINT) { return win::IDCANCEL; };
    EXPECT_EQ(exporter.AskForDiskSpace(&info), 0);
    ASSERT_EQ(host.Boxes().size(), 1u);
    // The box shows the whole mount point, not the 15 bytes the record kept.
    EXPECT_EQ(host.Boxes()[0], "QvPack test: Please free 3 MB on " + mountPoint + ".");
}

TEST_F(Stages, TheOptionDialogRunsOnTheUiThreadForTheWorker) {
    askOption = true;
    int shown = 0;
    win::SetDialogResponder([&](win::HWND dlg) {
        if (!win::GetDlgItem(dlg, kIdOptionList)) return;
        ++shown;
        // The dialog belongs to the thread the responder runs on, which is checked against the UI
        // thread.
        EXPECT_EQ(win::GetWindowThreadProcessId(dlg, nullptr), win::GetCurrentThreadId());
        Click(dlg, win::IDCANCEL);
    });
    // Cancelling the option dialog does not fail the export: it only declines the option.
    EXPECT_EQ(exporter.ExportMedia(kMediaAvi), 1);
    kernel->JoinAll();
    EXPECT_EQ(shown, 1);
}

TEST_F(Stages, OptionDialogChoicesAndSwitches) {
    struct Case {
        short type;
        int choices;
        const char* caption;
        int pick;
        bool uncheckPage;
        int button;
        int answer, index, wmv, rm, makePage;
        bool clickOpenPage = false;  // the second switch turns itself off when clicked
        int openPage = 1;
    };
    // The RealMedia pick 5 is stored as 5 but handed to the encoder as 7. QuickTime offers one
    // choice and leaves the index at -1. Cancel answers 0 and keeps every switch, even the
    // make-page switch unchecked before it.
    const Case cases[] = {
        {kMediaWmv, 5, "Movie options", 3, true, win::IDOK, 1, 3, 3, 0, 0},
        // The sixth RealMedia text, "512K DSL or cable", is the encoder's audience 7.
        {kMediaRealMedia, 6, "RealMedia options", 5, false, win::IDOK, 1, 7, 0, 5, 1},
        {kMediaMov, 1, "QuickTime options", 0, false, win::IDOK, 1, -1, 0, 0, 1},
        {kMediaWmv, 5, "Movie options", 4, true, win::IDCANCEL, 0, -1, 0, 0, 1},
        {kMediaWmv, 5, "Movie options", 1, false, win::IDOK, 1, 1, 1, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.button));
        MediaExportState& s = exporter.State();
        // Every round starts from both options 0 and both switches on.
        s.output.mediaType = c.type;
        s.wmvOption = s.realMediaOption = 0;
        s.makeWebPage = s.openWebPage = 1;
        win::SetDialogResponder([&](win::HWND dlg) {
            EXPECT_EQ(win::GetWindowTextString(dlg), c.caption);
            EXPECT_EQ(win::SendDlgItemMessage(dlg, kIdOptionList, win::CB_GETCOUNT, 0, 0), c.choices);
            EXPECT_EQ(win::SendDlgItemMessage(dlg, kIdOptionList, win::CB_GETCURSEL, 0, 0), 0);
            EXPECT_TRUE(win::IsWindowEnabled(win::GetDlgItem(dlg, kIdOptionOpenPage)));
            win::SendDlgItemMessage(dlg, kIdOptionList, win::CB_SETCURSEL, win::WPARAM(c.pick), 0);
            if (c.uncheckPage) {
                win::SendMessage(win::GetDlgItem(dlg, kIdOptionMakePage), win::BM_CLICK, 0, 0);
                EXPECT_FALSE(win::IsWindowEnabled(win::GetDlgItem(dlg, kIdOptionOpenPage)));
            }
            if (c.clickOpenPage) win::SendMessage(win::GetDlgItem(dlg, kIdOptionOpenPage), win::BM_CLICK, 0, 0);
            Click(dlg, c.button);
        });
        int index = -1;
        EXPECT_EQ(exporter.ChooseEncodeOption(&index), c.answer);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(s.wmvOption, c.wmv);
        EXPECT_EQ(s.realMediaOption, c.rm);
        EXPECT_EQ(s.makeWebPage, c.makePage);
        EXPECT_EQ(s.openWebPage, c.openPage);
    }
}

// The WMV option texts say what is encoded: they are the profiles' own names.
TEST(EncodeOptions, TextsNameWhatIsEncoded) {
    // The profile names in the order of the WMV choices. Each must appear inside its choice text.
    const char* const wmv[] = {"28.8 Kbps", "56 Kbps", "single-channel ISDN", "dual-channel ISDN", "xDSL"};
    for (int i = 0; i < CEncodeOptionDialog::kWmvChoices; ++i)
        EXPECT_NE(CEncodeOptionDialog::WmvChoiceText(i).find(wmv[i]), std::string::npos) << i;
}

TEST_F(Stages, WebPageFromItsTemplate) {
    // The template has three placeholders, a "%" before a placeholder, an unknown "%x", a "%"
    // before a "|" and a "%" at the very end.
    std::ofstream(dir / "install" / "wmv.html") << "<a href=\"%1\">%2</a>%3|%%1|%x|100%|%";
    struct Case {
        const char *t1, *t2, *t3;
        const char* page;
    };
    // Every "%" that isn't followed by 1, 2 or 3 is copied as it is, and a null argument inserts
    // nothing. The first %1 is inside href and is URL-encoded; the second %1 is text and is only
    // HTML-escaped.
    const Case cases[] = {
        {"movie.wmv", "movie.wmv", nullptr, "<a href=\"movie.wmv\">movie.wmv</a>|%movie.wmv|%x|100%|%"},
        // As a link the name is URL-encoded; as text only HTML-escaped.
        {"a&b\".wmv", "<script>", "'x'", "<a href=\"a%26b%22.wmv\">&lt;script&gt;</a>&#39;x&#39;|%a&amp;b&quot;.wmv|%x|100%|%"},
        {"take #2?.wmv", "take #2?.wmv", nullptr, "<a href=\"take%20%232%3F.wmv\">take #2?.wmv</a>|%take #2?.wmv|%x|100%|%"},
        {nullptr, nullptr, nullptr, "<a href=\"\"></a>|%|%x|100%|%"},
    };
    const fs::path page = dir / "movie.html";
    for (const Case& c : cases) {
        // The last argument 0 means the page is written but not opened.
        ASSERT_EQ(exporter.WriteHtmlPage(page.string(), "wmv.html", c.t1, c.t2, c.t3, 0), 1);
        std::ifstream in(page);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.page);
    }
    EXPECT_FALSE(exporter.State().pageOpened.load());
    // A missing template or a missing folder answers 0 without a box.
    EXPECT_EQ(exporter.WriteHtmlPage(page.string(), "missing.html", "a", "b", "c", 0), 0);
    EXPECT_EQ(exporter.WriteHtmlPage((dir / "no" / "page.html").string(), "wmv.html", "a", "b", "c", 0), 0);
    EXPECT_EQ(host.Boxes().size(), 0u);

    // Opening the page marks it opened.
    auto recorder = std::make_unique<win::RecordingLauncher>();
    win::RecordingLauncher* launches = recorder.get();
    win::SetProcessLauncher(std::move(recorder));
    // Opening starts a process whose last argument is the page's path, and marks the page opened.
    EXPECT_EQ(exporter.WriteHtmlPage(page.string(), "wmv.html", "m", "m", nullptr, 1), 1);
    const auto requests = launches->requests();
    win::SetProcessLauncher(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].argv.back(), page.string());
    EXPECT_TRUE(exporter.State().pageOpened.load());

    // A read-only page is left as it is.
    fs::permissions(page, fs::perms::owner_read | fs::perms::group_read);
    // Writing over a read-only page answers 0 with one box, and the earlier page stays.
    EXPECT_EQ(exporter.WriteHtmlPage(page.string(), "wmv.html", "new", "new", nullptr, 0), 0);
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0], "QvPack test: The page is read-only.");
    std::ifstream in(page);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 15), "<a href=\"m\">m</");
}

TEST(DeleteFolderTree, FilesAndLinksGoASubFolderStays) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("tree-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "keep.txt") << "keep";
    std::ofstream(dir / "work" / "a.wav") << "a";
    // A file with no permissions is still removed.
    fs::permissions(dir / "work" / "a.wav", fs::perms::none);
    // Links are removed as links: the folder and the file they point to stay, and the target
    // folder keeps its owner permissions.
    fs::create_symlink(dir / "outside", dir / "work" / "link");
    fs::create_symlink(dir / "outside" / "keep.txt", dir / "work" / "file-link");
    EXPECT_TRUE(DeleteFolderTree((dir / "work").string()));
    EXPECT_FALSE(fs::exists(dir / "work"));
    EXPECT_TRUE(fs::exists(dir / "outside" / "keep.txt"));
    EXPECT_EQ(fs::status(dir / "outside").permissions() & fs::perms::owner_all, fs::perms::owner_all);

    fs::create_directories(dir / "work" / "sub");
    std::ofstream(dir / "work" / "b.bmp") << "b";
    std::ofstream(dir / "work" / "sub" / "c.bmp") << "c";
    // A subfolder makes the removal answer false. The files beside it are removed, and the
    // subfolder and its content stay.
    EXPECT_FALSE(DeleteFolderTree((dir / "work").string()));
    EXPECT_FALSE(fs::exists(dir / "work" / "b.bmp"));
    EXPECT_TRUE(fs::exists(dir / "work" / "sub" / "c.bmp"));

    fs::create_symlink(dir / "outside", dir / "folder-link");
    // A path that is itself a link to a folder is refused, and the folder behind it is left as it
    // was.
    EXPECT_FALSE(DeleteFolderTree((dir / "folder-link").string())) << "a link is not followed";
    EXPECT_TRUE(fs::exists(dir / "outside" / "keep.txt"));
    // An empty path and a path that doesn't exist both answer false.
    EXPECT_FALSE(DeleteFolderTree(""));
    EXPECT_FALSE(DeleteFolderTree((dir / "none").string()));
    fs::remove_all(dir);
}

TEST(StageProgress, WithoutAnOwnerEverythingAnswersGoOn) {
    CRenderProgress render(nullptr);
    CExportProgress exportProgress(nullptr);
    for (CStageProgress* p : {static_cast<CStageProgress*>(&render), static_cast<CStageProgress*>(&exportProgress)}) {
        // With no owner window every report answers 1, so a job never stops on its own.
        EXPECT_EQ(p->OnProgress(50), 1);
        EXPECT_EQ(p->OnStatus(1), 1);
        EXPECT_EQ(p->OnFramesDone(), 1);
        p->OnError(4);
        p->OnFinish(0);
        int index = 7;
        // OnChooseOption answers 1 and leaves the index as it was, 7.
        EXPECT_EQ(p->OnChooseOption(&index), 1);
        EXPECT_EQ(index, 7);
    }
}

}  // namespace

// The messenger page with stand-ins: what it asks of the export control when it writes,
// packs and sends, the files it checks, the frame-area shape, hand-overs, leaving, closing.
#include <filesystem>
#include <functional>
#include <fstream>

#include "modules/card/settings/tests/CardFixture.h"
#include "modules/messenger/main/MsgPageShared.h"
#include "modules/messenger/tests/MsgPageFixture.h"
#include "common/CommunicationInfo.h"
#include "exportcontrol/control/QvPackDispatch.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/io/TempDir.h"
#include "platform/io/FileIO.h"
#include "platform/win/Cursor.h"
#include "platform/win/CursorFile.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace msgtest {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;
namespace id = exportcontrol;

// InitProc alone leaves the page hidden; only entering shows it, makes the player from f1.cnt,
// shows it, then loads the model before the script.
TEST_F(MsgPageTest, EnteringShowsTheStoredFrameInFormat4) {
    ASSERT_EQ(page_->InitProc(), 1);
    // Made at start, the page shows only when entered.
    EXPECT_FALSE(win::IsWindowVisible(page_->PageWindow()));
    ASSERT_EQ(page_->StartProc(), 1);
    page_->ActiveProc();
    EXPECT_TRUE(win::IsWindowVisible(page_->PageWindow()));
    EXPECT_TRUE(page_->messages().empty());
    EXPECT_EQ(page_->format(), 4);
    ASSERT_NE(page_->player(), nullptr);
    EXPECT_EQ(script_.log, (std::vector<std::string>{"new player f1.cnt", "player show", "LoadTJM a.tjm",
                                                     "LoadTPS a.tps"}));
    EXPECT_EQ(page_->editMode(), 3);
}

TEST_F(MsgPageTest, TheNineteenPropertiesGoOutInOrderBeforeTheFramePackage) {
    Enter();
    // The four values are all different, so each one can be found under its own property in the
    // expected log; -3.0 is written as "-3".
    script_.edit = {12.5f, -3.0f, 30.0f, 1.5f};
    ClearExport();
    const std::string out = folder.path() + "/out.exe";
    ASSERT_EQ(page_->Output(4, out), 1);
    const std::string frame = Program("frame/classic/");
    // Exactly nineteen property assignments precede the single method call, so any reordering,
    // missing or extra property fails the comparison.
    EXPECT_EQ(ExportLog(), "FPRotate=30;FPScale=1.5;FPTranslateX=12.5;FPTranslateY=-3;ContentName=" + frame +
                               "f1.cnt;RegionName=" + frame + "f1.rgn;MaskName=" + frame +
                               "f1_m.jpg;ImageType=.jpg;Link=;AutoLoop=false;AutoPlay=0;TjmName=" +
                               Program("tjm/people/a.tjm") + ";TpsName=" + Program("tps/hello/a.tps") +
                               ";ForeColor=65536;BackColor=0;FontName=Arial;FontStyle=0;FontSize=160;"
                               "Transparent=true;ExportFrame(" + out + ");");
}

TEST_F(MsgPageTest, OutputAnswers) {
    // current is the format selected before the call and asked is the one passed to Output, so a
    // mismatch between the two can be tested.
    const struct {
        const char* name;
        int current, asked;
        int refused;  // a method of the export control that fails (0 none)
        bool noControl;
        int answer;
        std::vector<int> messages;
        const char* methods;
    } cases[] = {
        {"frame package", 4, 4, 0, false, 1, {}, "ExportFrame(OUT);"},
        {"frame package refused", 4, 4, id::kExportFrame, false, 0, {5051}, "ExportFrame(OUT);"},
        {"web page", 2, 1, 0, false, 1, {}, "ExportPreviewMail(2,OUT);"},
        {"web page refused", 1, 1, id::kExportPreviewMail, false, 0, {5058}, "ExportPreviewMail(1,OUT);"},
        {"web page asked in format 4", 4, 1, 0, false, 1, {}, ""},
        {"no export control", 4, 4, 0, true, 0, {5041}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new page and folder, so formats, refusals and messages never
        // carry over between cases.
        Fresh();
        Enter();
        if (c.current != 4) {
            ASSERT_EQ(page_->SelectedFormat(c.current), 1);
        }
        if (c.noControl) {
            // Dispatch 96 is sent to the probe, then the page is left and re-entered; this case
            // expects answer 0 and message 5041, and its log is not compared.
            Probe()->Invoke(96, platform::dispatch::InvokeKind::Method, {}, nullptr, nullptr);
            page_->LeaveProc();
            page_->ActiveProc();
        }
        ClearExport();
        if (c.refused) Refuse(c.refused);
        const std::string out = folder.path() + "/out.x";
        EXPECT_EQ(page_->Output(c.asked, out), c.answer);
        std::string methods = c.methods;
        // Only the first "OUT" is replaced, which covers each method string in the table.
        if (auto at = methods.find("OUT"); at != std::string::npos) methods.replace(at, 3, out);
        if (!c.noControl) {
            EXPECT_EQ(ExportLog(true), methods);
        }
        // The messages are copied into a std::vector<int> so they compare against the table's
        // type.
        std::vector<int> shown(page_->messages().begin(), page_->messages().end());
        EXPECT_EQ(shown, c.messages);
    }
}

TEST_F(MsgPageTest, PackageWritesOrPacksByFormatAndExtension) {
    // A ".cab" choice exports into the temporary folder and then packs; ".exe" and ".htm" export
    // straight to the file only for their own format; anything else, or a cancel, calls nothing
    // and shows no message.
    const struct {
        const char* name;
        int format;
        const char* chosen;  // in the test folder; empty: cancelled
        bool packFails;
        const char* methods;  // TMP the private temporary folder, DIR the test folder
        std::vector<int> messages;
        bool cabinetLeft;
    } cases[] = {
        {"page into a cabinet", 1, "out.cab", false,
         "ExportPreviewMail(1,TMP/out.htm);PackCAB(TMP/out.htm,out.htm,DIR/out.cab);", {}, true},
        {"page, packing fails", 2, "Out.CAB", true,
         "ExportPreviewMail(2,TMP/Out.htm);PackCAB(TMP/Out.htm,Out.htm,DIR/Out.CAB);", {5058}, false},
        {"frame into a cabinet", 4, "out.cab", false, "ExportFrame(TMP/out.exe);PackCAB(TMP/out.exe,out.exe,DIR/out.cab);",
         {}, true},
        {"frame, packing fails", 4, "out.cab", true, "ExportFrame(TMP/out.exe);PackCAB(TMP/out.exe,out.exe,DIR/out.cab);",
         {5051}, false},
        {"frame package", 4, "out.exe", false, "ExportFrame(DIR/out.exe);", {}, false},
        {"web page", 2, "out.htm", false, "ExportPreviewMail(2,DIR/out.htm);", {}, false},
        {"web page as .exe", 1, "out.exe", false, "", {}, false},
        {"frame as .htm", 4, "out.htm", false, "", {}, false},
        {"other extension", 4, "out.txt", false, "", {}, false},
        {"cancelled", 4, "", false, "", {}, false},
    };
    const std::string temp = platform::io::ProcessTempPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Enter();
        // The test folder is the same for every case, even though Fresh makes a new program
        // folder, so earlier outputs are removed first.
        for (const char* old : {"out.cab", "Out.CAB", "out.exe", "out.htm", "out.txt"}) fs::remove(folder.path() + "/" + old);
        if (c.format != 4) {
            ASSERT_EQ(page_->SelectedFormat(c.format), 1);
        }
        ClearExport();
        if (c.packFails) Refuse(id::kPackCAB);
        // An empty chosen name leaves saveAs empty, which the fake save dialog reports as
        // cancelled.
        script_.saveAs = *c.chosen ? folder.path() + "/" + c.chosen : "";
        page_->Package(c.format);
        std::string methods = c.methods;
        for (auto [from, to] : {std::pair<std::string, std::string>{"TMP", temp}, {"DIR", folder.path()}})
            for (size_t at; (at = methods.find(from)) != std::string::npos;) methods.replace(at, 3, to);
        EXPECT_EQ(ExportLog(true), methods);
        EXPECT_EQ(page_->messages(), c.messages);
        const std::string ext = fs::path(c.chosen).extension().string();
        // A cabinet is expected only after packing succeeds, with ".cab" in either case.
        EXPECT_EQ(fs::exists(folder.path() + "/" + c.chosen) && (ext == ".cab" || ext == ".CAB"), c.cabinetLeft);
        // The temporary page or package never stays behind.
        for (const char* inner : {"out.htm", "Out.htm", "out.exe"}) EXPECT_FALSE(fs::exists(temp + "/" + inner)) << inner;
    }
}

TEST_F(MsgPageTest, AFailedPackingKeepsACabinetThatWasThere) {
    Enter();
    const std::string cabinet = folder.path() + "/kept.cab";
    // A cabinet already exists under the chosen name before the refused packing.
    std::ofstream(cabinet) << "an older cabinet";
    Refuse(id::kPackCAB);
    script_.saveAs = cabinet;
    page_->Package(4);
    EXPECT_EQ(page_->messages(), std::vector<int>{5051});
    EXPECT_TRUE(fs::exists(cabinet));
}

TEST_F(MsgPageTest, CheckDataNeedsTheFilesOfTheFormat) {
    // Each row hides one file by renaming it, checks formats 4 and 1, then restores it, so one
    // entered page serves all rows; a failing EXPECT does not skip the rename back.
    const struct {
        const char* missing;  // relative to the program folder
        int format4, format1;
    } cases[] = {
        {"", 1, 1},
        {"frame/classic/f1.cnt", 0, 1},
        {"frame/classic/f1.rgn", 0, 1},
        {"frame/classic/f1_m.jpg", 0, 1},
        {"tjm/people/a.tjm", 0, 0},
        {"tps/hello/a.tps", 0, 0},
    };
    Enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string path = Program(c.missing);
        const std::string kept = path + ".kept";
        if (*c.missing) fs::rename(path, kept);
        EXPECT_EQ(page_->CheckData(4), c.format4);
        EXPECT_EQ(page_->CheckData(1), c.format1);
        if (*c.missing) fs::rename(kept, path);
    }
}

TEST_F(MsgPageTest, SendChecksTheFormatsFilesThenMails) {
    const struct {
        const char* name;
        int format;
        bool dropLayout;
        bool mailFails;
        const char* methods;
        std::vector<int> messages;
    } cases[] = {
        {"frame", 4, false, false, "SendMail(4);", {}},
        {"frame without its layout", 4, true, false, "", {5111}},
        {"page without the frame's layout", 1, true, false, "SendMail(1);", {}},
        {"mail refused", 2, false, true, "SendMail(2);", {5053}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Enter();
        if (c.format != 4) {
            ASSERT_EQ(page_->SelectedFormat(c.format), 1);
        }
        // The removal lasts only for this case, because Fresh builds a new program folder with the
        // frame files again.
        if (c.dropLayout) fs::remove(Program("frame/classic/f1.cnt"));
        ClearExport();
        if (c.mailFails) Refuse(id::kSendMail);
        Click("Send");
        EXPECT_EQ(ExportLog(true), c.methods);
        EXPECT_EQ(page_->messages(), c.messages);
        // When the mail goes out, the full log also shows PackType=1 written immediately before
        // SendMail.
        if (*c.methods) {
            EXPECT_NE(ExportLog().find("PackType=1;SendMail"), std::string::npos);
        }
    }
}

// Runs `during` from the message loop the mail keeps running while "Send" is clicked, the way
// a switch to another page arrives.
void SendWhile(const std::function<void()>& during, const std::function<void()>& click) {
    // The window procedure is a lambda without captures, so it reaches the callback through this
    // static.
    static std::function<void()> now;
    // The class is registered once per process, on the first call.
    static const bool registered = [] {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m == win::WM_USER + 1 && now) now();
            return win::DefWindowProc(h, m, w, l);
        };
        wc.lpszClassName = "QvMsgTestSwitch";
        return win::RegisterClass(wc) != 0;
    }();
    ASSERT_TRUE(registered);
    win::HWND switcher = win::CreateWindowEx(0, "QvMsgTestSwitch", "", win::WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                             nullptr, nullptr);
    now = during;
    // Posted before the click, so `during` runs only if the click's handling pumps messages before
    // it returns; afterwards now is null and a later delivery does nothing.
    win::PostMessage(switcher, win::WM_USER + 1, 0, 0);
    click();
    now = nullptr;
    win::DestroyWindow(switcher);
}

TEST_F(MsgPageTest, WhileAMailIsMadeThePageStays) {
    Enter();
    std::vector<int> answers;
    SendWhile(
        [&] {
            // Leaving during the mail answers 0 and Busy reports 1; the player survives.
            answers.push_back(page_->LeaveProc());
            answers.push_back(page_->Busy() ? 1 : 0);
        },
        [&] { Click("Send"); });
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    EXPECT_EQ(ExportLog(true), "SendMail(4);");
    EXPECT_TRUE(page_->messages().empty());
    EXPECT_NE(page_->player(), nullptr);
    // Once it is sent, the page can be left.
    EXPECT_FALSE(page_->Busy());
    EXPECT_EQ(page_->LeaveProc(), 1);
}

// A switch asked for while the mail runs is held, the later request replacing the earlier,
// and handed back to the main window as one posted switch once the mail is sent.
TEST_F(MsgPageTest, ASwitchAskedForDuringTheMailIsHeldAndAskedForAgainAfterIt) {
    const struct {
        const char* name;
        std::vector<int> requests;  // pages asked for while the mail runs
        // Example: requests {6, 1} hold 6, then 1, and only 1 is posted after the mail; in {6, 2}
        // the request for 2 clears the held switch, so nothing is posted.
        int posted;                 // the switch posted afterwards; -1 none
    } cases[] = {
        {"no request", {}, -1},
        {"one request", {6}, 6},
        {"a later request replaces it", {6, 1}, 1},
        {"a request for this page itself", {6, 2}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Enter();
        std::vector<int> held;
        SendWhile(
            [&] {
                for (int page : c.requests) {
                    // Each request is a switch from page 2 to the given page, arriving while the
                    // mail runs.
                    page_->OnProcChanged(2, page);
                    EXPECT_EQ(page_->LeaveProc(), 0);
                    held.push_back(page_->HeldSwitch());
                }
            },
            [&] { Click("Send"); });
        std::vector<int> expectHeld;
        for (int page : c.requests) expectHeld.push_back(page == 2 ? -1 : page);
        EXPECT_EQ(held, expectHeld);
        EXPECT_EQ(page_->HeldSwitch(), -1);
        std::vector<int> posted;
        win::MSG m{};
        // Takes every queued switch message for the main window; the page number comes in wParam.
        while (win::PeekMessage(&m, main_, kQVZOGotoPageMessage, kQVZOGotoPageMessage, win::PM_REMOVE))
            posted.push_back(int(m.wParam));
        EXPECT_EQ(posted, c.posted < 0 ? std::vector<int>{} : std::vector<int>{c.posted});
        EXPECT_EQ(page_->LeaveProc(), 1);
    }
}

TEST_F(MsgPageTest, LeavingAndComingBackStartsInFormat4) {
    Enter();
    ASSERT_EQ(page_->SelectedFormat(2), 1);
    EXPECT_EQ(page_->format(), 2);
    // Leaving drops the player; re-entering makes a new one and restores format 4.
    EXPECT_EQ(page_->LeaveProc(), 1);
    EXPECT_EQ(page_->player(), nullptr);
    page_->DeactiveProc();
    page_->StartProc();
    page_->ActiveProc();
    EXPECT_EQ(page_->format(), 4);
    EXPECT_NE(page_->player(), nullptr);
}

// "Send by mail", "Back to the main page" and the other words beside a button act as the
// button, and not while the button is disabled.
TEST_F(MsgPageTest, TheWordsBesideAButtonActAsTheButtonWhileItIsEnabled) {
    const struct {
        // The "#SEND" row shows the upper-case label acting as the button too.
        const char* label;
        const char* button;
        bool enabled;
        const char* methods;
        std::vector<std::string> calls;
    } cases[] = {
        {"#Send", "Send", true, "SendMail(4);", {}},
        {"#Send", "Send", false, "", {}},
        {"#SEND", "Send", true, "SendMail(4);", {}},
        {"#Back", "Back", false, "", {}},
        {"#Back", "Back", true, "", {"goto 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.enabled ? " enabled" : " disabled"));
        Fresh();
        Enter();
        ClearExport();
        host_->calls.clear();
        // Only the button's response window is disabled; the label stays enabled, yet its click
        // has no effect.
        win::EnableWindow(page_->GetChildResponseHWND(page_->GetChildByName(c.button)), c.enabled);
        Click(c.label);
        EXPECT_EQ(ExportLog(true), c.methods);
        EXPECT_EQ(host_->calls, c.calls);
        EXPECT_TRUE(page_->messages().empty()) << ::testing::PrintToString(page_->messages());
    }
}

// The words beside a switch ("Loop", "Play at once") flip the switch as a checkbox's label
// does: the page's setting, the export control and the switch's look follow; not while the
// switch is disabled.
TEST_F(MsgPageTest, TheWordsBesideASwitchFlipIt) {
    // A pointer to the setting's member lets one table drive both switches.
    const struct {
        const char* label;
        const char* toggle;
        int messenger::settings::FrameSettings::*state;
        const char* on;
        const char* off;
    } cases[] = {
        {"#Loop", "%Loop", &messenger::settings::FrameSettings::loop, "AutoLoop=true;", "AutoLoop=false;"},
        {"#AutoPlay", "%AutoPlay", &messenger::settings::FrameSettings::autoPlay, "AutoPlay=1;", "AutoPlay=0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh();
        Enter();
        const int toggle = page_->GetChildByName(c.toggle);
        ASSERT_GE(toggle, 0);
        ASSERT_EQ(page_->settings().*c.state, 0);
        // Two clicks turn the switch on and then off, and each click logs only the one changed
        // property.
        for (const int expected : {1, 0}) {
            SCOPED_TRACE(expected ? "first click" : "second click");
            ClearExport();
            Click(c.label);
            EXPECT_EQ(page_->settings().*c.state, expected);
            EXPECT_EQ(page_->IsChildChecked(toggle), expected);
            EXPECT_EQ(ExportLog(), expected ? c.on : c.off);
        }
        ClearExport();
        // Disabling the switch's window makes the label's click leave the setting, the look and
        // the export control untouched.
        win::EnableWindow(page_->GetChildResponseHWND(toggle), false);
        Click(c.label);
        EXPECT_EQ(page_->settings().*c.state, 0);
        EXPECT_EQ(page_->IsChildChecked(toggle), 0);
        EXPECT_EQ(ExportLog(), "");
        EXPECT_TRUE(page_->messages().empty()) << ::testing::PrintToString(page_->messages());
    }
}

TEST_F(MsgPageTest, MenuCommandsThatClose) {
    Enter();
    const struct {
        unsigned command;
        bool closes;
    } cases[] = {{45998, true}, {45999, true}, {45997, false}, {46000, false}};
    for (const auto& c : cases) {
        host_->calls.clear();
        // The command id goes in wParam of a WM_COMMAND through BeforeProc.
        page_->BeforeProc(page_->PageWindow(), win::WM_COMMAND, c.command, 0);
        EXPECT_EQ(host_->calls == std::vector<std::string>{"exit"}, c.closes) << c.command;
    }
}

// The module's hand over the page's links and in the format dialog, its edit cursors in the
// frame player, and the busy cursor read again from a changed "Content/Waiting.ANI" on
// WM_SETCURSOR.
TEST_F(MsgPageTest, TheModulesCursors) {
    // Two 2 x 2 frames, one black and one white, written before entering so the page reads this
    // busy cursor when it enters.
    const std::vector<win::CursorFrame> frames{{std::make_shared<win::Surface>(2, 2, 0xFF000000u), {0, 0}},
                                               {std::make_shared<win::Surface>(2, 2, 0xFFFFFFFFu), {0, 0}}};
    ASSERT_TRUE(platform::io::WriteFileAtomically(Program("content/waiting.ani"), win::EncodeAnimatedCursorFile(frames, 6)));
    Enter();
    ASSERT_NE(page_->cursors(), nullptr);
    EXPECT_EQ(script_.playerCursors, page_->cursors());

    const struct {
        const char* child;
        const char* shown;
    } cases[] = {{"Tjm", "messenger cursor 5997"}, {"%Loop", "messenger cursor 5997"}, {"@1zoom", "messenger cursor 5997"},
                 {"#Loop", "arrow"}, {"Browse", "arrow"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        // The cursor is reset to the arrow before each move, so a child that sets no cursor leaves
        // "arrow".
        win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
        page_->ChildMouseMove(page_->GetChildByName(c.child), c.child, 0, 1, 1);
        EXPECT_EQ(win::CursorName(win::GetCursor()), c.shown);
    }
    Click("Format");
    EXPECT_EQ(script_.formatHand, "messenger cursor 5997");

    const win::HCURSOR busy = page_->BusyShape();
    EXPECT_EQ(win::CursorName(busy), "waiting.ani");
    page_->BeforeProc(page_->PageWindow(), win::WM_SETCURSOR, 0, 0);
    EXPECT_EQ(page_->BusyShape(), busy) << "the same file, the same cursor";
    // Writing three frames changes the file's contents under the same name, which the next
    // WM_SETCURSOR has to notice.
    ASSERT_TRUE(platform::io::WriteFileAtomically(Program("content/waiting.ani"),
                                                  win::EncodeAnimatedCursorFile({frames[1], frames[0], frames[1]}, 6)));
    page_->BeforeProc(page_->PageWindow(), win::WM_SETCURSOR, 0, 0);
    EXPECT_NE(page_->BusyShape(), busy);
    EXPECT_EQ(win::CursorName(page_->BusyShape()), "waiting.ani");
    // The old handle's name is empty once the page has replaced it.
    EXPECT_EQ(win::CursorName(busy), "") << "the cursor read before is destroyed";

    // Destroying the page also drops its cursors.
    page_->DestroyProc();
    EXPECT_EQ(page_->cursors(), nullptr);
}

TEST_F(MsgPageTest, HandOversOfCode1Only) {
    // Writable arrays, since CommunicationInfo takes non-const char pointers.
    char model[] = "/elsewhere/m.tjm", script[] = "/elsewhere/s.tps", empty[] = "";
    const struct {
        int code;
        char* model;
        char* script;
        const char* wantModel;
        const char* wantScript;
        bool outside;
    } cases[] = {
        {0, model, script, "tjm/people/a.tjm", "tps/hello/a.tps", false},
        {1, model, empty, "/elsewhere/m.tjm", "tps/hello/a.tps", true},
        {1, model, script, "/elsewhere/m.tjm", "/elsewhere/s.tps", true},
    };
    for (const auto& c : cases) {
        Fresh();
        Enter();
        page_->LeaveProc();
        page_->DeactiveProc();
        // Another page hands its files over; the next entry keeps them, then forgets whence.
        CommunicationInfo info;
        info.nCode = c.code;
        info.lpszModel = c.model;
        info.lpszScript = c.script;
        page_->OnCommunication(&info);
        EXPECT_EQ(page_->fromOutside(), c.outside);
        page_->StartProc();
        page_->ActiveProc();
        // Absolute expected paths are kept as they are; relative ones are resolved under the
        // program folder.
        auto full = [&](const char* p) { return p[0] == '/' ? std::string(p) : Program(p); };
        EXPECT_EQ(page_->settings().modelPath, full(c.wantModel)) << c.code;
        EXPECT_EQ(page_->settings().scriptPath, full(c.wantScript)) << c.code;
        EXPECT_FALSE(page_->fromOutside());
    }
}

TEST_F(MsgPageTest, TheFrameAreaTakesTheShapeOfItsPicture) {
    ASSERT_EQ(page_->InitProc(), 1);
    page_->StartProc();
    // Counts conversions of a bitmap to a region, so entering once must build exactly one region.
    const uint64_t before = panel::BitmapToRegionCount();
    page_->ActiveProc();
    EXPECT_EQ(panel::BitmapToRegionCount() - before, 1u);
    win::HWND area = page_->GetChildResponseHWND(page_->GetChildByName("Browse"));
    ASSERT_NE(area, nullptr);
    win::HRGN shape = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(area, shape), win::RGN_ERROR);
    std::string got, want;
    // One extra row and column beyond the picture must stay outside the region.
    for (int y = 0; y < kShapeHeight + 1; ++y) {
        for (int x = 0; x < kShapeWidth + 1; ++x) {
            got += win::PtInRegion(shape, x, y) ? '#' : '.';
            want += InShape(x, y) && x < kShapeWidth && y < kShapeHeight ? '#' : '.';
        }
        got += '\n';
        want += '\n';
    }
    win::DeleteObject(shape);
    EXPECT_EQ(got, want);
    // The user's cache of the picture serves the next page; a stale one is rebuilt.
    EXPECT_TRUE(fs::exists(panel::UserRegionCacheFile(Program("content/2_m.bmp"))));
    EXPECT_FALSE(fs::exists(Program("content/2_m.rgn"))) << "nothing is written beside the picture";
    // A second page on the same program reuses the cached region, so entering it converts nothing.
    CMsgMainCnt second(MakeFakeParts(script_));
    second.m_pHost = host_.get();
    ASSERT_EQ(second.InitProc(), 1);
    second.StartProc();
    const uint64_t again = panel::BitmapToRegionCount();
    second.ActiveProc();
    EXPECT_EQ(panel::BitmapToRegionCount(), again);
    second.DestroyProc();
}

TEST_F(MsgPageTest, WithoutItsPictureTheFrameAreaCannotStart) {
    fs::remove(Program("content/2_m.bmp"));
    ASSERT_EQ(page_->InitProc(), 1);
    page_->StartProc();
    // InitProc still succeeds without the mask; only Start fails, answering 0.
    EXPECT_EQ(page_->Start(), 0);
}

}  // namespace
}  // namespace msgtest

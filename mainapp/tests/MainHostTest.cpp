// The main host window headless, on the staged install data: start-up, switching with
// Esc, Enter and the system close, the exit question, a fatal display change, the
// welcome player's PLAY and face events, strings and the registry's version code, and the
// traced tear-down; the Tip of the day at start-up and from its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kernel/player/WavePlayer.h"
#include "mainapp/MainHostDlg.h"
#include "mainapp/MenuItems.h"
#include "mainapp/PictureTextDlg.h"
#include "mainapp/TipsDlg.h"
#include "mainapp/WelcomePlayerPanel.h"
#include "mainapp/tests/MainHostFixture.h"
#include "photoplayer/PhotoPlayerCtrl.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/io/IniFile.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/registry/Registry.h"

using namespace mainapp;
namespace win = platform::win;
using platform::dispatch::Variant;

namespace {

using namespace mainapptest;

TEST_F(MainHost, StartsOnTheMainPageAndTearsDownInOrder) {
    bool checked = false;
    // Inside the loop, only page 0 exists at first; pumping the queued messages makes pages 1, 2
    // and 6, because makePage returns null for 3 and 4 and slot 5 is never made.
    const auto r = Run([&] {
        EXPECT_EQ(host->pages().current(), 0);
        EXPECT_NE(host->welcome(), nullptr);  // the welcome player is up
        // the other pages are made once the main page shows
        EXPECT_EQ(host->pages().At(1), nullptr);
        EXPECT_TRUE(Take().empty());
        Pump();
        EXPECT_EQ(host->pages().At(5), nullptr);
        EXPECT_EQ(Take(), (Log{"p1 init", "p2 init", "p6 init"}));
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(r, 0);
    // Leaving the modal loop destroys the made pages in slot order.
    EXPECT_EQ(Take(), (Log{"p1 destroy", "p2 destroy", "p6 destroy"}));
    ASSERT_GE(trace.size(), 5u);
    // The last five trace lines show the tear-down order, with the main page 0 first and "torn
    // down" last.
    const Log tail(trace.end() - 5, trace.end());
    EXPECT_EQ(tail, (Log{"destroyed 0", "destroyed 1", "destroyed 2", "destroyed 6", "torn down"}));
    EXPECT_NE(std::find(trace.begin(), trace.end(), "switch -1 -> 0"), trace.end());
}

// A page's request for the web page editor, which is not installed: nothing would happen, so
// the user gets a box on the current page saying why, and the trace says it too.
TEST_F(MainHost, AWebEditorThatIsNotInstalledIsExplainedInABox) {
    Log notices;
    // The box must go to the current page and nowhere else.
    services.noticeBox = [&](CQVZOProcBase* page, const std::string& text) {
        EXPECT_EQ(page, host->pages().CurrentPage());
        notices.push_back(text);
    };
    Run([&] {
        QVZOLAUNCHINFO info{};
        // A zeroed launch info and a null one are both refused with 0, and each one shows its own
        // notice.
        EXPECT_EQ(host->iLaunchWeb(&info, 1), 0);
        EXPECT_EQ(host->iLaunchWeb(nullptr, 1), 0);
    });
    ASSERT_EQ(notices.size(), 2u);
    for (const std::string& text : notices) {
        EXPECT_NE(text.find("The web page editor is not installed"), std::string::npos) << text;
        EXPECT_NE(text.find("pagesmith.exe is missing"), std::string::npos) << text;
    }
    EXPECT_TRUE(Traced("launch web refused: " + notices[0]));
}

TEST_F(MainHost, FileManagerStartShowsNoWelcomePlayer) {
    MainOptions o;
    o.openFileManager = true;
    Run(
        [&] {
            EXPECT_EQ(host->pages().current(), 6);
            EXPECT_EQ(host->welcome(), nullptr);
            // Going back to page 0 is what creates the welcome player, so a start on page 6 never
            // shows it until then.
            host->OnEscape();  // back to the main page: now the player comes
            EXPECT_EQ(host->pages().current(), 0);
            EXPECT_NE(host->welcome(), nullptr);
        },
        o);
}

TEST_F(MainHost, EscEnterAndTheSystemClose) {
    struct Case {
        const char* what;
        int page;        // the page current before the close
        int answer;      // the exit question's answer
        bool asks, ends;
    };
    // On the main page the close ends at once without asking; on any other page it asks, and only
    // IDYES ends the program.
    const Case cases[] = {
        {"close on the main page", 0, win::IDNO, false, true},
        {"close on a page, yes", 1, win::IDYES, true, true},
        {"close on a page, no", 2, win::IDNO, true, false},
    };
    for (const Case& c : cases) {
        answer = c.answer;
        asked.clear();
        bool stillRunning = false;
        Run([&] {
            host->OnEscape();  // on the main page: nothing
            EXPECT_EQ(host->pages().current(), 0);
            host->iGotoProcedure(1);
            host->OnEnter();  // the page's Enter
            host->OnEscape();  // back to the main page
            EXPECT_EQ(host->pages().current(), 0) << c.what;
            host->iGotoProcedure(c.page);
            Take();
            host->OnSystemClose();
            // Read straight after the close: even a close that ends the program leaves the current
            // page as it was while the steps still run.
            stillRunning = host->pages().current() == c.page;
        });
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u) << c.what;
        if (c.asks) {
            EXPECT_EQ(asked[0], "Are you sure to exit Parlamo ?");
        }
        EXPECT_EQ(std::find(trace.begin(), trace.end(), "end 0") != trace.end(), c.ends) << c.what;
        EXPECT_TRUE(stillRunning) << c.what;  // the question keeps the page
        // Cleared so the next case's "end 0" check and Run's own end check see only that case's
        // lines.
        trace.clear();
    }
    // The page's Enter reached it.
    answer = win::IDYES;
    Run([&] {
        host->iGotoProcedure(2);
        Take();
        host->OnEnter();
        EXPECT_EQ(Take(), Log{"p2 enter"});
        // With page 6 registered as a sub-procedure, Escape goes to that page's cancel instead of
        // switching back to the main page.
        host->iRegistSubproc(host->pages().At(6));
        host->OnEscape();
        EXPECT_EQ(Take(), Log{"p6 cancel"});
    });
}

TEST_F(MainHost, TheExitQuestionIsAskedOnceAtATime) {
    reenter = true;
    Run([&] {
        // Page 0 answers 1 without calling askExit, so `asked` counts only the three questions
        // that follow: IDNO and IDCANCEL both give 0, IDYES gives 1.
        EXPECT_EQ(host->iReadyToExit(), 1);  // the main page: no question
        host->iGotoProcedure(1);
        answer = win::IDNO;
        EXPECT_EQ(host->iReadyToExit(), 0);
        answer = win::IDCANCEL;
        EXPECT_EQ(host->iReadyToExit(), 0);
        answer = win::IDYES;
        EXPECT_EQ(host->iReadyToExit(), 1);
    });
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(MainHost, ADisplayBelowTheMinimumIsFatal) {
    struct Case {
        int bits, width, height;
        bool fatal;
    };
    // 32 bits at 1024×768 and 16 bits at 800×600 pass; 8 bits fails on its colour depth and
    // 640×480 fails on its size, and both fatal cases expect the same text.
    const Case cases[] = {{32, 1024, 768, false}, {16, 800, 600, false}, {8, 1024, 768, true}, {24, 640, 480, true}};
    for (const Case& c : cases) {
        fatal.clear();
        ended = -1;
        Run([&] {
            host->iGotoProcedure(2);
            // Width goes in the low 16 bits and height in the high 16; 1024×768 gives 1024 | (768
            // << 16).
            win::SendMessage(host->dialog(), win::WM_DISPLAYCHANGE, win::WPARAM(c.bits),
                             win::LPARAM(c.width | (c.height << 16)));
        });
        EXPECT_EQ(fatal.size(), c.fatal ? 1u : 0u) << c.bits << " " << c.width;
        if (!c.fatal) continue;
        EXPECT_EQ(fatal[0], "Hi-Color or True-Color Display Mode required, change your display color settings and "
                            "try again.");
        EXPECT_EQ(ended, CMainHostDlg::kFatalStatus);
        // On the fatal path the current page 2 is deactivated and the pages are destroyed before
        // the program ends with kFatalStatus.
        const Log l = Take();
        EXPECT_NE(std::find(l.begin(), l.end(), "p2 deactivate"), l.end());
        EXPECT_NE(std::find(l.begin(), l.end(), "p6 destroy"), l.end());
    }
}

TEST_F(MainHost, APageThatCannotInitialiseEndsTheProgram) {
    failingSlot = 2;
    // Pumping posts the page creation; init on slot 2 returns 0, so the run ends with
    // kFatalStatus.
    const auto r = Run([&] { Pump(); });  // the pages are made once the main page shows
    EXPECT_EQ(r, CMainHostDlg::kFatalStatus);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "init failed 2"), trace.end());
    // Init stops at the failing slot 2, so p6 is never initialised, yet pages 1, 2 and 6 are all
    // destroyed.
    EXPECT_EQ(Take(), (Log{"p1 init", "p2 init", "p1 destroy", "p2 destroy", "p6 destroy"}));
}

// A main-page skin cut short ends the program through its error exit, with a box that
// names the file, instead of leaving an empty window.
TEST_F(MainHost, ADamagedMainPageSkinEndsTheProgramWithABox) {
    namespace fs = std::filesystem;
    // Mirrors the install folder under root/share with symlinks, except content/0.cnt, which is
    // copied and then cut to 100 bytes so only the main-page skin is damaged.
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-mainhost-root-"));
    const fs::path install = platform::io::InstallFolder();
    const fs::path copy = fs::path(root.path()) / "share" / install.filename();
    fs::create_directories(copy / "content");
    for (const auto& e : fs::directory_iterator(install))
        if (e.path().filename() != "content") fs::create_symlink(e.path(), copy / e.path().filename());
    for (const auto& e : fs::directory_iterator(install / "content"))
        if (e.path().filename() != "0.cnt") fs::create_symlink(e.path(), copy / "content" / e.path().filename());
    fs::copy_file(install / "content" / "0.cnt", copy / "content" / "0.cnt");
    fs::resize_file(copy / "content" / "0.cnt", 100);
    ::setenv("QV_DATA_ROOT", root.path().c_str(), 1);
    // No steps are needed: the host ends itself through the fatal path while it loads the skin.
    // QV_DATA_ROOT is removed again right after, so later tests read the real install.
    Run([] {});
    ::unsetenv("QV_DATA_ROOT");
    EXPECT_EQ(ended, CMainHostDlg::kFatalStatus);
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_NE(fatal[0].find("The main page cannot be shown"), std::string::npos) << fatal[0];
    EXPECT_NE(fatal[0].find("0.cnt"), std::string::npos) << fatal[0];
}

// The main window shows before the welcome face is loaded (the player is made, the face is
// not read yet) and before the other pages are made, and the face is there by the window's
// first paint, which writes --ready.
TEST_F(MainHost, TheWindowShowsBeforeTheWelcomeFaceLoadsAndPaintsWithIt) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-ready-"));
    MainOptions o;
    o.ready = dir.path() + "/ready";
    bool checked = false;
    Run(
        [&] {
            ASSERT_NE(host->welcome(), nullptr);
            EXPECT_TRUE(win::IsWindowVisible(host->dialog()));
            // When the steps start, the window is visible but no face model is loaded and the
            // ready file does not exist yet.
            EXPECT_EQ(host->welcome()->player().ModelLoaded(), 0);
            EXPECT_FALSE(std::filesystem::exists(o.ready));
            win::MSG m;
            // Messages are taken one at a time, not with Pump, so the order can be checked: the
            // face loads first, the pages are made second, and the paint writes the ready file
            // last.
            ASSERT_TRUE(win::PeekMessage(&m, host->dialog(), 0, 0, win::PM_REMOVE));
            EXPECT_EQ(m.message, CMainHostDlg::kLoadWelcomeMessage) << "the first message of the shown window";
            win::DispatchMessage(&m);
            EXPECT_EQ(host->welcome()->player().ModelLoaded(), 1);
            EXPECT_EQ(host->welcome()->player().ScriptLoaded(), 1);
            // then the other pages are made
            EXPECT_EQ(host->pages().At(1), nullptr);
            ASSERT_TRUE(win::PeekMessage(&m, host->dialog(), 0, 0, win::PM_REMOVE));
            EXPECT_EQ(m.message, CMainHostDlg::kMakePagesMessage);
            win::DispatchMessage(&m);
            EXPECT_NE(host->pages().At(1), nullptr);
            Pump();
            EXPECT_TRUE(std::filesystem::exists(o.ready));
            checked = true;
        },
        o);
    EXPECT_TRUE(checked);
}

TEST_F(MainHost, WelcomePlayerButtonsAndFaceEvents) {
    Run([&] {
        ASSERT_NE(host->welcome(), nullptr);
        // The face loads from the queued message, so both Loaded flags are 1 only after this pump.
        Pump();  // the face loads once the window shows
        auto* ctrl = static_cast<photoplayer::CPhotoPlayerCtrl*>(
            static_cast<platform::dispatch::ControlBase*>(host->welcome()->player().Control()));
        EXPECT_EQ(host->welcome()->player().ModelLoaded(), 1);
        EXPECT_EQ(host->welcome()->player().ScriptLoaded(), 1);
        const int play = host->GetChildByName("PLAY");
        const int pause = host->GetChildByName("Pause");
        ASSERT_GE(play, 0);
        host->ChildClick(play, "PLAY");
        EXPECT_TRUE(host->playing());
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Playing);
        host->ChildClick(pause, "Pause");
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Paused);
        // Pause keeps the player in its playing run, so PLAY is ignored and the player stays
        // paused.
        host->ChildClick(play, "PLAY");  // still playing (paused): PLAY does nothing
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Paused);
        // Enter toggles the run: the first press stops it and the next one starts it again.
        host->OnEnter();  // Enter while playing stops
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Stopped);
        EXPECT_FALSE(host->playing());
        host->OnEnter();  // and plays again
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Playing);
        host->welcome()->player().Stop();

        // Face events at 100 and 200, the player at 150: the first only.
        host->faces().SetEvents({{"ECARD", 1, 100}, {"IMAGE", 2, 200}});
        const Variant at150[] = {Variant::Long(0), Variant::Long(150), Variant::String(""), Variant::Long(0)};
        host->OnPlayerEvent(photoplayer::event::kProgress, at150);
        EXPECT_EQ(Face("ECARD"), 1);
        EXPECT_EQ(Face("IMAGE"), -1);
        // In this progress event the first argument is 2, and it sets the next event's child,
        // IMAGE, to face 0 instead of its face 2.
        const Variant stopped[] = {Variant::Long(2), Variant::Long(160), Variant::String(""), Variant::Long(0)};
        host->OnPlayerEvent(photoplayer::event::kProgress, stopped);
        EXPECT_EQ(Face("IMAGE"), 0);  // the next event's child back to face 0
        // A restart sets the face event cursor back to the first event.
        host->OnPlayerEvent(photoplayer::event::kRestart, {});
        EXPECT_EQ(host->faces().next(), 0u);
    });
}

TEST_F(MainHost, TheTipOfTheDayAtStartUp) {
    struct Case {
        const char* what;
        bool on, fileManager, hiddenAtFirst;
        win::DWORD opensAfter;  // ms after the start; 0: never
    };
    // opensAfter traced: 1199 + 1 = 1200 ms after the start; with the window hidden at 1200 the
    // tip waits until it shows again, and 1200 + 249 + 1 = 1450.
    const Case cases[] = {
        {"switch on", true, false, false, 1200},
        {"switch on, window hidden at first", true, false, true, 1450},
        {"switch on, file manager asked for", true, true, false, 0},
        {"switch off", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SetTipsAtStartUp(c.on);
        // Tick counts come from a virtual clock set to 1000, so AdvanceClock alone decides when
        // timers become due; UseRealClock at the end of each case restores the real clock.
        win::UseVirtualClock(1000);
        tipsShownAt = 0;
        tipsText.clear();
        MainOptions o;
        o.openFileManager = c.fileManager;
        Run(
            [&] {
                const win::DWORD start = win::GetTickCount();
                EXPECT_EQ(host->tipsAtStart(), c.opensAfter != 0) << c.what;
                WatchTips();
                if (c.opensAfter) {
                    // Until it opens, clicks on the main page are ignored.
                    EXPECT_EQ(host->ChildClick(host->GetChildByName("ECARD"), "ECARD"), 0);
                    EXPECT_EQ(host->pages().current(), 0) << c.what;
                }
                if (c.hiddenAtFirst) win::ShowWindow(host->dialog(), win::SW_HIDE);
                // One millisecond short of 1200 nothing may open; the single step after it crosses
                // the due time.
                win::AdvanceClock(1199);
                Pump();
                win::AdvanceClock(1);
                Pump();
                if (c.hiddenAtFirst) {
                    EXPECT_EQ(tipsShownAt, 0u) << c.what << ": not while the window is hidden";
                    win::ShowWindow(host->dialog(), win::SW_SHOW);
                    win::AdvanceClock(249);
                    Pump();
                    win::AdvanceClock(1);
                    Pump();
                }
                // The large step makes sure a case that should never open gets every chance to
                // open late.
                win::AdvanceClock(3000);
                Pump();
                EXPECT_EQ(tipsShownAt ? tipsShownAt - start : 0, c.opensAfter) << c.what;
                if (c.opensAfter) {
                    EXPECT_FALSE(tipsText.empty()) << c.what;
                }
                // Once the wait is over, whether the tip opened or not, the start-up flag is off
                // and clicks on the main page switch pages again.
                EXPECT_FALSE(host->tipsAtStart()) << c.what;
                if (!c.fileManager) {
                    host->ChildClick(host->GetChildByName("ECARD"), "ECARD");
                    EXPECT_EQ(host->pages().current(), 1) << c.what << ": clicks count again";
                }
            },
            o);
        win::UseRealClock();
    }
}

TEST_F(MainHost, TheSystemMenuIconTakesItsOwnClicks) {
    Run([&] {
        const int ico = host->GetChildByName("#ico");
        ASSERT_GE(ico, 0);
        const win::HWND icon = host->GetChildResponseHWND(ico);
        ASSERT_TRUE(icon);
        win::RECT r{};
        win::GetWindowRect(icon, &r);
        // Its middle and its corners: no caption strip lies over it.
        for (const win::POINT p : {win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, win::POINT{r.left, r.top},
                                   win::POINT{r.right - 1, r.bottom - 1}})
            EXPECT_EQ(win::WindowFromPoint(p), icon) << p.x << "," << p.y;
    });
}

TEST_F(MainHost, ACaptureEndsTheProgramAlsoWhileTheTipOfTheDayIsOpen) {
    SetTipsAtStartUp(true);
    win::UseVirtualClock(1000);
    MainOptions o;
    o.capture = home.path() + "/main.png";
    // The tips are due at 1200 ms and the capture at 1500 ms; the responder's extra 300 ms makes
    // the capture due while the tips' modal loop is running.
    o.captureAtMs = 1500;
    win::HWND tips = nullptr;
    // Should the capture leave the tips' loop running, this ends it (the test fails).
    std::mutex m;
    std::condition_variable cv;
    bool done = false, rescued = false;
    // Waits up to 30 s for Run to finish; if it does not, it closes the tips dialog so the test
    // can end, and sets `rescued` so the test fails.
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) return;
        rescued = true;
        if (tips) win::EndDialog(tips, win::IDCANCEL);
    });
    const win::INT_PTR result = Run(
        [&] {
            win::SetDialogResponder([&](win::HWND dialog) {
                if (!host->tips() || dialog != host->tips()->dialog()) return;
                {
                    std::lock_guard lock(m);
                    // Set under the mutex because the watchdog thread reads it.
                    tips = dialog;
                }
                win::AdvanceClock(300);  // the capture is due while the tips are open
            });
            win::AdvanceClock(1200);
            Pump();
        },
        o);
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    win::UseRealClock();
    EXPECT_TRUE(tips) << "the Tip of the day opened";
    EXPECT_FALSE(rescued) << "the capture left the Tip of the day's loop running";
    // A capture ends the host with status 0 and writes the picture file.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Traced("end 0"));
    EXPECT_TRUE(std::filesystem::exists(o.capture));
}

TEST_F(MainHost, TheTipsButtonStopsTheFaceAndOpensTheTipOfTheDay) {
    Run([&] {
        ASSERT_NE(host->welcome(), nullptr);
        auto* ctrl = static_cast<photoplayer::CPhotoPlayerCtrl*>(
            static_cast<platform::dispatch::ControlBase*>(host->welcome()->player().Control()));
        host->ChildClick(host->GetChildByName("PLAY"), "PLAY");
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Playing);
        WatchTips();
        const int tips = host->GetChildByName("tips");
        ASSERT_GE(tips, 0);
        // The click blocks until WatchTips closes the tips, and only then are the player state and
        // the face cursor checked.
        host->ChildClick(tips, "tips");
        EXPECT_NE(tipsShownAt, 0u);
        EXPECT_EQ(ctrl->state(), photoplayer::CPhotoPlayerCtrl::State::Stopped);
        EXPECT_EQ(host->faces().next(), 0u);
    });
    EXPECT_NE(std::find(trace.begin(), trace.end(), "tips closed"), trace.end());
}

TEST_F(MainHost, StringsAndTheVersionCode) {
    Run([&] {
        char buffer[256];
        host->iLoadMainString(1056, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, "Parlamo Model");
        // A buffer of 4 bytes is too small for string 1011, so nothing is copied and the buffer is
        // left empty.
        host->iLoadMainString(1011, buffer, 4);  // does not fit: refused
        EXPECT_STREQ(buffer, "");
        char source[] = "Section";
        char target[kQVZOPathSize];
        // With no version code registered, the source is copied as it is and the target pointer is
        // returned.
        EXPECT_EQ(host->iGetRegSection(source, target), target);
        EXPECT_STREQ(target, "Section");  // no version code registered
        std::string longSource(kQVZOPathSize, 'x');
        // A source of kQVZOPathSize characters plus its terminator does not fit, so null is
        // returned.
        EXPECT_EQ(host->iGetRegSection(longSource.data(), target), nullptr);
    });
}

TEST_F(MainHost, ReadsItsResourceLibrary) {
    Run([&] {
        const platform::res::ResourceBundle* bundle = host->strings().bundle();
        ASSERT_NE(bundle, nullptr) << "the install folder's qvzoresource";
        EXPECT_TRUE(bundle->problems().empty()) << bundle->problems().front();
        // The host's strings must match the bundle's own text for each id checked.
        for (uint32_t id : {1010u, 1011u, 1016u, 1028u, 1036u, 1065u}) {
            ASSERT_NE(bundle->String(id), nullptr) << id;
            EXPECT_EQ(host->strings().Get(id), *bundle->String(id)) << id;
        }
        // The window's icon, the hand over the buttons (not over '#' children), the About picture.
        EXPECT_EQ(CMainHostDlg::IconId(), 1998u);
        ASSERT_NE(host->icon(), nullptr);
        EXPECT_EQ(win::SendMessage(host->dialog(), win::WM_GETICON, win::ICON_BIG, 0),
                  reinterpret_cast<win::LRESULT>(host->icon()));
        EXPECT_NE(win::CursorName(reinterpret_cast<win::HCURSOR>(host->icon())).find("parlamo.ico"), std::string::npos)
            << win::CursorName(reinterpret_cast<win::HCURSOR>(host->icon()));
        win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
        // Children whose names start with '#' keep the arrow; buttons such as ECARD get the hand
        // cursor.
        host->ChildMouseMove(host->GetChildByName("#welcome"), "#welcome", 0, 5, 5);
        EXPECT_EQ(win::CursorName(win::GetCursor()), "arrow");
        host->ChildMouseMove(host->GetChildByName("ECARD"), "ECARD", 0, 5, 5);
        EXPECT_NE(win::CursorName(win::GetCursor()).find("hand.cur"), std::string::npos)
            << win::CursorName(win::GetCursor());
        const std::string about = host->strings().FilePath(platform::res::FileKind::Bitmap, 2006);
        ASSERT_FALSE(about.empty());
        win::DialogTemplate t;
        CPictureTextDlg dlg(t, nullptr);
        // SetBackground returns 1 when the About bitmap from the bundle loads.
        EXPECT_EQ(dlg.SetBackground(about), 1) << about;
    });
}

TEST(RegistrySeed, TheAboutBoxAndTheUpdateSwitchReadIt) {
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-seed-"));
    std::filesystem::create_directories(root.path() + "/etc");
    // The data root is switched to a copy of the registry seed, and the old root is put back at
    // the end.
    std::filesystem::copy_file(QV_REGISTRY_SEED, root.path() + "/etc/machine.reg");
    const std::string before = platform::io::DataRoot();
    platform::io::SetDataRoot(root.path());
    const std::string key = MainStrings().Get(1036);
    CPictureTextDlg about(win::DialogTemplate{}, nullptr);
    about.SetVersionSource("3.0.0", "3.0.0.1", key);
    EXPECT_EQ(about.versions().productBuild, "3.0.0 (Linux build 32)");
    // A switch read from the seed's key is on (1).
    EXPECT_EQ(CheckUpdateSwitch(key), 1);
    platform::io::SetDataRoot(before);
}

TEST(MainMenus, IdsOrderAndTheUpdateSwitch) {
    std::vector<int> ids;
    for (const MenuItem& m : MainMenuItems()) ids.push_back(m.id);
    // Menu ids come in display order; HelpMenuItems(true) adds id 15, and without it the other six
    // keep their order.
    EXPECT_EQ(ids, (std::vector<int>{7, 5, 4, 3, 2, 1, 0}));
    ids.clear();
    for (const MenuItem& m : HelpMenuItems(true)) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<int>{14, 13, 12, 15, 9, 6, 8}));
    ids.clear();
    for (const MenuItem& m : HelpMenuItems(false)) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<int>{14, 13, 12, 9, 6, 8}));
    struct Page {
        int id, page;
    };
    // A menu id maps to the page it opens; id 5 opens page 6, and ids 6 and 7 open no page (-1).
    for (const Page p : {Page{0, 0}, Page{1, 1}, Page{4, 4}, Page{5, 6}, Page{7, -1}, Page{6, -1}})
        EXPECT_EQ(MainMenuPage(p.id), p.page) << p.id;

    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-mainmenus-"));
    const std::string before = platform::io::DataRoot();
    platform::io::SetDataRoot(root.path());
    const std::string key = "Vastrel\\Parlamo\\3.0";
    // With a fresh data root the key is missing, and a missing key or value counts as on.
    EXPECT_EQ(CheckUpdateSwitch(key), 1);  // no key: on
    win::HKEY k = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, ("Software\\" + key).c_str(), 0, nullptr, 0,
                                  win::KEY_ALL_ACCESS, nullptr, &k, nullptr),
              win::ERROR_SUCCESS);
    EXPECT_EQ(CheckUpdateSwitch(key), 1);  // no value: on
    // The stored text is read as a number, so "7" gives 7 and not just 0 or 1; the size passed
    // includes the terminating NUL.
    for (const char* value : {"0", "1", "7"}) {
        win::RegSetValueEx(k, "Check Update", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value),
                           win::DWORD(std::strlen(value) + 1));
        EXPECT_EQ(CheckUpdateSwitch(key), std::atoi(value)) << value;
    }
    win::RegCloseKey(k);
    platform::io::SetDataRoot(before);
}

TEST(AboutBox, VersionsPictureLinesAndAClickAnywhere) {
    const std::string picture = platform::io::InstallFolder() + "/content/about_bg.bmp";
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-about-"));
    const std::string before = platform::io::DataRoot();
    platform::io::SetDataRoot(root.path());
    win::DialogTemplate t;
    t.cx = 100, t.cy = 50;
    t.title = "About";
    CPictureTextDlg about(t, nullptr);
    about.SetVersionSource("3.0.0", "3.0.0.1", "Vastrel\\Parlamo\\3.0");
    // With no "Product Build" value registered, the product version is used.
    EXPECT_EQ(about.versions().productBuild, "3.0.0");  // no registry value: the product version
    win::HKEY k = nullptr;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Vastrel\\Parlamo\\3.0", 0, nullptr, 0,
                                  win::KEY_ALL_ACCESS, nullptr, &k, nullptr),
              win::ERROR_SUCCESS);
    const char build[] = "Build 1234";
    // sizeof includes the terminating NUL, as a REG_SZ value needs.
    win::RegSetValueEx(k, "Product Build", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(build), sizeof build);
    win::RegCloseKey(k);
    about.SetVersionSource("3.0.0", "3.0.0.1", "Vastrel\\Parlamo\\3.0");
    EXPECT_EQ(about.versions().productBuild, "Build 1234");
    // The versions were already read, so putting the data root back does not change productBuild.
    platform::io::SetDataRoot(before);

    EXPECT_EQ(about.SetBackground(picture), 1) << picture;
    EXPECT_EQ(about.SetBackground(root.path() + "/missing.bmp"), 0);
    // %ProductBuild is filled from the versions read, and the first line gets index 0.
    EXPECT_EQ(about.AddLine("16,140,368,22,DejaVu Sans,140,b,#EFE4BD,Parlamo %ProductBuild", false), 0);
    EXPECT_EQ(about.lines()[0].text, "Parlamo Build 1234");
    // Lines fill the indexes up to kMaxPictureTextLines - 1; one more is refused with -1.
    for (int i = 1; i < kMaxPictureTextLines; ++i) EXPECT_EQ(about.AddLine("line", true), i);
    EXPECT_EQ(about.AddLine("one too many", true), -1);
    win::RECT client{};
    // Once the box shows, its client size is noted and a left-button release is posted; a click
    // anywhere closes it with IDOK.
    win::SetDialogResponder([&](win::HWND dialog) {
        win::GetClientRect(dialog, &client);
        win::PostMessage(dialog, win::WM_LBUTTONUP, 0, win::MAKELPARAM(5, 5));  // a click anywhere
    });
    EXPECT_EQ(about.DoModal(), win::IDOK);
    win::SetDialogResponder(nullptr);
    // The dialog template asks for 100 by 50, but the client area takes the picture's 400 by 240.
    EXPECT_EQ(client.right, 400);  // the picture's size
    EXPECT_EQ(client.bottom, 240);
}

}  // namespace

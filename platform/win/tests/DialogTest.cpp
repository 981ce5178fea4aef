// Dialogs: the modal loop and its message filter, Enter/Esc/Tab/arrow keys, EndDialog from
// another thread, and message boxes answered by the scripted responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "platform/diag/Diagnostics.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Tests of the modal dialog loop, run with no screen: each test installs a dialog responder that
// is called with the dialog while DialogBoxIndirectParam or MessageBox is still running. The
// responder types keys, sends commands or ends the dialog. NameProc is the dialog procedure behind
// NameDialog's template; it copies the edit's text into g_typed and logs each step, so tests can
// compare TakeTrace with the expected order. Message-filter hooks watch the loop from inside and
// keep what they see in globals or statics. The fixture's owner window lets tests check that the
// owner is disabled during the loop and gets the focus back afterwards.
constexpr int IDC_NAME = 100, IDC_RED = 101, IDC_GREEN = 102, IDC_BLUE = 103;

// Tab order here is: the edit, then the Red/Green/Blue group, then OK, then Cancel. Only Red
// carries WS_TABSTOP, and WS_GROUP starts the group. OK is listed before Cancel even though it
// sits to the right, so Tab from the group lands on OK.
DialogTemplate NameDialog() {
    DialogTemplate t;
    t.cx = 160, t.cy = 90, t.title = "Name";
    t.items = {
        {"EDIT", "", IDC_NAME, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 100, 12},
        {"BUTTON", "Red", IDC_RED, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 30, 50, 10},
        {"BUTTON", "Green", IDC_GREEN, WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 42, 50, 10},
        {"BUTTON", "Blue", IDC_BLUE, WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 54, 50, 10},
        {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 100, 70, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 40, 70, 50, 14},
    };
    return t;
}

std::string g_typed;
// Returning TRUE from WM_INITDIALOG lets the dialog put the focus on its first tab stop, which the
// Enter test checks. OK and Cancel both copy up to 63 characters of the edit into g_typed before
// EndDialog. Any other message returns FALSE so the default handling runs.
LRESULT NameProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        Log("initdialog");
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        char buf[64];
        GetDlgItemText(h, IDC_NAME, buf, sizeof buf);
        g_typed = buf;
        // IDOK is 1, so the trace line for Enter reads "command 1".
        Log("command " + std::to_string(LOWORD(w)));
        EndDialog(h, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

std::vector<int> g_filterCodes;
// WH_MSGFILTER procedure: it records each code it is given and returns 0, so the dialog still
// handles the message.
LRESULT FilterHook(int code, WPARAM, LPARAM) {
    g_filterCodes.push_back(code);
    return 0;
}

class Dialogs : public ::testing::Test {
protected:
    // The owner's creation messages are pumped and the trace is emptied before the test starts, so
    // TakeTrace in a test shows only that test's messages.
    void SetUp() override {
        UseVirtualClock(1000);
        EnsureClass("OwnerWnd", DefWindowProc);
        owner = CreateWindowEx(0, "OwnerWnd", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        Pump();
        TakeTrace();
        g_filterCodes.clear();
    }
    void TearDown() override {
        // Both responders are reset so a script from one test cannot answer the dialogs or boxes
        // of the next test.
        SetDialogResponder(nullptr);
        SetMessageBoxResponder(nullptr);
        DestroyWindow(owner);
        Pump();
    }
    HWND owner = nullptr;
};

TEST_F(Dialogs, EnterEndsWithOkAndEveryMessagePassesTheFilter) {
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, FilterHook, nullptr, GetCurrentThreadId());
    bool ownerDisabled = false;
    SetDialogResponder([&](HWND dlg) {
        // This runs inside the loop: the owner must be disabled while the modal dialog is up, and
        // enabled again once the call returns.
        ownerDisabled = !IsWindowEnabled(owner);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME));  // the first tab stop
        // Letters are sent as their upper-case virtual-key codes, which for 'A' to 'Z' equal the
        // ASCII codes; the test expects the edit to end up holding "ann".
        for (char c : std::string("ann")) input::KeyPress(UINT(std::toupper(c)));
        input::KeyPress(VK_RETURN);
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0), IDOK);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_typed, "ann");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"initdialog", "command 1"}));
    ASSERT_FALSE(g_filterCodes.empty());
    // ASSERT_FALSE above makes sure the hook ran at all, so this check cannot pass on an empty
    // list; every message the loop filtered must carry MSGF_DIALOGBOX.
    for (int c : g_filterCodes) EXPECT_EQ(c, MSGF_DIALOGBOX);
}

TEST_F(Dialogs, EscapeCancelsAndTabAndArrowsMoveTheFocus) {
    // The filter notes where the focus is before each key.
    static std::vector<int> s_focusIds;
    // s_focusIds is static because the hook is a lambda without captures, the only kind that
    // converts to the plain function pointer SetWindowsHookEx takes. It is cleared because a
    // static keeps its contents between runs.
    s_focusIds.clear();
    SetDialogResponder([&](HWND) {
        // Expected focus path: Tab moves from the edit to Red, Down goes to Green, Down to Blue,
        // Up back to Green, Tab leaves the group for OK, and Escape cancels.
        input::KeyPress(VK_TAB);
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_UP);
        input::KeyPress(VK_TAB);
        input::KeyPress(VK_ESCAPE);
    });
    HHOOK hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int, WPARAM, LPARAM l) -> LRESULT {
            const MSG* m = reinterpret_cast<const MSG*>(l);
            // The filter sees each key before the dialog handles it, so GetFocus gives where the
            // key starts from; six keys therefore record six ids, beginning with the edit.
            if (m->message == WM_KEYDOWN) s_focusIds.push_back(GetDlgCtrlID(GetFocus()));
            return 0;
        },
        nullptr, 0);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0), IDCANCEL);
    UnhookWindowsHookEx(hook);
    // Focus before each key: edit, red, green, blue, green, OK.
    EXPECT_EQ(s_focusIds, (std::vector<int>{IDC_NAME, IDC_RED, IDC_GREEN, IDC_BLUE, IDC_GREEN, IDOK}));
    TakeTrace();
}

TEST_F(Dialogs, ArrowsCheckRadioButtons) {
    // These are static for the same reason as s_focusIds: only a lambda without captures can serve
    // as the hook.
    static UINT red, green;
    SetDialogResponder([&](HWND dlg) {
        // The focus is put on Red directly, so the single Down key is the only thing that moves
        // it.
        SetFocus(GetDlgItem(dlg, IDC_RED));
        // Auto radio buttons follow the focus: moving down to Green checks Green and unchecks Red.
        input::KeyPress(VK_DOWN);
    });
    HHOOK hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int, WPARAM, LPARAM l) -> LRESULT {
            const MSG* m = reinterpret_cast<const MSG*>(l);
            if (m->message == WM_KEYUP) {  // the key down has been handled
                // The key-up is addressed to the focused radio button, whose parent is the dialog.
                HWND dlg = GetParent(m->hwnd);
                red = IsDlgButtonChecked(dlg, IDC_RED);
                green = IsDlgButtonChecked(dlg, IDC_GREEN);
                // The hook ends the dialog and returns nonzero, which marks the key-up as handled.
                // Neither NameProc nor any key produces 7, so getting 7 back shows the hook was
                // the one that ended the dialog.
                EndDialog(dlg, 7);
                return 1;
            }
            return 0;
        },
        nullptr, 0);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0), 7);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(red, BST_UNCHECKED);
    EXPECT_EQ(green, BST_CHECKED);
    TakeTrace();
}

// An ended dialog stays a window until its loop returns; whoever drove it can tell it ended.
TEST_F(Dialogs, AnEndedDialogSaysSoUntilItsLoopReturns) {
    // before starts true and after starts false, so the responder must overwrite both for the
    // checks to pass.
    bool before = true, after = false, stillWindow = false;
    HWND seen = nullptr;
    SetDialogResponder([&](HWND dlg) {
        seen = dlg;
        before = IsDialogEnded(dlg);
        // SendMessage runs NameProc at once, so EndDialog has already been called when it returns.
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        after = IsDialogEnded(dlg);
        stillWindow = IsWindow(dlg);
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0), IDOK);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_TRUE(stillWindow);
    // After the loop returns the window is destroyed, and the old handle no longer counts as an
    // ended dialog.
    EXPECT_FALSE(IsDialogEnded(seen));  // gone with its window
    EXPECT_FALSE(IsDialogEnded(owner));  // not a dialog
    TakeTrace();
}

TEST_F(Dialogs, EndDialogFromAWorkerThread) {
    std::thread worker;
    SetDialogResponder([&](HWND dlg) {
        // The second thread ends the dialog while the modal loop waits; the loop must notice this
        // and return 42.
        worker = std::thread([dlg] { EndDialog(dlg, 42); });
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0), 42);
    // The thread is joined only after the loop has returned. A std::thread that is still joinable
    // when it is destroyed ends the program.
    worker.join();
    TakeTrace();
}

TEST_F(Dialogs, MessageBoxesGoToTheResponder) {
    std::vector<MessageBoxRecord> seen;
    // IDNO is returned for every box, including the MB_OK one, which shows the answer comes from
    // the responder and not from the box's own buttons.
    SetMessageBoxResponder([&](const MessageBoxRecord& r) {
        seen.push_back(r);
        return IDNO;
    });
    EXPECT_EQ(MessageBox(owner, "Are you sure to exit?", "Parlamo", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "File I/O error text", nullptr, MB_OK | MB_ICONERROR), IDNO);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, owner);
    EXPECT_EQ(seen[0].caption, "Parlamo");
    EXPECT_EQ(seen[0].text, "Are you sure to exit?");
    EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
    // This second box was given a null caption.
    EXPECT_EQ(seen[1].caption, "Error");  // no caption: the system's default
    // Without a responder under the headless presenter the default button answers.
    SetMessageBoxResponder(nullptr);
    // Capture collects diagnostic output while it is in scope; the presenter writes the box as
    // "caption: text".
    platform::diag::Capture cap;
    // MB_DEFBUTTON2 on a Yes/No/Cancel box makes No the default, so IDNO comes back without any
    // responder.
    EXPECT_EQ(MessageBox(owner, "Save?", "Q", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_NE(cap.joined().find("Q: Save?"), std::string::npos);
}

TEST_F(Dialogs, ThePlainBoxIsADialog) {
    // With a dialog responder the box is built and run: Enter takes the default button.
    std::string caption;
    SetDialogResponder([&](HWND dlg) {
        caption = GetWindowTextString(dlg);
        EXPECT_TRUE(GetDlgItem(dlg, IDYES));
        EXPECT_TRUE(GetDlgItem(dlg, IDNO));
        // MB_DEFBUTTON2 makes No the default push button, so Enter ends the box with IDNO.
        input::KeyPress(VK_RETURN);
    });
    EXPECT_EQ(MessageBox(owner, "Go on?", "Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(caption, "Question");
    // Esc does nothing on a Yes/No box; a click on Yes ends it.
    SetDialogResponder([&](HWND dlg) {
        input::KeyPress(VK_ESCAPE);
        SendDlgItemMessage(dlg, IDYES, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageBox(owner, "Go on?", "Question", MB_YESNO), IDYES);
    SetDialogResponder([&](HWND) { input::KeyPress(VK_ESCAPE); });
    // On a box with only OK, Escape does end it, and the answer is IDOK.
    EXPECT_EQ(MessageBox(owner, "Done.", "Info", MB_OK), IDOK);
}

// Window procedure for the test control: it logs each key-down's virtual-key code, so the line
// "key 65" shows that 'A' reached it.
LRESULT KeyLogProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_KEYDOWN) Log("key " + std::to_string(w));
    return DefWindowProc(h, msg, w, l);
}

TEST_F(Dialogs, AClosedDialogGivesTheKeyboardBackToTheControlThatHadIt) {
    EnsureClass("KeyLogWnd", KeyLogProc);
    HWND control = CreateWindowEx(0, "KeyLogWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, owner, nullptr, nullptr,
                                  nullptr);
    // Four ways of putting a modal window over the control. After each one the control must have
    // the focus back and must receive the next key.
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"dialog ended by Enter",
         [&] {
             SetDialogResponder([](HWND) { input::KeyPress(VK_RETURN); });
             DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0);
         }},
        {"dialog ended by Escape, owned by the control",
         [&] {
             SetDialogResponder([](HWND) { input::KeyPress(VK_ESCAPE); });
             // Here the child control, not the top-level window, owns the dialog.
             DialogBoxIndirectParam(nullptr, NameDialog(), control, NameProc, 0);
         }},
        {"plain message box",
         [&] {
             SetDialogResponder([](HWND) { input::KeyPress(VK_RETURN); });
             MessageBox(owner, "Done.", "Info", MB_OK);
         }},
        {"a box over a dialog",
         [&] {
             HWND edit = nullptr, afterBox = nullptr;
             SetDialogResponder([&](HWND dlg) {
                 // The script replaces the responder, so the nested MessageBox, which is run as a
                 // dialog, gets a script that presses Enter. This outer script keeps running after
                 // the box closes.
                 SetDialogResponder([](HWND) { input::KeyPress(VK_RETURN); });
                 edit = GetDlgItem(dlg, IDC_NAME);
                 MessageBox(dlg, "Give a name.", "Name", MB_OK);
                 // The edit had the focus as the dialog's first tab stop, so the box must give the
                 // focus back to the edit and not to the control.
                 afterBox = GetFocus();
                 // Enter was used up by the box, so the script ends the outer dialog itself.
                 EndDialog(dlg, IDCANCEL);
             });
             DialogBoxIndirectParam(nullptr, NameDialog(), owner, NameProc, 0);
             EXPECT_EQ(afterBox, edit) << "the box gives the dialog's field its keys back";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the focus on the control and an empty trace, so the checks below
        // see only what happened after the modal window closed.
        SetFocus(control);
        Pump();
        TakeTrace();
        c.run();
        Pump();
        EXPECT_EQ(GetFocus(), control);
        TakeTrace();
        // A key pressed after the close must reach the control's procedure, which logs "key 65"
        // for 'A'.
        input::KeyPress('A');
        Pump();
        const auto trace = TakeTrace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "key " + std::to_string(int('A'))), trace.end());
    }
    SetDialogResponder(nullptr);
    DestroyWindow(control);
}

}  // namespace

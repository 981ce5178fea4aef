// cntview: shows a skinned panel from a content file; prints its call-backs, shows a message
// box in its skin, captures the screen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>

#include "panel/content/Content.h"
#include "panel/controls/CntControlInterface.h"
#include "panel/dialogs/ContentMessageBox.h"
#include "panel/extras/ComboExControl.h"
#include "panel/extras/EditControl.h"
#include "panel/extras/MenuControl.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FileIO.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"

namespace win = platform::win;
using win::DWORD;
using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WPARAM;

namespace {

const char* const kUsage =
    "usage: cntview FILE.cnt [options]\n"
    "Shows the panel of a content file (its pictures beside it, or in --images DIR).\n"
    "  --images DIR         folder of the pictures; --ext EXT their extension (default bmp)\n"
    "  --profile INI --section S   texts and fonts of the children\n"
    "  --skin SKIN.cnt      control skin of message boxes (pictures beside it)\n"
    "  --trace              prints each call-back as a line (\"ChildClick 3 OK\")\n"
    "  --messagebox TEXT    shows a message box over the panel and prints its result\n"
    "  --type N             its buttons (0 OK, 1 OK Cancel, 3 Yes No Cancel, 4 Yes No)\n"
    "  --caption TEXT       its caption\n"
    "  --answer HOW         answers it: enter, esc, close or a button name\n"
    "  --capture FILE.png   writes the screen after --at MS milliseconds (default 500);\n"
    "                       with --messagebox and --answer, the box as it is shown\n"
    "  --ready FILE         created once the panel shows\n"
    "  --hold MS            ends after MS milliseconds (default: when the panel closes)\n"
    "  --data-root DIR      all folders of the program under DIR\n"
    "Settings: QV_PRESENTER (headless or x11), QV_DATA_ROOT.\n";

// Prints the message with the tool prefix and returns 1, so callers can return it as the exit
// status.
int Fail(const std::string& what) {
    std::fprintf(stderr, "cntview: %s\n", what.c_str());
    return 1;
}

// Prints what the controls of the panel tell their owner.
class TraceOwner : public panel::CCntControlInterface {
public:
    bool trace = false;
    // When tracing, prints the control's kind (0 for a null control), code and id, and always
    // returns 1. The flush lets a reading process see each line at once.
    int OnCntCommand(panel::CCntControl* c, unsigned short code, unsigned short id, HWND) override {
        if (trace) std::printf("OnCntCommand %d %u %u\n", c ? c->kind : 0, unsigned(code), unsigned(id));
        std::fflush(stdout);
        return 1;
    }
};

// Each Child override prints one trace line and then calls the CContent version, so the panel
// keeps its usual behaviour. A click on the MENU child also opens the drop menu first.
class ViewPanel : public panel::CContent {
public:
    bool trace = false;
    TraceOwner owner;
    // Holds the index of the child named MENU, or a negative value when there is none.
    // WireControls sets it and ChildClick compares it.
    int menuChild = -1;
    panel::CCntMenuControl* menu = nullptr;

    // Children named as the demo panel names them get their controls: a drop-down under
    // #COMBO opened by COMBOBTN, an edit field in #EDIT, a drop menu on MENU.
    void WireControls() {
        // Copies trace to the owner, so WireControls must run after trace is set; main sets it
        // before Create.
        owner.trace = trace;
        const int combo = GetChildByName("#COMBO"), button = GetChildByName("COMBOBTN");
        if (combo >= 0 && button >= 0) {
            if (auto* c = CreateComboEx(button, combo, 120, 0, panel::kComboDropDown, &owner, nullptr, 1, nullptr)) {
                c->SetColor(0x224049, 0xBDE4EF, 0xFFFFFF);
                for (const char* item : {"Red", "Green", "Blue", "Amber"}) c->AddItem(-1, item, nullptr, 0, 0);
            }
        }
        if (const int edit = GetChildByName("#EDIT"); edit >= 0)
            if (auto* e = CreateEdit(edit, 0, &owner, nullptr, 0)) e->SendMessage(win::EM_LIMITTEXT, 512, 0);
        menuChild = GetChildByName("MENU");
        if (menuChild >= 0) {
            menu = CreateDropMenu(menuChild, menuChild, &owner);
            menu->SetColor(0x224049, 0xBDE4EF, 0xFFFFFF);
            int id = 1;
            for (const char* item : {"Open", "Save", "Close"}) menu->AddItem(-1, item, nullptr, id++, 0);
        }
    }
    // Releases the drop menu that WireControls made with CreateDropMenu.
    ~ViewPanel() override {
        if (menu) DestroyDropMenu(menu);
    }

    // rest is appended after a blank only when it is non-empty, and a null name prints as nothing.
    // A mouse-down on child 3 named OK with button 1 gives "ChildMouseDown 3 OK 1".
    void Line(const char* what, int index, const char* name, const std::string& rest = {}) {
        if (!trace) return;
        std::printf("%s %d %s%s%s\n", what, index, name ? name : "", rest.empty() ? "" : " ", rest.c_str());
        std::fflush(stdout);
    }
    // WM_DESTROY marks the panel closed, which ends the message loop in main.
    DWORD BeforeProc(HWND h, UINT m, WPARAM w, LPARAM l) override {
        if (m == win::WM_DESTROY) closed = true;
        return CContent::BeforeProc(h, m, w, l);
    }
    // On the MENU child, opens the popup through TrackPopup and prints the id it returns before
    // the base handler runs.
    int ChildClick(int i, const char* n) override {
        Line("ChildClick", i, n);
        if (i == menuChild && menu) {
            const int id = menu->TrackPopup(m_hwnd, nullptr);
            if (trace) std::printf("TrackPopup %d\n", id);
            std::fflush(stdout);
        }
        return CContent::ChildClick(i, n);
    }
    int ChildDblClick(int i, const char* n, UINT k, short b, short x, short y) override {
        Line("ChildDblClick", i, n, std::to_string(b));
        return CContent::ChildDblClick(i, n, k, b, x, y);
    }
    int ChildMoveIn(int i, const char* n) override {
        Line("ChildMoveIn", i, n);
        return CContent::ChildMoveIn(i, n);
    }
    int ChildMoveOut(int i, const char* n) override {
        Line("ChildMoveOut", i, n);
        return CContent::ChildMoveOut(i, n);
    }
    int ChildMouseDown(int i, const char* n, UINT k, short b, short x, short y) override {
        Line("ChildMouseDown", i, n, std::to_string(b));
        return CContent::ChildMouseDown(i, n, k, b, x, y);
    }
    int ChildMouseUp(int i, const char* n, UINT k, short b, short x, short y) override {
        Line("ChildMouseUp", i, n, std::to_string(b));
        return CContent::ChildMouseUp(i, n, k, b, x, y);
    }
    int ChildScroll(int i, const char* n, int v) override {
        Line("ChildScroll", i, n, std::to_string(v));
        return CContent::ChildScroll(i, n, v);
    }
    int ChildChange(int i, const char* n, int v) override {
        Line("ChildChange", i, n, std::to_string(v));
        return CContent::ChildChange(i, n, v);
    }
    int ChildKeyDown(int i, const char* n, int key, long flags) override {
        Line("ChildKeyDown", i, n, std::to_string(key));
        return CContent::ChildKeyDown(i, n, key, flags);
    }
    // The drop call-back carries no name, so it is looked up through GetChild, and a null child
    // prints an empty name.
    int ChildDrop(int i, win::HDROP drop) override {
        Line("ChildDrop", i, GetChild(i) ? GetChild(i)->name : "");
        return CContent::ChildDrop(i, drop);
    }
    // Set by BeforeProc and read by the loop in main.
    bool closed = false;
};

// Walks the child windows of parent and returns the first whose class is the response class and
// whose text equals name ignoring case, or null. The callback returns 0 to stop the walk once
// found, and reaches Search through the LPARAM.
HWND FindResponse(HWND parent, const std::string& name) {
    struct Search {
        std::string name;
        HWND found = nullptr;
    } search{name, nullptr};
    win::EnumChildWindows(
        parent,
        [](HWND h, win::LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            if (win::GetClassNameString(h) == panel::kResponseClass && strcasecmp(win::GetWindowTextString(h).c_str(), s->name.c_str()) == 0) {
                s->found = h;
                return 0;
            }
            return 1;
        },
        reinterpret_cast<win::LPARAM>(&search));
    return search.found;
}

// Dispatches every queued message without waiting and returns once the queue is empty.
void PumpAll() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Handles --data-root before the other options are read; its failure message ends the program
    // with status 1.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e)) return Fail(e);
    std::string file, images, ext = "bmp", profile, section, skin, messageText, caption, answer, capture, ready;
    bool trace = false, messageBox = false;
    long type = 0, atMs = 500, holdMs = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop never reads it as an option.
        // Returns false when the option comes last.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // The whole argument must be a decimal number: an empty value or "12x" fails, while strtol
        // accepts a leading sign.
        auto number = [&](long& out) {
            std::string s;
            if (!value(s)) return false;
            char* end = nullptr;
            out = std::strtol(s.c_str(), &end, 10);
            return !s.empty() && *end == '\0';
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--images") {
            if (!value(images)) return Fail("--images needs a folder");
        } else if (a == "--ext") {
            if (!value(ext)) return Fail("--ext needs an extension");
        } else if (a == "--profile") {
            if (!value(profile)) return Fail("--profile needs an ini file");
        } else if (a == "--section") {
            if (!value(section)) return Fail("--section needs a name");
        } else if (a == "--skin") {
            if (!value(skin)) return Fail("--skin needs a content file");
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--messagebox") {
            if (!value(messageText)) return Fail("--messagebox needs a text");
            messageBox = true;
        } else if (a == "--type") {
            if (!number(type) || type < 0) return Fail("--type needs a number from 0");
        } else if (a == "--caption") {
            if (!value(caption)) return Fail("--caption needs a text");
        } else if (a == "--answer") {
            if (!value(answer)) return Fail("--answer needs enter, esc, close or a button name");
        } else if (a == "--capture") {
            if (!value(capture)) return Fail("--capture needs a file name");
        } else if (a == "--at") {
            if (!number(atMs) || atMs < 0) return Fail("--at needs milliseconds");
        } else if (a == "--hold") {
            if (!number(holdMs) || holdMs < 0) return Fail("--hold needs milliseconds");
        } else if (a == "--ready") {
            if (!value(ready)) return Fail("--ready needs a file name");
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a + "\n" + kUsage);
        } else if (file.empty()) {
            file = a;
        } else {
            return Fail("one content file only\n" + std::string(kUsage));
        }
    }
    if (file.empty()) return Fail(std::string("a content file\n") + kUsage);
    if (profile.empty() != section.empty()) return Fail("--profile and --section go together");
    if (!messageBox && !answer.empty()) return Fail("--answer needs --messagebox");
    // A non-empty result from OutputIsInput is the reason the capture path cannot be used. It is
    // checked only when --capture was given.
    if (const std::string same = platform::io::OutputIsInput(capture, {file, skin, profile}); !capture.empty() && !same.empty())
        return Fail(same);

    namespace fs = std::filesystem;
    const fs::path path(file);
    // A file given without a folder uses ".", and the pictures default to the content file's
    // folder.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    if (images.empty()) images = folder;
    panel::RegisterContentWindowClasses(nullptr);
    ViewPanel view;
    view.trace = trace;
    // Create gets the folder and the bare file name separately. On failure the message uses
    // lastErrorDetail when it is set, and the numeric lastError otherwise.
    if (!view.Create(nullptr, 40, 40, win::WS_POPUP, folder.c_str(), path.filename().string().c_str(), images.c_str(),
                     ext.c_str(), 0))
        return Fail(file + ": cannot show it (" +
                    (view.lastErrorDetail().empty() ? "code " + std::to_string(view.lastError()) : view.lastErrorDetail()) +
                    ")");
    if (!profile.empty()) view.LoadTextFromProfile(profile.c_str(), section.c_str());
    view.WireControls();
    if (!skin.empty()) {
        const fs::path s(skin);
        const std::string sf = s.has_parent_path() ? s.parent_path().string() : ".";
        // The skin's own folder serves both for its content file and for its pictures, with the
        // panel's extension.
        if (!view.LoadControlContent(sf.c_str(), s.filename().string().c_str(), sf.c_str(), ext.c_str(),
                                     panel::kNoWindowRegion))
            return Fail(skin + ": cannot load the control skin");
    }
    // Queued messages are dispatched before the ready file is written, so the panel has been shown
    // by the time a waiting process sees the file.
    view.ShowContent(win::SW_SHOW);
    PumpAll();
    if (!ready.empty()) {
        if (FILE* f = std::fopen(ready.c_str(), "w")) {
            // The ready file holds the name of the active presenter on one line.
            std::fprintf(f, "%s\n", win::ActivePresenter().name());
            std::fclose(f);
        } else {
            return Fail(ready + ": cannot write");
        }
    }
    if (messageBox) {
        std::string captureError;
        if (!answer.empty()) {
            // Installed only with --answer and cleared once the box returns. It first captures the
            // screen with the box redrawn, then answers. enter and esc press keys, close clicks
            // the response window named TCLOSE, and any other word clicks the response window of
            // that name at its centre.
            win::SetDialogResponder([&answer, &capture, &captureError](HWND dialog) {
                // The box as shown, before it is answered.
                if (!capture.empty()) {
                    win::RedrawWindow(dialog, nullptr, nullptr,
                                      win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
                    auto screen = win::ComposeScreen(win::RGB(0, 0, 0));
                    const bool written = screen && win::WritePng(capture, *screen, true, &captureError);
                    if (!written && captureError.empty()) captureError = "cannot write";
                }
                if (answer == "enter") {
                    win::input::KeyPress(win::VK_RETURN);
                } else if (answer == "esc") {
                    win::input::KeyPress(win::VK_ESCAPE);
                } else if (HWND b = FindResponse(dialog, answer == "close" ? "TCLOSE" : answer)) {
                    win::RECT r;
                    win::GetWindowRect(b, &r);
                    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
                    win::input::MouseMove(x, y);
                    win::input::Click(win::input::Button::Left, x, y);
                } else {
                    std::fprintf(stderr, "cntview: the message box has no button %s\n", answer.c_str());
                    // With no such button the box is ended with -1, so it does not stay open.
                    win::EndDialog(dialog, -1);
                }
            });
        }
        const int result = view.CntMessageBox(messageText.c_str(), caption.empty() ? nullptr : caption.c_str(),
                                              win::DWORD(type));
        // Cleared so that later dialogs are not answered automatically.
        win::SetDialogResponder(nullptr);
        std::printf("messagebox %d\n", result);
        std::fflush(stdout);
        if (!captureError.empty()) return Fail(capture + ": " + captureError);
        // A negative result exits with 1. With --answer, or without --hold, the program ends here
        // and never enters the loop below.
        if (result < 0) return 1;
        if (!answer.empty() || holdMs < 0) return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // True from the start when no capture was asked for, so only --hold and the panel closing end
    // the loop.
    bool captured = capture.empty();
    // A tick keeps the loop waking; waiting in GetMessage lets the presenter deliver input.
    constexpr win::UINT_PTR kTick = 0x7001;
    // The timer fires every 20 ms under the id kTick and is killed after the loop.
    win::SetTimer(view.m_hwnd, kTick, 20, nullptr);
    win::MSG m;
    while (!view.closed && win::GetMessage(&m, nullptr, 0, 0) > 0) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
        // The capture is taken once, on the first message after atMs has passed. Without --hold,
        // the loop ends right after it.
        if (!captured && elapsed() >= atMs) {
            auto screen = win::ComposeScreen(win::RGB(0, 0, 0));
            std::string err;
            if (!screen || !win::WritePng(capture, *screen, true, &err)) return Fail(capture + ": " + err);
            captured = true;
            if (holdMs < 0) break;
        }
        // The hold ends the loop only once any requested capture is written. With --hold 100 and
        // --at 500, the loop runs until the capture at about 500 ms.
        if (holdMs >= 0 && elapsed() >= holdMs && captured) break;
    }
    if (view.m_hwnd) win::KillTimer(view.m_hwnd, kTick);
    view.Close();
    return 0;
}

#pragma once
// A small control skin made by the tests, and finding and clicking a dialog's children.
#include <gtest/gtest.h>

#include <string>

#include "panel/content/Content.h"
#include "panel/tests/PanelFixture.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"

namespace paneltest {

using namespace platform::win;

// A control skin with a title bar, a frame and the four button pieces with their pressed
// images; every `_` child names the piece before it.
inline panel::ContentFileImage SkinImage() {
    return ContentWith({
        Rec("#TITLE", 0, 0, 100, 12, -1), Rec("#THEAD", 0, 0, 20, 12, -1), Rec("#TBODY", 20, 0, 10, 12, -1),
        Rec("TCLOSE", 88, 0, 12, 12, 0, 0), Rec("_03", 88, 0, 12, 12, 10, 0),
        Rec("#DIALOG", 0, 20, 30, 30, -1), Rec("#DIALOGBK", 5, 25, 20, 20, -1),
        Rec("BTNOK", 40, 20, 20, 10, 0, 10), Rec("_07", 40, 20, 20, 10, 20, 10),
        Rec("BTNNO", 40, 32, 20, 10, 0, 20), Rec("_09", 40, 32, 20, 10, 20, 20),
        Rec("BTNCAN", 40, 44, 20, 10, 0, 30), Rec("_11", 40, 44, 20, 10, 20, 30),
        Rec("BTN", 40, 56, 20, 10, 0, 40), Rec("_13", 40, 56, 20, 10, 20, 40),
    });
}

// Opens `owner` as a visible 100x100 panel of `folder` with the control skin above, for the
// boxes and dialogs it shows.
inline ::testing::AssertionResult OpenSkinnedOwner(panel::CContent& owner, const PanelFolder& folder) {
    WriteStandardBitmaps(folder);
    folder.WriteCnt("main.cnt", ContentWith({Rec("BTN", 10, 10, 15, 15)}));
    folder.WriteCnt("skin.cnt", SkinImage());
    if (!owner.Create(nullptr, 100, 100, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "main.cnt",
                      folder.path().c_str(), "bmp", 0))
        return ::testing::AssertionFailure() << "the owner panel was not made";
    if (!owner.LoadControlContent(folder.path().c_str(), "skin.cnt", folder.path().c_str(), "bmp",
                                  panel::kNoWindowRegion))
        return ::testing::AssertionFailure() << "the control skin was not loaded";
    return ::testing::AssertionSuccess();
}

inline HWND FindChildNamed(HWND parent, const std::string& name) {
    struct Search {
        std::string name;
        HWND found = nullptr;
    } search{name};
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM p) {
            auto* s = reinterpret_cast<Search*>(p);
            if (GetClassNameString(h) == "CntWinResp" && GetWindowTextString(h) == s->name) {
                s->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline void ClickWindow(HWND h, input::Button b = input::Button::Left) {
    RECT r;
    GetWindowRect(h, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    input::MouseMove(x, y);
    input::Click(b, x, y);
}

// "enter", "esc", "close" (the title bar's close button) or the name of a button.
inline void Answer(HWND dialog, const std::string& how) {
    if (how == "enter") {
        input::KeyPress(VK_RETURN);
    } else if (how == "esc") {
        input::KeyPress(VK_ESCAPE);
    } else if (HWND b = FindChildNamed(dialog, how == "close" ? "TCLOSE" : how)) {
        ClickWindow(b);
    } else {
        ADD_FAILURE() << "no button " << how;
        EndDialog(dialog, -99);
    }
}

}  // namespace paneltest

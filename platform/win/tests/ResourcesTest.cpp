// Resources by number from bundles: strings cut to the caller's buffer, the fallback from
// a resource library to a module's own table, dialogs, menus and accelerators made from
// templates, files by id, and a broken template that leaves the built-in one in charge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/Bmp.h"
#include "platform/win/Controls.h"
#include "platform/win/Resources.h"
#include "platform/win/tests/CursorFiles.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;
namespace fs = std::filesystem;

namespace {

// The module's own table. Its dialog 136 has no control 100, so the trace shows empty text after
// its caption.
const char* kBuiltin = R"([Strings]
1=Parlamo
10=Insufficient memory !
20=Own twenty
[Dialog 136]
caption=Built-in
rect=0,0,120,60
control=BUTTON,1,10,40,40,14,WS_TABSTOP|BS_DEFPUSHBUTTON,,OK
)";

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh bundle folder for every test.
        dir = fs::path(testing::TempDir()) / "res-bundle";
        fs::remove_all(dir);
        fs::create_directories(dir / "cursors");
        // Id 30 is added after a second [Strings] header, written as escaped multibyte bytes. The
        // cursor entry uses a backslash and a capital H, while the file on disk is
        // cursors/hand.cur.
        std::ofstream(dir / "resources.txt") << R"([Strings]
1=Library title
10=*
20=*Marked
[Cursors]
1999=cursors\Hand.cur
[Bitmaps]
5=strip.bmp
[Dialog 136]
caption=Save media
rect=0,0,160,80
style=WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
control=STATIC,-1,8,8,140,10,,,Name of the movie:
control=EDIT,100,8,20,140,12,WS_TABSTOP|ES_AUTOHSCROLL,WS_EX_CLIENTEDGE,movie.avi
control=BUTTON,1,50,60,50,14,WS_TABSTOP|BS_DEFPUSHBUTTON,,OK
control=BUTTON,2,104,60,50,14,WS_TABSTOP,,Cancel
[Dialog 137]
style=WS_POPUP|WS_SHINY
[Menu 200]
popup=&File
item=100,,&Open...
separator=
item=101,GRAYED,&Close
end=
item=102,CHECKED,&Help
[Accelerators 3999]
key=VIRTKEY|CONTROL,o,100
key=VIRTKEY,VK_F5,101
[Accelerators 4000]
key=VIRTKEY,VK_NOSUCHKEY,1
)" << "[Strings]\n30=Gr\xC3\xBC\xC3\x9F" "e\n";
        // Writes a small cursor file into the bundle's cursors folder.
        auto cur = IconFile(2, 2, 2, 32, {0xFF000000, 0, 0, 0xFF000000}, 1, 0);
        std::ofstream(dir / "cursors" / "hand.cur", std::ios::binary).write(reinterpret_cast<const char*>(cur.data()), long(cur.size()));
        // A 3x2 image, whose width is checked after LoadBitmap.
        Surface strip(3, 2, 0xFF00FF00);
        ASSERT_TRUE(WriteBmpFile((dir / "strip.bmp").string(), strip));
        std::string error;
        library = LoadResourceLibrary(dir.string(), &error);
        ASSERT_NE(library, nullptr) << error;
        // Both tables are freed in TearDown.
        own = RegisterBuiltinResources(kBuiltin);
    }
    void TearDown() override {
        FreeResourceLibrary(library);
        FreeResourceLibrary(own);
        fs::remove_all(dir);
    }
    fs::path dir;
    HINSTANCE library = nullptr, own = nullptr;
};

TEST_F(Resources, StringsAreCutToTheBufferAndFallBackByRule) {
    char buf[8];
    // An 8-byte buffer holds seven characters and the NUL, so "Library title" is cut to "Library".
    EXPECT_EQ(LoadString(library, 1, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Library");
    EXPECT_EQ(LoadString(library, 30, buf, 5), 4);  // "Grü" fills 4 bytes
    EXPECT_STREQ(buf, "Gr\xC3\xBC");
    // Three bytes of room would split the two-byte character, so only "Gr" is kept.
    EXPECT_EQ(LoadString(library, 30, buf, 4), 2);  // never half a character
    EXPECT_STREQ(buf, "Gr");
    // A missing id gives 0 and an empty buffer.
    EXPECT_EQ(LoadString(library, 99, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(nullptr, 1, buf, sizeof buf), 0);

    using platform::res::StringFallback;
    // Under EmptyOrStar, a lone "*" counts as missing, so the module's own text is used; "*Marked"
    // is more than a star and is kept.
    EXPECT_EQ(LoadModuleString(library, own, 10, StringFallback::EmptyOrStar), "Insufficient memory !");
    EXPECT_EQ(LoadModuleString(library, own, 20, StringFallback::EmptyOrStar), "*Marked");
    // Under MissingOrStarStart, any text starting with "*" falls back to the module's own table.
    EXPECT_EQ(LoadModuleString(library, own, 20, StringFallback::MissingOrStarStart), "Own twenty");
    EXPECT_EQ(LoadModuleString(nullptr, own, 1, StringFallback::MissingOrStarStart), "Parlamo");
    // The library's "*" falls back to a null module, which leaves an empty string.
    EXPECT_EQ(LoadModuleString(library, nullptr, 10, StringFallback::MissingOrStarStart), "");
}

TEST_F(Resources, DialogsByNumberAndTheBuiltInOneWhenTheLibrarysIsBroken) {
    // Runs for each dialog shown: it logs the caption and the text of control 100, then clicks OK.
    SetDialogResponder([](HWND dlg) {
        Log(GetWindowTextString(dlg) + " | " + GetWindowTextString(GetDlgItem(dlg, 100)));
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // OK ends the dialog with 7; the answer to WM_INITDIALOG is TRUE.
    auto proc = [](HWND h, UINT msg, WPARAM w, LPARAM) -> LRESULT {
        if (msg == WM_COMMAND && LOWORD(w) == IDOK) EndDialog(h, 7);
        return msg == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxParam(library, MAKEINTRESOURCE(136), nullptr, proc, 0), 7);
    // "#136" names the same template as the number 136.
    EXPECT_EQ(DialogBoxParam(library, "#136", nullptr, proc, 0), 7);
    // A template that does not exist makes the call return -1.
    EXPECT_EQ(DialogBoxParam(library, MAKEINTRESOURCE(999), nullptr, proc, 0), -1);
    // Template 137 names a style nobody knows: the caller falls back to its own.
    EXPECT_FALSE(FindDialogTemplate(library, MAKEINTRESOURCE(137)));
    // Template 137 is refused, so the module's own table supplies dialog 136.
    HINSTANCE from = FindDialogTemplate(library, MAKEINTRESOURCE(137)) ? library : own;
    EXPECT_EQ(DialogBoxParam(from, MAKEINTRESOURCE(136), nullptr, proc, 0), 7);
    SetDialogResponder(nullptr);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"Save media | movie.avi", "Save media | movie.avi", "Built-in | "}));

    auto t = FindDialogTemplate(library, MAKEINTRESOURCE(136));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->items.size(), 4u);
    // The static's id of -1 is stored as the 16-bit 0xFFFF.
    EXPECT_EQ(t->items[0].id, 0xFFFF);
    EXPECT_EQ(t->items[1].exStyle, DWORD(WS_EX_CLIENTEDGE));
    // Controls are made visible in addition to their listed styles.
    EXPECT_EQ(t->items[1].style, DWORD(WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE));
}

TEST_F(Resources, MenusAcceleratorsAndFiles) {
    HMENU menu = LoadMenu(library, MAKEINTRESOURCE(200));
    ASSERT_NE(menu, nullptr);
    // Two top-level items: the File popup and Help.
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuState(menu, 102, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // Items inside the popup are found by command id as well.
    EXPECT_EQ(GetMenuState(menu, 101, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenu(library, MAKEINTRESOURCE(201)), nullptr);

    // One unknown key name makes the whole table fail.
    EXPECT_EQ(LoadAccelerators(library, MAKEINTRESOURCE(4000)), nullptr);  // unknown key name
    HACCEL keys = LoadAccelerators(library, MAKEINTRESOURCE(3999));
    ASSERT_NE(keys, nullptr);
    EnsureClass("AccelWnd", [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_COMMAND) Log("command " + std::to_string(LOWORD(w)));
        return DefWindowProc(h, msg, w, l);
    });
    HWND w = CreateWindow("AccelWnd", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    // Drops earlier entries, so only the accelerator's command is compared.
    TakeTrace();
    MSG f5;
    // A message built by hand is enough: F5 maps to command 101.
    f5.hwnd = w, f5.message = WM_KEYDOWN, f5.wParam = VK_F5;
    EXPECT_TRUE(TranslateAccelerator(w, keys, &f5));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 101"}));
    DestroyAcceleratorTable(keys);
    DestroyWindow(w);

    HCURSOR hand = LoadCursor(library, MAKEINTRESOURCE(1999));
    ASSERT_NE(hand, nullptr);
    // The name is the lowercase file on disk, though the table spells it cursors\Hand.cur.
    EXPECT_EQ(CursorName(hand), "hand.cur");
    EXPECT_EQ(GetCursorShape(hand)->image.frames[0].hotSpot, (POINT{1, 0}));
    DestroyCursor(hand);
    // The module's own table lists no cursors.
    EXPECT_EQ(LoadCursor(own, MAKEINTRESOURCE(1999)), nullptr);
    HBITMAP strip = LoadBitmap(library, MAKEINTRESOURCE(5));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(BitmapSurface(strip)->width(), 3);
    DeleteObject(strip);
    // Bitmap 6 is not listed in the bundle.
    EXPECT_EQ(LoadBitmap(library, MAKEINTRESOURCE(6)), nullptr);
}

TEST(ResourceLibrary, AMissingFolderIsNoLibrary) {
    std::string error;
    EXPECT_EQ(LoadResourceLibrary("/nonexistent/qvzoresource", &error), nullptr);
    // The error message names the missing folder.
    EXPECT_NE(error.find("/nonexistent/qvzoresource"), std::string::npos);
    // Freeing a null library reports failure.
    EXPECT_FALSE(FreeResourceLibrary(nullptr));
}

TEST(ResourceLibrary, StyleExpressions) {
    struct Case {
        const char* text;
        bool ok;
        DWORD value;
    } cases[] = {
        {"", true, 0},
        {"WS_CHILD|WS_VISIBLE", true, WS_CHILD | WS_VISIBLE},
        {" ws_child | 0x10 ", true, WS_CHILD | 0x10},
        {"WS_OVERLAPPEDWINDOW|~WS_THICKFRAME", true, WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME},
        {"42", true, 42},
        {"WS_CHILD|NOPE", false, 0},
        {"0xZZ", false, 0},
        {"0x100000000", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DWORD v = 0;
        EXPECT_EQ(ParseStyleExpression(c.text, v), c.ok);
        // The value is compared only when parsing succeeds.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace

// The text toolbar over a small layout made by the test: its lists (the offered faces and
// the sixteen sizes), a font shown on it (faces found case ignored, a face or size not
// offered selects nothing), the buttons and lists telling the page, the colour dialog
// (cancel changes nothing), and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modules/card/view/CTextToolbarCnt.h"
#include "modules/card/view/CardViewMessages.h"
#include "modules/card/view/FontToolbarLists.h"
#include "panel/tests/PanelFixture.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using card::settings::FontInfo;
using card::view::CTextToolbarCnt;

namespace paneltest {
namespace {

// Records the toolbar's six notices to the page as words, in order.
class Page : public CInterface {
public:
    std::vector<std::string> calls;
    void FontBoldClicked() override { calls.push_back("bold"); }
    void FontItalicClicked() override { calls.push_back("italic"); }
    void FontUnderlineClicked() override { calls.push_back("underline"); }
    void FontColorSelected() override { calls.push_back("colour"); }
    void FontSizeChanged() override { calls.push_back("size"); }
    void FontNameChanged() override { calls.push_back("face"); }
};

// The three %-named children are the style buttons, and Color opens the colour dialog. Each
// #-named area has a button of the same name beside it. With withSizes false, the size area and
// its button are missing, which SetUp refuses with kMsgFontToolbarMapping.
std::vector<panel::CNTCHILDREC> ToolbarRecords(bool withSizes = true) {
    std::vector<panel::CNTCHILDREC> r = {Rec("%Bold", 2, 2, 10, 10, 10, 0),  Rec("%Italic", 14, 2, 10, 10, 10, 0),
                                         Rec("%ULine", 26, 2, 10, 10, 10, 0), Rec("Color", 38, 2, 10, 10, 10, 0),
                                         Rec("#FontName", 2, 20, 40, 12),     Rec("FontName", 42, 20, 10, 12, 10, 0)};
    if (withSizes) {
        r.push_back(Rec("#FontSize", 56, 20, 20, 12));
        r.push_back(Rec("FontSize", 76, 20, 10, 12, 10, 0));
    }
    return r;
}

// The lists' skin: frame, background, text area and scroll column.
panel::ContentFileImage ListSkin() {
    // The skin is a content file of nine records: the list frame, background, text area, scroll
    // column, its two arrow buttons, the track, the roll and the thumb.
    return ContentWith({
        Rec("#LIST", 0, 0, 50, 78, -1), Rec("#LISTBK", 2, 2, 36, 74, -1), Rec("#LISTTX", 4, 4, 32, 70, -1),
        Rec("#LISTSC", 40, 2, 8, 74, -1), Rec("SCRUP", 40, 2, 8, 8, -1), Rec("#SCROLL", 40, 10, 8, 58, -1),
        Rec("#SCRROLL", 41, 11, 6, 56, -1), Rec("SCRBTN", 41, 20, 6, 10, -1), Rec("SCRDN", 40, 68, 8, 8, -1),
    });
}

// Installs the dialog responder only for the enclosing scope. The destructor clears it, so a later
// dialog is not answered by a lambda whose captures may be gone.
struct Responder {
    explicit Responder(DialogResponder r) { SetDialogResponder(std::move(r)); }
    ~Responder() { SetDialogResponder(nullptr); }
};

class TextToolbar : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        wintest::EnsureClass("TextToolbarTestPage", DefWindowProc);
        pageWindow = CreateWindowEx(0, "TextToolbarTestPage", "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        toolbar.reset();
        DestroyWindow(pageWindow);
        wintest::Pump();
        PanelTest::TearDown();
    }
    // The skin goes into a Content subfolder: a 100 by 80 background, a 40 by 200 face and
    // Textbar.cnt. The setting callback is moved into the toolbar and stays null by default. Files
    // are overwritten on each call, so a test may call Make again after resetting the toolbar.
    int Make(bool withSizes = true, bool withSkin = true, std::function<std::string(int)> setting = nullptr) {
        folder.WriteCnt("TxtTB.cnt", ContentWith(ToolbarRecords(withSizes)));
        if (withSkin) {
            std::filesystem::create_directories(folder.file("Content"));
            folder.WriteBmp("Content/bg.bmp", 100, 80, [](int x, int y) { return RGB(x, y, 200); });
            folder.WriteBmp("Content/face.bmp", 40, 200, FaceColour);
            folder.WriteCnt("Content/Textbar.cnt", ListSkin());
        }
        toolbar = std::make_unique<CTextToolbarCnt>(&page, [this](int id) { messages.push_back(id); },
                                                    std::move(setting));
        return toolbar->SetUp(pageWindow, folder.path().c_str(), "TxtTB.cnt");
    }
    HWND pageWindow = nullptr;
    Page page;
    std::vector<int> messages;
    std::unique_ptr<CTextToolbarCnt> toolbar;
};

TEST_F(TextToolbar, ListsHoldTheOfferedFacesAndSixteenSizes) {
    // On failure, the first message id and the toolbar's error detail are printed to show which
    // step refused.
    ASSERT_EQ(Make(), 1) << (messages.empty() ? 0 : messages[0]) << " " << toolbar->lastErrorDetail();
    EXPECT_TRUE(messages.empty());
    std::vector<std::string> faces = card::view::FontFaceEntries();
    ASSERT_EQ(toolbar->faceCount(), int(faces.size()));
    ASSERT_EQ(toolbar->faceList()->ItemCount(), int(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(toolbar->faceList()->GetItemText(int(i)), faces[i]);
    ASSERT_EQ(toolbar->sizeList()->ItemCount(), 16);
    EXPECT_EQ(toolbar->sizeList()->GetItemText(0), "8");
    EXPECT_EQ(toolbar->sizeList()->GetItemText(4), "12");
    EXPECT_EQ(toolbar->sizeList()->GetItemText(15), "72");
    // Before any font is shown, the toolbar reports Arial at size 12.
    EXPECT_EQ(toolbar->face(), "Arial");
    EXPECT_EQ(toolbar->size(), 12);
    // Indices 0 to 2 are the bold, italic and underline buttons. Any other index gives -1.
    for (int i = 0; i < 3; ++i) EXPECT_GE(toolbar->ChildOfStyleButton(i), 0);
    EXPECT_EQ(toolbar->ChildOfStyleButton(3), -1);
}

TEST_F(TextToolbar, AFontShownSelectsItsEntriesOrNone) {
    ASSERT_EQ(Make(), 1);
    std::vector<std::string> faces = card::view::FontFaceEntries();
    const int arial = card::view::FaceEntryIndex(faces, "Arial");
    ASSERT_GE(arial, 0);
    struct Case {
        const char* face;
        int size, bold, italic, underline;
        COLORREF colour;
        int faceLine, sizeLine;
    } cases[] = {
        {"Arial", 12, 1, 0, 1, RGB(1, 2, 3), arial, 4},
        {"ARIAL", 13, 0, 1, 0, RGB(9, 9, 9), arial, -1},
        {"No Such Face", 72, 0, 0, 0, 0, -1, 15},
        {"Arial", 8, 1, 1, 1, RGB(255, 0, 0), arial, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size));
        FontInfo f;
        f.face = c.face;
        f.size = c.size;
        f.bold = c.bold;
        f.italic = c.italic;
        f.underline = c.underline;
        f.color = c.colour;
        toolbar->ShowFont(f);
        EXPECT_EQ(toolbar->faceList()->GetCurSel(), c.faceLine);
        EXPECT_EQ(toolbar->sizeList()->GetCurSel(), c.sizeLine);
        EXPECT_EQ(toolbar->face(), c.face);
        EXPECT_EQ(toolbar->size(), c.size);
        EXPECT_EQ(toolbar->bold(), c.bold);
        EXPECT_EQ(toolbar->italic(), c.italic);
        EXPECT_EQ(toolbar->underline(), c.underline);
        EXPECT_EQ(toolbar->colour(), c.colour);
        // The style buttons are latched as the font says.
        const int styles[3] = {c.bold, c.italic, c.underline};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(toolbar->IsChildChecked(toolbar->ChildOfStyleButton(i)), styles[i]) << i;
    }
}

// Setting 3121 gives the face and 3122 gives ten times the size. "300" thus gives height -30, and
// "120", nothing or a non-number give -12. An empty face falls back to Arial. 3123 and 3124 must
// be asked for, but their effect is not checked here.
TEST_F(TextToolbar, ListsTakeTheirFontFromTheSettings) {
    const struct {
        const char* what;
        std::map<int, std::string> settings;  // by number; others answer ""
        const char* face;
        int height;
    } cases[] = {
        {"none given", {}, "Arial", -12},
        {"the usual", {{3121, "Arial"}, {3122, "120"}, {3123, "128"}, {3124, "128"}}, "Arial", -12},
        {"another face and size", {{3121, "DejaVu Sans"}, {3122, "300"}}, "DejaVu Sans", -30},
        {"a size that is no number", {{3121, "DejaVu Sans"}, {3122, "big"}}, "DejaVu Sans", -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> asked;
        ASSERT_EQ(Make(true, true, [&](int id) {
                      asked.push_back(id);
                      auto it = c.settings.find(id);
                      return it == c.settings.end() ? std::string() : it->second;
                  }),
                  1);
        for (int id : {3121, 3122, 3123, 3124})
            EXPECT_NE(std::find(asked.begin(), asked.end(), id), asked.end()) << id;
        for (panel::CCntComboExControl* list : {toolbar->faceList(), toolbar->sizeList()}) {
            ASSERT_NE(list->Font(), nullptr);
            LOGFONT lf{};
            ASSERT_NE(GetObject(list->Font(), sizeof lf, &lf), 0);
            EXPECT_STREQ(lf.lfFaceName, c.face);
            EXPECT_EQ(lf.lfHeight, c.height);
        }
        // The toolbar is released each round so the next Make builds a fresh one with that round's
        // settings.
        toolbar.reset();
    }
}

TEST_F(TextToolbar, ButtonsAndListsTellThePage) {
    ASSERT_EQ(Make(), 1);
    // The three style clicks must reach the page as bold, italic, underline in this order.
    for (const char* name : {"%Bold", "%Italic", "%ULine"}) toolbar->ChildClick(toolbar->GetChildByName(name), name);
    // These wrap the lists as popup-click sources, so OnCntCommand can be fed as if a list had
    // closed.
    panel::CCntControl sizes{panel::kCntControlPopupClick, toolbar->sizeList()};
    panel::CCntControl faces{panel::kCntControlPopupClick, toolbar->faceList()};
    toolbar->sizeList()->SetCurSel(13, 0);
    toolbar->OnCntCommand(&sizes, panel::kPopupChosen, 0, nullptr);
    toolbar->faceList()->SetCurSel(0, 0);
    toolbar->OnCntCommand(&faces, panel::kPopupChosen, 0, nullptr);
    // A list closed without a choice changes nothing.
    toolbar->OnCntCommand(&sizes, panel::kPopupNoneChosen, 0, nullptr);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"bold", "italic", "underline", "size", "face"}));
    EXPECT_EQ(toolbar->size(), 36);
    EXPECT_EQ(toolbar->face(), toolbar->faceList()->GetItemText(0));
}

// ShowFont presets the dialog, so the green field reads 20. Cancel keeps RGB(10, 20, 30) and sends
// no notice. OK after red is set to 200 gives RGB(200, 20, 30) and exactly one colour notice.
TEST_F(TextToolbar, ColourDialogChangesTheColourOnlyOnOk) {
    ASSERT_EQ(Make(), 1);
    FontInfo f;
    f.color = RGB(10, 20, 30);
    toolbar->ShowFont(f);
    {
        Responder r([this](HWND dlg) {
            EXPECT_TRUE(toolbar->colourDialogOpen());
            EXPECT_EQ(GetDlgItemInt(dlg, COLOR_GREEN, nullptr, FALSE), 20u);  // the colour is preset
            SetDlgItemText(dlg, COLOR_RED, "7");
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED), 0);
        });
        // The click runs the dialog to its end. The responder acts while it is open, which is why
        // colourDialogOpen is true inside the lambda and false afterwards.
        toolbar->ChildClick(toolbar->GetChildByName("Color"), "Color");
    }
    EXPECT_EQ(toolbar->colour(), RGB(10, 20, 30));
    EXPECT_TRUE(page.calls.empty());
    EXPECT_FALSE(toolbar->colourDialogOpen());
    {
        Responder r([](HWND dlg) {
            SetDlgItemText(dlg, COLOR_RED, "200");
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(unsigned(IDOK), BN_CLICKED), 0);
        });
        toolbar->ChildClick(toolbar->GetChildByName("Color"), "Color");
    }
    EXPECT_EQ(toolbar->colour(), RGB(200, 20, 30));
    EXPECT_EQ(page.calls, std::vector<std::string>{"colour"});
}

TEST_F(TextToolbar, RefusalsShowTheirMessages) {
    toolbar = std::make_unique<CTextToolbarCnt>(&page, [this](int id) { messages.push_back(id); });
    // A null parent or a null folder is refused with 0 before any message is sent.
    EXPECT_EQ(toolbar->SetUp(nullptr, folder.path().c_str(), "TxtTB.cnt"), 0);
    EXPECT_EQ(toolbar->SetUp(pageWindow, nullptr, "TxtTB.cnt"), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Make(false), 0);
    EXPECT_EQ(messages, std::vector<int>{card::view::kMsgFontToolbarMapping});
    messages.clear();
    // The previous Make wrote the skin, so it must be removed for the missing-skin refusal
    // kMsgLoadComboContent to occur.
    std::filesystem::remove_all(folder.file("Content"));
    EXPECT_EQ(Make(true, false), 0);
    EXPECT_EQ(messages, std::vector<int>{card::view::kMsgLoadComboContent});
}

}  // namespace
}  // namespace paneltest

namespace paneltest {
namespace {

// A page keeps the toolbar's layout and its control skin side by side in one folder.
TEST_F(TextToolbar, ControlSkinFromAFolderOfItsOwn) {
    // Make is called first only to write the layout and the Content skin.
    ASSERT_EQ(Make(), 1);
    const std::string content = folder.file("Content");
    toolbar = std::make_unique<CTextToolbarCnt>(&page, [this](int id) { messages.push_back(id); });
    // The last argument names the skin folder. The layout's own folder holds no Textbar.cnt, so
    // the skin fails to load.
    EXPECT_EQ(toolbar->SetUp(pageWindow, folder.path().c_str(), "TxtTB.cnt", "bmp", folder.path().c_str()), 0);
    EXPECT_EQ(messages, std::vector<int>{card::view::kMsgLoadComboContent});  // no Textbar.cnt beside the layout
    messages.clear();
    // Replacing the toolbar releases the refused one before SetUp is tried with the Content
    // folder, which succeeds.
    toolbar = std::make_unique<CTextToolbarCnt>(&page, [this](int id) { messages.push_back(id); });
    EXPECT_EQ(toolbar->SetUp(pageWindow, folder.path().c_str(), "TxtTB.cnt", "bmp", content.c_str()), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(toolbar->sizeList()->ItemCount(), 16);
}

}  // namespace
}  // namespace paneltest

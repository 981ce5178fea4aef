// What the sub-pages, the text toolbar and the edit boxes call on the card page: a chosen
// card, model or script and their refusals, the editor requests, focus, fonts and keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "modules/card/main/CardStrings.h"
#include "modules/card/main/tests/CardPageFixture.h"
#include "modules/card/settings/tests/CardFixture.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CTextToolbarCnt.h"
#include "modules/card/view/FontToolbarLists.h"
#include "modules/common/CChoicePage.h"
#include "panel/extras/ComboExControl.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

namespace cardpagetest {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;
using namespace card::main;

// Gives a writable, null-ended copy, because the page's call-backs take char* rather than const
// strings.
std::vector<char> Buffer(const std::string& s) {
    std::vector<char> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// Reads the font an edit box is using. A box with no font gives a zeroed LOGFONT.
win::LOGFONT FontOf(win::HWND edit) {
    win::LOGFONT lf{};
    auto font = reinterpret_cast<win::HFONT>(win::SendMessage(edit, win::WM_GETFONT, 0, 0));
    if (font) win::GetObject(font, sizeof lf, &lf);
    return lf;
}

// Each broken card item must be refused with 0 and its message, with the view window unchanged and
// no selection change recorded.
TEST_F(CardPageTest, AChosenCardIsCheckedBeforeAnythingChanges) {
    Make();
    Enter();
    win::HWND oldView = page->cardView()->m_hwnd;
    const std::string item = CardItem();
    struct Case {
        const char* what;
        std::string item;
        int message;
    } cases[] = {
        {"28 fields", item.substr(0, item.rfind("||")), 3089},
        {"30 fields", item + "||x", 3089},
        {"no folder", CardItem(28, ""), 3090},
        {"a folder that is gone", CardItem(28, Albums("card/gone/")), 3090},
        {"no layout there", CardItem(2, "cloudy.cnt"), 3091},
        {"layout outside the folder", CardItem(2, "../../content/1.cnt"), 3091},
        {"no page template there", CardItem(4, "cloudy.htm"), 3093},
        {"template outside the folder", CardItem(4, "..\\sunny.htm"), 3093},
        {"a folder outside the cards' album", CardItem(28, Install("card/cat1/")), 3090},
        {"a folder climbing out of the album", CardItem(28, Albums("card/cat1/../../../share/talkinghead/card/cat1/")),
         3090},
        {"an image type that is a path", CardItem(3, "/../x"), 3090},
    };
    for (const Case& c : cases) {
        std::vector<char> text = Buffer(c.item);
        EXPECT_EQ(page->SelectedCard(text.data()), 0) << c.what;
        EXPECT_EQ(page->messages().back(), c.message) << c.what;
        EXPECT_EQ(page->cardView()->m_hwnd, oldView) << c.what;
        EXPECT_FALSE(page->selectionChanged()) << c.what;
    }
}

// After a card is chosen, the typed text stays in current_ while defaults_ take the card's own
// texts. The receiver's 14-pixel bold font shows up as an lfHeight of -14 and an lfWeight of 700,
// and "reset" puts the default text back.
TEST_F(CardPageTest, AChosenCardBringsItsFontsMusicAndEffect) {
    Make();
    Enter();
    page->cardView()->edit(1)->SetText("My own words");
    std::vector<char> text = Buffer(CardItem());
    ASSERT_EQ(page->SelectedCard(text.data()), 1) << ::testing::PrintToString(page->messages());
    EXPECT_TRUE(page->messages().empty());
    EXPECT_TRUE(page->selectionChanged());
    EXPECT_EQ(page->contentPath(), Albums("card/cat1/sunny.cnt"));
    EXPECT_EQ(page->templatePath(), Albums("card/cat1/sunny.htm"));
    EXPECT_EQ(page->preselection(0)[1], "sunny.jpg");
    // The card's fonts, the texts as typed; its defaults for "reset".
    EXPECT_EQ(page->currentText(0).Font.Size, 14);
    EXPECT_EQ(page->currentText(0).Font.Bold, 1);
    EXPECT_STREQ(page->currentText(1).Text, "My own words");
    EXPECT_STREQ(page->defaultText(1).Text, "Hello\r\nthere");
    EXPECT_EQ(page->cardView()->text(1), "My own words");
    win::LOGFONT lf = FontOf(page->cardView()->edit(0)->ControlWindow());
    EXPECT_EQ(lf.lfHeight, -14);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(page->musicPath(), Albums("music/tune2.mid"));
    EXPECT_EQ(page->musicList()->GetCurSel(), 2);
    EXPECT_EQ(page->effectScriptName(), "rain.js");
    EXPECT_EQ(page->effectList()->GetCurSel(), 2);
    Click("reset");
    EXPECT_STREQ(page->currentText(0).Text, "To Anna");

    // A card without music or effect sets both to none; names that leave their folders count
    // as none too.
    const struct {
        int field;
        const char* value;
    } nones[] = {{26, ""}, {26, "../../x.mid"}, {26, "..\\music\\tune1.mid"}, {27, ""}, {27, "a/b.js"},
                 {27, "../effect/rain.js"}};
    // Each case first re-chooses the plain card so the switch to none starts from a chosen tune or
    // effect. Then only the tested field is changed.
    for (const auto& n : nones) {
        SCOPED_TRACE(n.value);
        text = Buffer(CardItem());
        ASSERT_EQ(page->SelectedCard(text.data()), 1);  // back to the card's own tune and effect
        text = Buffer(CardItem(n.field, n.value));
        ASSERT_EQ(page->SelectedCard(text.data()), 1);
        if (n.field == 26) {
            EXPECT_EQ(page->musicPath(), "None");
            EXPECT_EQ(page->musicList()->GetCurSel(), 0);
        } else {
            EXPECT_EQ(page->effectScriptName(), "");
            EXPECT_EQ(page->effectList()->GetCurSel(), 0);
        }
    }
    EXPECT_TRUE(page->messages().empty());
}

TEST_F(CardPageTest, AChosenModelLoadsWhenTheChoicePageCloses) {
    Make();
    Enter();
    const std::string model = Albums("tjm/people/a.tjm");
    Click("chTjm");
    std::vector<char> empty = Buffer("");
    // An empty path is refused with 0.
    EXPECT_EQ(page->SelectedTjm(empty.data()), 0);
    std::vector<char> path = Buffer(model);
    EXPECT_EQ(page->SelectedTjm(path.data()), 1);
    EXPECT_EQ(page->modelPath(), model);
    EXPECT_EQ(page->preselection(1)[0], "/albums/people");  // the album's category
    EXPECT_EQ(page->preselection(1)[1], "a.tjm");
    char remembered[kQVZODocPathSize + 1] = {};
    ASSERT_NE(page->GetDocumentPath(QVZODOC_LAST_MODEL_FILE, nullptr, remembered), nullptr);
    EXPECT_EQ(std::string(remembered), model);
    page->CancelTjm();
    EXPECT_FALSE(page->selectionChanged());
    EXPECT_TRUE(page->messages().empty());

    // Without a card view the model has nowhere to go.
    page->LeaveProc();
    page->SelectedTps(path.data());
    page->CancelTps();
    page->SelectedTjm(path.data());
    page->CancelTjm();
    EXPECT_EQ(page->messages(), (std::vector<int>{3184, 3183}));
}

TEST_F(CardPageTest, AlbumPreselectionsKeepTheirKindOnly) {
    Make();
    std::vector<char> folderText = Buffer("/albums/people"), path = Buffer("/albums/people/b.tjm");
    // Kinds -1 and 3 fall outside 0..2 and must leave all three preselections empty.
    for (int kind : {-1, 3}) page->GetSelectAlbumInfo(kind, folderText.data(), path.data());
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(page->preselection(kind)[1], "");
    page->GetSelectAlbumInfo(1, folderText.data(), path.data());
    EXPECT_EQ(page->preselection(1)[0], "/albums/people");
    EXPECT_EQ(page->preselection(1)[1], "b.tjm");
}

TEST_F(CardPageTest, EditorRequestsOfThePage) {
    Make();
    Enter();
    const std::string model = page->modelPath(), script = page->scriptPath();
    const std::string wave = folder.file("hello.wav"), picture = folder.file("face.jpg");
    struct Case {
        int target, type;
        const char* path;
        std::vector<std::string> answers;
        std::string launch;  // empty: nothing launched
    } cases[] = {
        {0, 1, nullptr, {}, "fitting -|-|-|cat|3"},
        {1, 2, nullptr, {}, "expression -|-|-|cat|4"},
        {0, 4, "/x/other.TJM", {}, "fitting /x/other.TJM|-|-|cat|3"},
        {0, 4, "/x/readme.txt", {}, "fitting " + model + "|-|-|cat|3"},
        {1, 5, "/x/other.tps", {}, "expression " + model + "|/x/other.tps|-|cat|4"},
        {1, 5, nullptr, {}, "expression " + model + "|" + script + "|-|cat|4"},
        {1, 7, nullptr, {}, "expression " + model + "|-|-|cat|6"},
        {1, 8, nullptr, {wave}, "expression " + model + "|-|" + wave + "|cat|7"},
        {0, 8, nullptr, {wave}, ""},
        {1, 8, nullptr, {}, ""},
        {0, 9, nullptr, {picture}, "fitting -|-|" + picture + "|cat|8"},
        {0, 10, nullptr, {}, "fitting -|-|-|cat|10"},
        {1, 10, nullptr, {}, "expression " + model + "|-|-|cat|10"},
        {0, 11, nullptr, {}, "fitting -|-|-|cat|11"},
        {1, 12, nullptr, {}, "expression " + model + "|-|-|cat|9"},
        {1, 1, nullptr, {}, ""},
        {0, 3, nullptr, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + "/" + std::to_string(c.type));
        host->launches.clear();
        // answers are the file dialog's replies in order; with none, a type-8 request is dropped.
        dialogs.answers = {c.answers.begin(), c.answers.end()};
        std::vector<char> path = Buffer(c.path ? c.path : ""), category = Buffer("cat");
        page->LaunchQV(c.target, c.type, c.path ? path.data() : nullptr, category.data());
        EXPECT_EQ(host->launches, c.launch.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.launch});
    }
    // The wave's folder is remembered for the next request.
    char remembered[kQVZODocPathSize + 1] = {};
    ASSERT_NE(page->GetDocumentPath(QVZODOC_WAVE_IMPORT_FOLDER, nullptr, remembered), nullptr);
    EXPECT_EQ(std::string(remembered), folder.path());
    EXPECT_TRUE(page->messages().empty());
    // A refused request says which editor.
    host->launchAnswer = 0;
    std::vector<char> category = Buffer("cat");
    page->LaunchQV(0, 1, nullptr, category.data());
    page->LaunchQV(1, 2, nullptr, category.data());
    EXPECT_EQ(page->messages(), (std::vector<int>{3086, 3087}));
}

TEST_F(CardPageTest, FontButtonsChangeTheFocusedBoxOnly) {
    Make();
    Enter();
    card::view::CTextToolbarCnt& toolbar = *page->textToolbar();
    // No box has the focus: only the toolbar's state changes.
    page->FontBoldClicked();
    EXPECT_EQ(toolbar.bold(), 1);
    EXPECT_EQ(page->currentText(0).Font.Bold, 0);
    page->FontBoldClicked();

    win::HWND message = page->cardView()->edit(1)->ControlWindow();
    win::SetFocus(message);
    ASSERT_EQ(page->focusedEdit(), CCardMainCnt::kMessageEdit);
    EXPECT_TRUE(win::IsWindowVisible(toolbar.m_hwnd));
    // The box still holds its default text: it is all selected for typing over.
    win::DWORD from = 0, to = 0;
    win::SendMessage(message, win::EM_GETSEL, win::WPARAM(&from), win::LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, std::string("Enter Message").size());

    const struct {
        void (CCardMainCnt::*click)();
        int EditFontStruct::*flag;
        int (card::view::CTextToolbarCnt::*shown)() const;
    } styles[] = {{&CCardMainCnt::FontBoldClicked, &EditFontStruct::Bold, &card::view::CTextToolbarCnt::bold},
                  {&CCardMainCnt::FontItalicClicked, &EditFontStruct::Italic, &card::view::CTextToolbarCnt::italic},
                  {&CCardMainCnt::FontUnderlineClicked, &EditFontStruct::Underline,
                   &card::view::CTextToolbarCnt::underline}};
    // Each style is switched on through its click method, then checked on the message box's
    // record, on the toolbar, and as still off on the receiver's record.
    for (const auto& s : styles) {
        (page.get()->*s.click)();
        EXPECT_EQ(page->currentText(1).Font.*s.flag, 1);
        EXPECT_EQ((toolbar.*s.shown)(), 1);
        EXPECT_EQ(page->currentText(0).Font.*s.flag, 0);
    }
    const win::LOGFONT lf = FontOf(message);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);

    // Focus going to the page hides the toolbar; to the toolbar keeps it.
    page->KillEditFocus(message, toolbar.m_hwnd);
    EXPECT_TRUE(win::IsWindowVisible(toolbar.m_hwnd));
    page->KillEditFocus(message, page->m_hwnd);
    EXPECT_FALSE(win::IsWindowVisible(toolbar.m_hwnd));
    EXPECT_EQ(page->focusedEdit(), CCardMainCnt::kNoEdit);
}

// The toolbar's colour dialog: the chosen colour goes to the text being written, the
// toolbar stays up while the dialog is open, and the text gets the keys back after OK and
// after Cancel.
TEST_F(CardPageTest, AChosenColourColoursTheFocusedTextAndGivesItTheFocusBack) {
    Make();
    Enter();
    card::view::CTextToolbarCnt& toolbar = *page->textToolbar();
    win::HWND message = page->cardView()->edit(1)->ControlWindow();
    win::SetFocus(message);
    ASSERT_EQ(page->focusedEdit(), CCardMainCnt::kMessageEdit);
    const win::COLORREF before = win::COLORREF(page->currentText(1).Font.Color);
    // Cancel runs first and must leave the colour unchanged. OK must then set red to 200 and leave
    // green as it was.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool toolbarShown = false;
        // The responder plays the colour dialog: it takes the focus, types 200 into the red field,
        // and presses OK or Cancel.
        win::SetDialogResponder([&](win::HWND dlg) {
            toolbarShown = win::IsWindowVisible(toolbar.m_hwnd);
            win::SetFocus(dlg);  // the dialog takes the keys, as it does on the desktop
            win::SetDlgItemText(dlg, win::COLOR_RED, "200");
            win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(unsigned(ok ? win::IDOK : win::IDCANCEL), 0), 0);
        });
        toolbar.ChildClick(toolbar.GetChildByName("Color"), "Color");
        win::SetDialogResponder(nullptr);
        EXPECT_TRUE(toolbarShown);
        EXPECT_TRUE(win::IsWindowVisible(toolbar.m_hwnd));
        EXPECT_EQ(win::GetFocus(), message);
        EXPECT_EQ(page->focusedEdit(), CCardMainCnt::kMessageEdit);
        const win::COLORREF now = win::COLORREF(page->currentText(1).Font.Color);
        if (ok) {
            EXPECT_EQ(win::GetRValue(now), 200);
            EXPECT_EQ(win::GetGValue(now), win::GetGValue(before));
        } else {
            EXPECT_EQ(now, before);
        }
    }
}

TEST_F(CardPageTest, KeysMoveBetweenBoxesAndStepTheSize) {
    Make();
    Enter();
    auto key = [&](int id) { page->BeforeProc(page->m_hwnd, win::WM_COMMAND, win::WPARAM(id), 0); };
    auto edit = [&](int i) { return page->cardView()->edit(i)->ControlWindow(); };
    win::SetFocus(edit(2));
    // From the sender, next wraps to the receiver, and previous from the receiver wraps back to
    // the sender.
    key(kKeyNextEdit);  // sender -> receiver
    EXPECT_EQ(win::GetFocus(), edit(0));
    key(kKeyPreviousEdit);  // receiver -> sender
    EXPECT_EQ(win::GetFocus(), edit(2));
    key(kKeyPreviousEdit);
    EXPECT_EQ(win::GetFocus(), edit(1));
    key(kKeyNextEdit);
    EXPECT_EQ(win::GetFocus(), edit(2));

    panel::CCntComboExControl* sizes = page->textToolbar()->sizeList();
    struct Case {
        int entry;  // the size list's selection before
        int id;
        int after;
        int size;  // the focused box's size after
    } cases[] = {
        {4, kKeyLarger, 5, 14},  {15, kKeyLarger, 15, 72}, {0, kKeySmaller, 0, 8},
        {5, kKeySmaller, 4, 12}, {-1, kKeyLarger, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " " + std::to_string(c.id));
        sizes->SetCurSel(c.entry, 1);
        const int sizeBefore = c.entry >= 0 ? card::view::kFontSizes[c.entry] : 0;
        if (c.entry >= 0) {
            // The sender's record is given the size of the list entry first, so the size after the
            // key shows only that key's step.
            EditInfoStruct texts[3] = {page->currentText(0), page->currentText(1), page->currentText(2)};
            texts[2].Font.Size = sizeBefore;
            page->EditedMessage(texts);
        }
        key(c.id);
        EXPECT_EQ(sizes->GetCurSel(), c.after);
        EXPECT_EQ(page->currentText(2).Font.Size, c.size);
    }
    // Ctrl+B with the focus in a box.
    key(kKeyBold);
    EXPECT_EQ(page->currentText(2).Font.Bold, 1);
    EXPECT_EQ(page->currentText(0).Font.Bold, 0);
}

}  // namespace
}  // namespace cardpagetest

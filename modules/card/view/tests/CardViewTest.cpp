// The card view over a small card layout made by the test: the edit areas and the play area
// found from the layout, the three edit boxes and their notices to the page, the player in
// the play area driven by the buttons, and the refusals (a layout without a text child, no
// player control).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CardViewMessages.h"
#include "panel/tests/PanelFixture.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using card::view::CCardViewCnt;

namespace paneltest {
namespace {

// Collects each notice the view sends to the page as a word, in the order it arrives, so a test
// can compare the whole sequence at once.
class Page : public CInterface {
public:
    std::vector<std::string> calls;
    void EditFocus(HWND) override { calls.push_back("focus"); }
    void KillEditFocus(HWND, HWND) override { calls.push_back("kill"); }
    void EditUpdate() override { calls.push_back("update"); }
};

// Play area, the three texts and the buttons inside the standard 100 x 80 background.
std::vector<panel::CNTCHILDREC> CardRecords(bool withSender = true) {
    // Each record gives a name, then left, top, width and height. A text's rectangle is therefore
    // left and top plus the size: Receiver at 50, 2 with 46 by 12 is expected as {50, 2, 96, 14}.
    std::vector<panel::CNTCHILDREC> r = {Rec("#QVArea", 2, 2, 40, 44), Rec("Receiver", 50, 2, 46, 12),
                                         Rec("Content", 50, 16, 46, 30), Rec("Play", 2, 50, 12, 12, 10, 0),
                                         Rec("Pause", 16, 50, 12, 12, 10, 0), Rec("Stop", 30, 50, 12, 12, 10, 0)};
    // Leaving out Sender gives a layout missing one of the three texts. The refusal test relies on
    // this and expects SetUp to report kMsgCardMapping.
    if (withSender) r.push_back(Rec("Sender", 50, 50, 46, 12));
    return r;
}

class CardView : public PanelTest {
protected:
    // The page is a plain visible popup whose class uses DefWindowProc, so it only serves as the
    // parent of the view's windows.
    void SetUp() override {
        PanelTest::SetUp();
        WriteStandardBitmaps(folder);
        wintest::EnsureClass("CardViewTestPage", DefWindowProc);
        pageWindow = CreateWindowEx(0, "CardViewTestPage", "page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
    }
    // The view is released while its parent page window still exists. Pump then drains the
    // messages the destruction queued before the base fixture cleans up.
    void TearDown() override {
        view.reset();
        DestroyWindow(pageWindow);
        wintest::Pump();
        PanelTest::TearDown();
    }
    // The layout is written fresh on each call. The view reports refusals through the lambda,
    // which collects the message ids in order. Because the ASSERT sits in a helper, a failed
    // Create only leaves Make, so callers must not count on view being usable.
    void Make(bool withSender = true) {
        folder.WriteCnt("card.cnt", ContentWith(CardRecords(withSender)));
        view = std::make_unique<CCardViewCnt>(&page, [this](int id) { messages.push_back(id); });
        ASSERT_TRUE(view->Create(pageWindow, 10, 20, WS_CHILD | WS_VISIBLE, folder.path().c_str(), "card.cnt",
                                 folder.path().c_str(), "bmp", 0));
    }
    // The second argument is false here. The no-player test passes true instead, and there SetUp
    // fails with the player message.
    static void RegisterPlayer() {
        std::string error;
        ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(QVPHOTOPLAYER_PATH, false, &error)))
            << error;
    }
    HWND pageWindow = nullptr;
    Page page;
    std::vector<int> messages;
    std::unique_ptr<CCardViewCnt> view;
};

// All three edits are multiline. Only the message box wraps: it lacks ES_AUTOHSCROLL and has
// ES_WANTRETURN, while Receiver and Sender keep ES_AUTOHSCROLL and lack ES_WANTRETURN.
TEST_F(CardView, SetUpPlacesEditBoxesAndThePlayerFromTheLayout) {
    RegisterPlayer();
    Make();
    ASSERT_EQ(view->SetUp(), 1);
    EXPECT_TRUE(messages.empty());
    struct Want {
        int which;
        RECT rect;
        bool wraps;
    } wants[] = {{CCardViewCnt::kReceiver, {50, 2, 96, 14}, false},
                 {CCardViewCnt::kMessage, {50, 16, 96, 46}, true},
                 {CCardViewCnt::kSender, {50, 50, 96, 62}, false}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.which);
        const RECT& r = view->textRect(w.which);
        EXPECT_EQ(r.left, w.rect.left);
        EXPECT_EQ(r.top, w.rect.top);
        EXPECT_EQ(r.right, w.rect.right);
        EXPECT_EQ(r.bottom, w.rect.bottom);
        ASSERT_NE(view->edit(w.which), nullptr);
        LONG_PTR style = GetWindowLongPtr(view->edit(w.which)->ControlWindow(), GWL_STYLE);
        EXPECT_TRUE(style & ES_MULTILINE);
        EXPECT_EQ((style & ES_AUTOHSCROLL) == 0, w.wraps);
        EXPECT_EQ((style & ES_WANTRETURN) != 0, w.wraps);
    }
    // #QVArea is 2, 2, 40, 44, so the player rectangle's left is 2 and its bottom is 2 + 44 = 46.
    // The player's client area is 40 by 44.
    EXPECT_EQ(view->playerRect().left, 2);
    EXPECT_EQ(view->playerRect().bottom, 46);
    ASSERT_NE(view->playerWindow(), nullptr);
    HWND player = view->playerWindow()->window();
    RECT pr;
    GetClientRect(player, &pr);
    EXPECT_EQ(pr.right, 40);
    EXPECT_EQ(pr.bottom, 44);
    EXPECT_TRUE(IsWindowVisible(player));
    EXPECT_EQ(GetParent(player), view->GetChildResponseHWND(view->GetChildByName("#QVArea")));
}

TEST_F(CardView, TextsReachTheBuffersAndThePageHearsOfFocusAndChanges) {
    RegisterPlayer();
    Make();
    ASSERT_EQ(view->SetUp(), 1);
    // The 600-character sender text is cut to 512 in the view's buffer. The message keeps its CRLF
    // line break unchanged in its edit.
    ASSERT_EQ(view->SetTexts("Dear Ann", "Hello\r\nthere", std::string(600, 's')), 1);
    EXPECT_EQ(view->edit(CCardViewCnt::kMessage)->GetText(), "Hello\r\nthere");
    EXPECT_EQ(view->text(CCardViewCnt::kSender).size(), 512u);
    // Earlier calls are cleared so that only the focus, typing and leaving sequence below is
    // compared.
    page.calls.clear();
    HWND receiver = view->edit(CCardViewCnt::kReceiver)->ControlWindow();
    SetFocus(receiver);
    wintest::Pump();
    input::KeyPress('X', 'x');
    wintest::Pump();
    SetFocus(pageWindow);
    wintest::Pump();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"focus", "update", "kill"}));
    EXPECT_EQ(view->text(CCardViewCnt::kReceiver), view->edit(CCardViewCnt::kReceiver)->GetText());
    // A single typed key must produce exactly one update between focus and kill. It must also
    // leave the view's buffer equal to the edit's text.
    EXPECT_NE(view->text(CCardViewCnt::kReceiver), "Dear Ann");
    // Typing stops at the limit.
    SetFocus(receiver);
    // Everything is selected so the typing replaces the text. 520 keys then stop at the 512 limit.
    SendMessage(receiver, EM_SETSEL, 0, -1);
    for (int i = 0; i < 520; ++i) input::KeyPress('Y', 'y');
    wintest::Pump();
    EXPECT_EQ(view->text(CCardViewCnt::kReceiver).size(), 512u);
}

TEST_F(CardView, PauseAndStopBeforePlayDoNothing) {
    RegisterPlayer();
    Make();
    ASSERT_EQ(view->SetUp(), 1);
    struct Step {
        const char* button;
        bool playing;
    } steps[] = {{"Pause", false}, {"Stop", false}, {"Play", true}, {"Pause", false},
                 {"Play", true},   {"Stop", false}, {"Stop", false}};
    for (const Step& s : steps) {
        view->ChildClick(view->GetChildByName(s.button), s.button);
        EXPECT_EQ(view->playing(), s.playing) << s.button;
    }
}

TEST_F(CardView, RefusalsShowTheirMessages) {
    // RegisterPlayer is not called here, because the missing text refuses the layout first.
    Make(false);
    EXPECT_EQ(view->SetUp(), 0);
    EXPECT_EQ(messages, std::vector<int>{card::view::kMsgCardMapping});
}

TEST_F(CardView, NoPlayerControlShowsThePlayerMessage) {
    std::string error;
    // The result of this registration is ignored. The test only checks that SetUp then fails with
    // kMsgCreateCardPlayer and leaves no player window.
    platform::dispatch::RegisterLibrary(QVPHOTOPLAYER_PATH, true, &error);
    Make();
    EXPECT_EQ(view->SetUp(), 0);
    EXPECT_EQ(messages, std::vector<int>{card::view::kMsgCreateCardPlayer});
    EXPECT_EQ(view->playerWindow(), nullptr);
}

}  // namespace
}  // namespace paneltest

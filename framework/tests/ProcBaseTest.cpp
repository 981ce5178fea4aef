// The page base class against a mocked host: the standard children of a loaded layout, the
// icon and caption strip as the main window's non-client area, and sub-proc registration
// released exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "framework/tests/MockHost.h"
#include "panel/tests/PanelFixture.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace frameworktest {
namespace {

// The messages the main window got: message, wParam, lParam.
std::vector<std::tuple<UINT, WPARAM, LPARAM>> g_mainMessages;

// Records only the three non-client left-button messages and answers 0 for them, so DefWindowProc
// never acts on them; every other message gets the default handling.
LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONUP || msg == WM_NCLBUTTONDBLCLK) {
        g_mainMessages.emplace_back(msg, w, l);
        return 0;
    }
    return DefWindowProc(hwnd, msg, w, l);
}

// A page type that adds nothing, so every answer tested comes from CQVZOProcBase itself.
class Page : public CQVZOProcBase {};

class ProcBaseTest : public paneltest::PanelTest {
protected:
    // Order matters: the base fixture's folder must exist before the bitmaps go into it, and the
    // main window must exist before iGetMainHWND is set to answer it; the global message log is
    // cleared because it outlives each test.
    void SetUp() override {
        PanelTest::SetUp();
        paneltest::WriteStandardBitmaps(folder);
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "FrameworkTestMain";
        RegisterClass(wc);
        main = CreateWindowEx(0, "FrameworkTestMain", "main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        ON_CALL(host, iGetMainHWND()).WillByDefault(Return(main));
        ON_CALL(host, iReadyToExit()).WillByDefault(Return(1));
        g_mainMessages.clear();
    }
    // The page is closed while the main window still exists, and the destroy messages are pumped
    // before the base fixture tears down.
    void TearDown() override {
        page.Close();
        DestroyWindow(main);
        wintest::Pump();
        PanelTest::TearDown();
    }
    // Loads a layout of the named children at (100, 50) on the screen.
    void Load(const std::vector<std::string>& names, DWORD flags = 0) {
        std::vector<panel::CNTCHILDREC> records;
        // Child i is placed at x = 2 + 11·i, y = 10 (index 0 at 2, index 1 at 13), so a test's
        // indices follow the order of `names`.
        for (size_t i = 0; i < names.size(); ++i)
            records.push_back(paneltest::Rec(names[i], 2 + int(i) * 11, 10, 10, 10, 0, 0));
        folder.WriteCnt("page.cnt", paneltest::ContentWith(records));
        page.m_pHost = &host;
        // The panel sits at (100, 50) on the screen; lastErrorDetail is shown only when Create
        // fails.
        ASSERT_TRUE(page.Create(nullptr, 100, 50, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "page.cnt",
                                folder.path().c_str(), "bmp", flags))
            << page.lastErrorDetail();
    }
    // NiceMock lets calls that no test expects, such as iGetMainHWND, pass without warnings.
    NiceMock<MockHost> host;
    Page page;
    HWND main = nullptr;
};

// Indices follow the layout order: close is 1, Mini 2 and HELP 3, though they are spelt in mixed
// case.
TEST_F(ProcBaseTest, StandardChildrenAreFoundWithoutRegardToCase) {
    Load({"Play", "close", "Mini", "HELP", "MORE"});
    EXPECT_EQ(page.m_nCloseChild, 1);
    EXPECT_EQ(page.m_nMiniChild, 2);
    EXPECT_EQ(page.m_nHelpChild, 3);
}

TEST_F(ProcBaseTest, ALayoutWithoutStandardChildrenKeepsNoIndicesAndMoreStillDropsTheMenu) {
    Load({"PLAY", "MORE"});
    // -2 is kept for each standard child the layout lacks.
    EXPECT_EQ(page.m_nCloseChild, -2);
    EXPECT_EQ(page.m_nMiniChild, -2);
    EXPECT_EQ(page.m_nHelpChild, -2);
    // With no CLOSE or HELP child, clicks never ask the host to exit or for the help menu.
    EXPECT_CALL(host, iReadyToExit()).Times(0);
    EXPECT_CALL(host, iHelpMenu(_, _)).Times(0);
    // iDropMenu answering 1 makes the click answer 0; answering 0 leaves the panel's answer.
    EXPECT_CALL(host, iDropMenu(&page, 1)).WillOnce(Return(1)).WillOnce(Return(0));
    EXPECT_EQ(page.ChildClick(0, "PLAY"), 1);  // the panel's own answer
    EXPECT_EQ(page.ChildClick(1, "MORE"), 0);  // the menu took it
    EXPECT_EQ(page.ChildClick(1, "MORE"), 1);  // no menu: the panel's answer
}

TEST_F(ProcBaseTest, CloseAsksTheHostAndPostsTheExitOnlyWhenItAgrees) {
    Load({"CLOSE"});
    {
        ::testing::InSequence order;
        // InSequence requires the refusal before the agreement, and iPostExit only after the
        // second iReadyToExit.
        EXPECT_CALL(host, iReadyToExit()).WillOnce(Return(0));
        EXPECT_CALL(host, iReadyToExit()).WillOnce(Return(1));
        EXPECT_CALL(host, iPostExit()).Times(1);
    }
    EXPECT_EQ(page.ChildClick(0, "CLOSE"), 0);  // refused: nothing posted
    EXPECT_EQ(page.ChildClick(0, "CLOSE"), 0);
}

TEST_F(ProcBaseTest, HelpDropsTheHelpMenuAndMiniMinimisesTheMainWindow) {
    Load({"HELP", "MINI"});
    // The help menu's 0 still leaves the click answering 1.
    EXPECT_CALL(host, iHelpMenu(&page, 0)).WillOnce(Return(0));
    EXPECT_EQ(page.ChildClick(0, "HELP"), 1);
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(page.ChildClick(1, "MINI"), 1);
    EXPECT_TRUE(IsIconic(main));
}

// Indices set by hand without a loaded layout are not enough: the CLOSE click reaches the panel,
// which answers 1, and the host is never asked.
TEST_F(ProcBaseTest, WithoutLoadedChildrenClicksGoStraightToThePanel) {
    EXPECT_CALL(host, iReadyToExit()).Times(0);
    page.m_pHost = &host;
    page.m_nCloseChild = 0;
    EXPECT_EQ(page.ChildClick(0, "CLOSE"), 1);
}

TEST_F(ProcBaseTest, TheRegionPassRunsAfterTheLastChild) {
    // Even with kNoWindowRegion in the flags, the page window has a region after Load.
    Load({"PLAY", "CLOSE"}, panel::kNoWindowRegion);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(page.m_hwnd, r), NULLREGION);
    EXPECT_FALSE(PtInRegion(r, 0, 0));  // the background's key-coloured pixel
    EXPECT_TRUE(PtInRegion(r, 1, 0));
    DeleteObject(r);
}

// The icon and caption strip under the left button, and the point packed in screen terms.
TEST_F(ProcBaseTest, IconAndCaptionSendNonClientMessagesToTheMainWindow) {
    // #ico is child 0 and #HEAD is child 1.
    Load({"#ico", "#HEAD"});
    // "#ico" at (2, 10) in a panel at (100, 50): the point (3, 4) is (105, 64) on the screen.
    const LPARAM packed = MAKELPARAM(105, 64);
    // Exactly one of the icon's three events asks the host for the system menu.
    EXPECT_CALL(host, iDropSystemMenu()).Times(1);
    EXPECT_EQ(page.ChildMouseDown(0, "#ico", MK_LBUTTON, 1, 3, 4), 0);
    EXPECT_EQ(page.ChildMouseUp(0, "#ico", MK_LBUTTON, 1, 3, 4), 0);
    EXPECT_EQ(page.ChildDblClick(0, "#ico", MK_LBUTTON, 1, 3, 4), 0);
    EXPECT_EQ(page.ChildMouseDown(1, "#HEAD", MK_LBUTTON, 1, 3, 4), 0);
    using M = std::tuple<UINT, WPARAM, LPARAM>;
    // The icon's messages carry HTSYSMENU and the screen point; the caption's button-down carries
    // HTCAPTION and an lParam of 0.
    EXPECT_EQ(g_mainMessages, (std::vector<M>{M{WM_NCLBUTTONDOWN, HTSYSMENU, packed}, M{WM_NCLBUTTONUP, HTSYSMENU, packed},
                                              M{WM_NCLBUTTONDBLCLK, HTSYSMENU, packed},
                                              M{WM_NCLBUTTONDOWN, HTCAPTION, 0}}));
}

TEST_F(ProcBaseTest, OtherButtonsOnTheIconReachThePanelUnchanged) {
    Load({"#ico", "#HEAD"});
    EXPECT_CALL(host, iDropSystemMenu()).Times(0);
    panel::CContent plain;
    // A bare CContent gives the expected answers, so the page must add nothing for a right button.
    EXPECT_EQ(page.ChildMouseDown(0, "#ico", MK_RBUTTON, 2, 3, 4), plain.ChildMouseDown(0, "#ico", MK_RBUTTON, 2, 3, 4));
    EXPECT_EQ(page.ChildMouseUp(0, "#ico", MK_RBUTTON, 2, 3, 4), plain.ChildMouseUp(0, "#ico", MK_RBUTTON, 2, 3, 4));
    // Button 1 without MK_LBUTTON in the key state also reaches the panel unchanged.
    EXPECT_EQ(page.ChildMouseDown(1, "#HEAD", 0, 1, 3, 4), plain.ChildMouseDown(1, "#HEAD", 0, 1, 3, 4));
    EXPECT_TRUE(g_mainMessages.empty());
}

// ---- Sub-procs ------------------------------------------------------------------------------------

enum class Ending { DestroyThenDelete, CloseThenDelete, DeleteOnly, FailedCloseThenDelete };

class SubprocRelease : public ProcBaseTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(SubprocRelease, TheRegistrationIsReleasedExactlyOnce) {
    Load({"PLAY"});
    auto* friendPage = new Page;
    // For FailedCloseThenDelete no panel is created, so Close has nothing to close and answers 0.
    if (GetParam() != Ending::FailedCloseThenDelete) {
        folder.WriteCnt("sub.cnt", paneltest::ContentWith({paneltest::Rec("OK", 2, 2, 10, 10)}));
        ASSERT_TRUE(friendPage->Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "sub.cnt",
                                       folder.path().c_str(), "bmp", 0));
    }
    // Whatever the ending, the host sees one registration and exactly one release; a second
    // release from the destructor would fail Times(1).
    EXPECT_CALL(host, iRegistSubproc(friendPage)).Times(1);
    EXPECT_CALL(host, iReleaseSubproc(friendPage)).Times(1);
    // DeclareFriend hands the page's host to the friend and marks it as a sub-proc.
    ASSERT_EQ(page.DeclareFriend(friendPage), 1);
    EXPECT_EQ(friendPage->m_pHost, &host);
    EXPECT_EQ(friendPage->m_bSubProc, 1);
    switch (GetParam()) {
        case Ending::DestroyThenDelete:
            // Destroying the window alone clears m_bSubProc once the messages are pumped.
            DestroyWindow(friendPage->m_hwnd);
            wintest::Pump();
            EXPECT_EQ(friendPage->m_bSubProc, 0);
            break;
        case Ending::CloseThenDelete:
            EXPECT_EQ(friendPage->Close(), 1);
            EXPECT_EQ(friendPage->m_bSubProc, 0);
            break;
        case Ending::FailedCloseThenDelete:
            EXPECT_EQ(friendPage->Close(), 0);  // no panel: the registration stays
            EXPECT_EQ(friendPage->m_bSubProc, 1);
            break;
        case Ending::DeleteOnly:
            break;
    }
    // The handle is read before delete, since the object is gone afterwards.
    HWND left = friendPage->m_hwnd;
    delete friendPage;
    if (left && IsWindow(left)) DestroyWindow(left);  // the panel leaves its window to its owner
}

// Each Ending becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(AllOrders, SubprocRelease,
                         ::testing::Values(Ending::DestroyThenDelete, Ending::CloseThenDelete, Ending::DeleteOnly,
                                           Ending::FailedCloseThenDelete));

TEST_F(ProcBaseTest, DeclareFriendNeedsAHostAndAPage) {
    // A page with no host declares no friend and leaves the other page's fields as they were; a
    // page with a host answers 0 for a null page too.
    Page unbound, other;
    EXPECT_CALL(host, iRegistSubproc(_)).Times(0);
    EXPECT_EQ(unbound.DeclareFriend(&other), 0);
    EXPECT_EQ(other.m_bSubProc, 0);
    EXPECT_EQ(other.m_pHost, nullptr);
    page.m_pHost = &host;
    EXPECT_EQ(page.DeclareFriend(nullptr), 0);
}

// ---- Forwarding without and with a host -----------------------------------------------------------

TEST_F(ProcBaseTest, ForwardingMembersAnswerDefaultsWithoutAHostAndTheHostsAnswersWithOne) {
    QVZOLAUNCHINFO info{};
    Page unbound;
    // Without a host each forwarder answers 0 or null, and FireCommunication only has to return.
    EXPECT_EQ(unbound.GotoProcedure(1), 0);
    EXPECT_EQ(unbound.LaunchDovazoz(&info, 0), 0);
    EXPECT_EQ(unbound.LaunchExpression(&info, 0), 0);
    EXPECT_EQ(unbound.LaunchWeb(&info, 0), 0);
    EXPECT_EQ(unbound.GetMainHWND(), nullptr);
    EXPECT_EQ(unbound.GetMainObject(), nullptr);
    unbound.FireCommunication(&info);

    page.m_pHost = &host;
    EXPECT_CALL(host, iGotoProcedure(4)).WillOnce(Return(7));
    EXPECT_CALL(host, iLaunchDovazoz(&info, 3)).WillOnce(Return(1));
    EXPECT_CALL(host, iLaunchExpression(&info, 0)).WillOnce(Return(1));
    // A null info pointer reaches the host as it is.
    EXPECT_CALL(host, iLaunchWeb(nullptr, 0)).WillOnce(Return(0));
    EXPECT_CALL(host, iFireCommunication(&info)).WillOnce(Return(1));
    EXPECT_EQ(page.GotoProcedure(4), 7);
    EXPECT_EQ(page.LaunchDovazoz(&info, 3), 1);
    EXPECT_EQ(page.LaunchExpression(&info, 0), 1);
    EXPECT_EQ(page.LaunchWeb(nullptr, 0), 0);
    // GetMainHWND needs no EXPECT_CALL: the ON_CALL in SetUp answers the main window.
    EXPECT_EQ(page.GetMainHWND(), main);
    page.FireCommunication(&info);
}

}  // namespace
}  // namespace frameworktest

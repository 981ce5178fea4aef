// The hidden window the editors answer through: codes 0 and 1 refresh the current page with
// the last saved model or script split into folder and name, 3 opens the file manager
// unless it is current, 2 brings the main window forward; the same from another process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "mainapp/editors/CommunicationWindow.h"
#include "mainapp/editors/EditorFiles.h"
#include "mainapp/editors/tests/EditorsFixture.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/ipc/Rendezvous.h"
#include "platform/win/process/ProcessLauncher.h"

using namespace platform::win;
using namespace mainapp::editors;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrEq;

namespace editorstest {
namespace {

// Implements the window's host interface so each call the window makes can be expected or counted.
class MockReplyHost : public CEditorReplyHost {
public:
    MOCK_METHOD(HWND, ReplyHostWindow, (), (override));
    MOCK_METHOD(int, ReplyCurrentPage, (), (override));
    MOCK_METHOD(void, ReplyGotoPage, (int), (override));
    MOCK_METHOD(void, ReplyRefresh, (int, const char*, const char*), (override));
    MOCK_METHOD(void, ReplyOpenFiles, (const std::string&, const std::string&), (override));
};

class CommunicationWindow : public EditorsTest {
protected:
    void SetUp() override {
        EditorsTest::SetUp();
        // A visible STATIC popup serves as the host's main window, so minimising and restoring it
        // can be checked.
        main = CreateWindowEx(0, "STATIC", "main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
        ON_CALL(host, ReplyHostWindow()).WillByDefault(Return(main));
        comm = CreateCommunicationWindow(&host);
        ASSERT_TRUE(comm);
        std::filesystem::create_directories(platform::io::UserFolder(platform::io::UserFolderKind::Config));
        // The reply file holds a model and a script path in "LastSavedFileName"; the refresh cases
        // expect them split into folder and name.
        platform::io::ProfileWriteString(ConfigFile("qvfile.ini"), "LastSavedFileName", "TJM",
                                         "/home/me/Parlamo Model/face.tjm");
        platform::io::ProfileWriteString(ConfigFile("qvfile.ini"), "LastSavedFileName", "TPS", "D:\\Scripts\\hi.tps");
    }
    void TearDown() override {
        DestroyWindow(comm);
        DestroyWindow(main);
        // Stops the ipc window server so it does not outlive the test.
        ipc::StopWindowServer();
        EditorsTest::TearDown();
    }
    LRESULT Send(int code, HWND to = nullptr) {
        // Only the code is sent, in dwData, with no payload, as NotifyMainProgram sends it.
        COPYDATASTRUCT data{ULONG_PTR(code), 0, nullptr};
        return SendMessage(to ? to : comm, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    // Sends the code from another process, serving our windows until it is done.
    int SendFromAnotherProcess(int code) {
        // Runs the qv_copydata helper against the communication window's class and returns its
        // exit status.
        const char* build = std::getenv("QV_BUILD_DIR");
        LaunchRequest request;
        request.argv = {std::string(build ? build : ".") + "/platform/win/qv_copydata", "--class", kCommunicationClass,
                        std::to_string(code)};
        SpawnLauncher spawner;
        int pid = 0;
        std::string error;
        // The comma operator records the failure and then returns -1.
        if (!spawner.start(request, &pid, &error)) return ADD_FAILURE() << error, -1;
        int status = 0;
        // Messages are pumped between polls so the remote copy-data reaches `comm` on this thread;
        // the wait gives up after about 2000 × 5 ms = 10 s and answers -1.
        for (int i = 0; i < 2000; ++i) {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
            // A helper killed by a signal also gives -1.
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    NiceMock<MockReplyHost> host;
    HWND main = nullptr, comm = nullptr;
};

TEST_F(CommunicationWindow, IsAHiddenToolWindowOfItsOwnClassAndTitle) {
    // The window is found by both its class and its title.
    EXPECT_EQ(FindWindow(kCommunicationClass, kCommunicationTitle), comm);
    EXPECT_FALSE(IsWindowVisible(comm));
    EXPECT_TRUE(GetWindowLongPtr(comm, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// Code, current page, then what the current page hears.
struct RefreshCase {
    int code;
    int current;
    bool refreshed;
    const char* folder;
    const char* file;
};

class Refresh : public CommunicationWindow, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(Refresh, ReachesTheCurrentPageWithTheSavedFileSplit) {
    const RefreshCase& c = GetParam();
    ON_CALL(host, ReplyCurrentPage()).WillByDefault(Return(c.current));
    // No refresh case may change the page.
    EXPECT_CALL(host, ReplyGotoPage(::testing::_)).Times(0);
    if (c.refreshed)
        EXPECT_CALL(host, ReplyRefresh(c.code, StrEq(c.folder), StrEq(c.file))).Times(1);
    else
        EXPECT_CALL(host, ReplyRefresh(::testing::_, ::testing::_, ::testing::_)).Times(0);
    EXPECT_EQ(Send(c.code), 1);
}

// Code 0 gives the "TJM" entry split at its last '/'. Code 1 gives the "TPS" entry split at its
// backslash. Codes 3 and 7 refresh with the script entry when the current page is 6 or 0. A
// current page of -1 gets no refresh, yet Send still answers 1.
INSTANTIATE_TEST_SUITE_P(Table, Refresh,
                         ::testing::Values(RefreshCase{0, 3, true, "/home/me/Parlamo Model", "face.tjm"},
                                           RefreshCase{1, 4, true, "D:\\Scripts", "hi.tps"},
                                           RefreshCase{3, 6, true, "D:\\Scripts", "hi.tps"},
                                           RefreshCase{7, 0, true, "D:\\Scripts", "hi.tps"},
                                           RefreshCase{1, -1, false, "", ""}));

TEST_F(CommunicationWindow, AMissingReplyGivesAnEmptyFolderAndName) {
    // With no reply file, the current page is still refreshed, with an empty folder and name.
    std::filesystem::remove(ConfigFile("qvfile.ini"));
    ON_CALL(host, ReplyCurrentPage()).WillByDefault(Return(1));
    EXPECT_CALL(host, ReplyRefresh(0, StrEq(""), StrEq(""))).Times(1);
    EXPECT_EQ(Send(0), 1);
}

TEST_F(CommunicationWindow, CodeThreeOpensTheFileManagerAndCodeTwoOnlyComesForward) {
    // With page 0 current, code 3 goes to kFileManagerPage without a refresh.
    ON_CALL(host, ReplyCurrentPage()).WillByDefault(Return(0));
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_CALL(host, ReplyGotoPage(kFileManagerPage)).Times(1);
    EXPECT_CALL(host, ReplyRefresh(::testing::_, ::testing::_, ::testing::_)).Times(0);
    EXPECT_EQ(Send(3), 1);
    // Both codes bring the minimised main window back.
    EXPECT_FALSE(IsIconic(main));
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_EQ(Send(2), 1);
    EXPECT_FALSE(IsIconic(main));
}

// Code four carries a model and a script as two NUL-ended strings; anything short of that is
// refused without a call.
TEST_F(CommunicationWindow, CodeFourOpensTheFilesItCarries) {
    struct Case {
        std::string bytes;
        LRESULT answer;
        const char *model, *script;
    };
    // Both strings NUL-ended is accepted, and so is an empty model. A missing final NUL, a single
    // string or no bytes are answered with 0 and no call.
    const Case cases[] = {
        {std::string("/m/a.tjm\0/s/b.tps\0", 18), 1, "/m/a.tjm", "/s/b.tps"},
        {std::string("\0/s/b.tps\0", 10), 1, "", "/s/b.tps"},
        {std::string("/m/a.tjm\0/s/b.tps", 17), 0, nullptr, nullptr},
        {std::string("/m/a.tjm", 8), 0, nullptr, nullptr},
        {std::string(), 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        if (c.model)
            EXPECT_CALL(host, ReplyOpenFiles(std::string(c.model), std::string(c.script))).Times(1);
        else
            EXPECT_CALL(host, ReplyOpenFiles(::testing::_, ::testing::_)).Times(0);
        // An empty case passes a null lpData with cbData 0.
        COPYDATASTRUCT data{ULONG_PTR(kOpenFiles), DWORD(c.bytes.size()), c.bytes.empty() ? nullptr : const_cast<char*>(c.bytes.data())};
        EXPECT_EQ(SendMessage(comm, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), c.answer);
        ::testing::Mock::VerifyAndClearExpectations(&host);
        ON_CALL(host, ReplyHostWindow()).WillByDefault(Return(main));
    }
}

TEST_F(CommunicationWindow, AWindowWithoutAHostAnswersZero) {
    // A window made without a host answers 0 to any code.
    HWND orphan = CreateCommunicationWindow(nullptr);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(Send(0, orphan), 0);
    DestroyWindow(orphan);
}

TEST_F(CommunicationWindow, RepliesFromAnotherProcessRefreshTheCurrentPage) {
    // With page 6 current, code 3 refreshes rather than changing page, as in the table.
    ON_CALL(host, ReplyCurrentPage()).WillByDefault(Return(6));
    {
        ::testing::InSequence order;
        EXPECT_CALL(host, ReplyRefresh(0, StrEq("/home/me/Parlamo Model"), StrEq("face.tjm")));
        EXPECT_CALL(host, ReplyRefresh(1, StrEq("D:\\Scripts"), StrEq("hi.tps")));
        EXPECT_CALL(host, ReplyRefresh(3, StrEq("D:\\Scripts"), StrEq("hi.tps")));
    }
    EXPECT_EQ(SendFromAnotherProcess(0), 0);
    EXPECT_EQ(SendFromAnotherProcess(1), 0);
    EXPECT_EQ(SendFromAnotherProcess(3), 0);
}

}  // namespace
}  // namespace editorstest

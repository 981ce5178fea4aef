// The fitting editor on the headless presenter: three clicks on the astronaut's eyes and
// mouth make a model, and the reply file names it for the main program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/model/TjmReader.h"
#include "mainapp/editors/EditorFiles.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "mainapp/editors/CommunicationWindow.h"
#include "platform/win/ipc/Rendezvous.h"
#include "tools/qvfit/FitWindow.h"

using namespace platform::win;

namespace {

std::string Source(const std::string& name) {
    const char* s = std::getenv("QV_SOURCE_DIR");
    return std::string(s ? s : "../../..") + "/" + name;
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// The main program's side: its communication window, recording what the current page hears.
class ReplyHost : public mainapp::editors::CEditorReplyHost {
public:
    HWND ReplyHostWindow() override { return nullptr; }
    int ReplyCurrentPage() override { return 3; }
    void ReplyGotoPage(int) override {}
    void ReplyOpenFiles(const std::string&, const std::string&) override {}
    void ReplyRefresh(int code, const char* folder, const char* file) override {
        heard.push_back(std::to_string(code) + " " + folder + " " + file);
    }
    std::vector<std::string> heard;
};

class FitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("qvfit-", {}, nullptr));
        platform::io::SetDataRoot(tmp.path());
        setenv("QV_WIN_RENDEZVOUS", tmp.file("rv").c_str(), 1);
        SetPresenter(std::make_unique<HeadlessPresenter>(800, 600));
        model = tmp.file("face.tjm");
    }
    void TearDown() override {
        SetPresenter(nullptr);
        unsetenv("QV_WIN_RENDEZVOUS");
        platform::io::SetDataRoot({});
    }
    void ClickAt(int x, int y) {
        input::MouseMove(x, y);
        input::Click(input::Button::Left, x, y);
        Pump();
    }
    platform::io::PrivateTempDir tmp;
    std::string model;
};

TEST_F(FitWindowTest, ThreeClicksMakeTheModelAndNameItInTheReplyFile) {
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    std::string error;
    ASSERT_TRUE(window.Create(20, 30, &error)) << error;
    Pump();
    EXPECT_EQ(FindWindow(qvfit::kWindowClass, nullptr), window.hwnd());
    ClickAt(20 + 99, 30 + 103);
    ClickAt(20 + 158, 30 + 106);
    EXPECT_FALSE(window.done());
    EXPECT_FALSE(std::filesystem::exists(model));
    ClickAt(20 + 127, 30 + 160);
    ASSERT_TRUE(window.done());
    ASSERT_TRUE(window.succeeded()) << window.error();
    tjm::TjmModel made;
    EXPECT_EQ(tjm::ReadTjmFile(model, made, &error), tjm::kStatusOk) << error;
    // the eyeballs are the photo's own, not the painted sample eyeball
    std::vector<uint8_t> painted;
    ASSERT_TRUE(platform::io::ReadFileBytes(Source("data/faces/eyeball.bmp"), painted));
    ASSERT_GT(painted.size(), 54u);
    EXPECT_NE(made.eyeball.pixels, std::vector<uint8_t>(painted.begin() + 54, painted.end()));
    EXPECT_EQ(platform::io::ProfileGetString(mainapp::editors::ReplyFilePath(), "LastSavedFileName", "TJM"), model);
    EXPECT_FALSE(window.replied());  // no main program runs
}

// The window has no title bar: what to click next is written in a band under the photo,
// and clicks on that band place nothing.
TEST_F(FitWindowTest, TheNextStepIsWrittenUnderThePhoto) {
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    std::string error;
    ASSERT_TRUE(window.Create(20, 30, &error)) << error;
    Pump();
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    // The band's rows: the pixels in the text's colour, one picture per step.
    auto band = [&] {
        std::vector<uint32_t> rows;
        std::unique_ptr<Surface> image = ComposeWindow(window.hwnd());
        EXPECT_NE(image, nullptr);
        if (!image) return rows;
        for (int y = client.bottom - 26; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) rows.push_back(image->at(x, y) & 0xFFFFFF);
        return rows;
    };
    auto lettering = [](const std::vector<uint32_t>& rows) {
        return std::count(rows.begin(), rows.end(), 0xEFE4BDu);
    };
    const std::vector<uint32_t> first = band();
    EXPECT_GT(lettering(first), 40) << "the first step is written";
    for (int i = 0; i < 3; ++i) ClickAt(20 + 60 + 40 * i, 30 + client.bottom - 10);
    EXPECT_FALSE(window.done()) << "clicks on the band placed landmarks";
    EXPECT_EQ(band(), first);
    ClickAt(20 + 99, 30 + 103);
    const std::vector<uint32_t> second = band();
    EXPECT_GT(lettering(second), 40) << "the second step is written";
    EXPECT_NE(second, first);
}

TEST_F(FitWindowTest, ARunningMainProgramHearsOfTheModel) {
    ReplyHost host;
    HWND comm = mainapp::editors::CreateCommunicationWindow(&host);
    ASSERT_TRUE(comm);
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    std::string error;
    ASSERT_TRUE(window.Create(0, 0, &error)) << error;
    window.Landmark(99, 103.5);
    window.Landmark(158, 106.5);
    window.Landmark(127, 160);
    ASSERT_TRUE(window.succeeded()) << window.error();
    EXPECT_TRUE(window.replied());
    EXPECT_EQ(host.heard, std::vector<std::string>{"0 " + tmp.path() + " face.tjm"});
    DestroyWindow(comm);
    platform::win::ipc::StopWindowServer();
}

TEST_F(FitWindowTest, BadInputsAreReportedAndWriteNothing) {
    std::string error;
    qvfit::FitWindow missing({tmp.file("none.png"), model});
    EXPECT_FALSE(missing.Create(0, 0, &error));
    EXPECT_FALSE(error.empty());
    // Both eye clicks on the same eye: no model, and a reason.
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    ASSERT_TRUE(window.Create(0, 0, &error)) << error;
    window.Landmark(99, 103);
    window.Landmark(99.5, 103);
    window.Landmark(127, 160);
    EXPECT_TRUE(window.done());
    EXPECT_FALSE(window.succeeded());
    EXPECT_FALSE(window.error().empty());
    EXPECT_FALSE(std::filesystem::exists(model));
    EXPECT_FALSE(std::filesystem::exists(mainapp::editors::ReplyFilePath()));
}

}  // namespace

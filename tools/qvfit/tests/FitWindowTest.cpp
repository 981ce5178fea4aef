// The fitting editor on the headless presenter: three clicks on the astronaut's eyes and
// mouth show the openings found around them, a dragged point moves the model's contour with
// it, Enter makes the model, and the reply file names it for the main program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "platform/win/Bmp.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/ImageFile.h"
#include "platform/win/Input.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "mainapp/editors/CommunicationWindow.h"
#include "platform/win/ipc/Rendezvous.h"
#include "render/face/MouthTables.h"
#include "tools/facerender/FaceRig.h"
#include "tools/qvfit/FitWindow.h"

using namespace platform::win;

namespace {

// Test data is found under QV_SOURCE_DIR when set, else three folders up from the working folder.
std::string Source(const std::string& name) {
    const char* s = std::getenv("QV_SOURCE_DIR");
    return std::string(s ? s : "../../..") + "/" + name;
}

// The headless presenter delivers the window's messages through the queue, so each simulated input
// is followed by a pump before its effect is checked.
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
    // Each refresh the editor sends is recorded as "code folder file", which the reply test
    // compares whole.
    void ReplyRefresh(int code, const char* folder, const char* file) override {
        heard.push_back(std::to_string(code) + " " + folder + " " + file);
    }
    std::vector<std::string> heard;
};

// Every test runs on a headless 800 x 600 presenter, with the data root and the rendezvous path
// both inside a private temp folder.
class FitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.Create("qvfit-", {}, nullptr));
        platform::io::SetDataRoot(tmp.path());
        // The rendezvous path points into the temp folder so the window server of one test cannot
        // meet that of another run.
        setenv("QV_WIN_RENDEZVOUS", tmp.file("rv").c_str(), 1);
        SetPresenter(std::make_unique<HeadlessPresenter>(800, 600));
        model = tmp.file("face.tjm");
    }
    void TearDown() override {
        SetPresenter(nullptr);
        unsetenv("QV_WIN_RENDEZVOUS");
        platform::io::SetDataRoot({});
    }
    // The mouse is moved to the point before the click so the window sees it hover there first, as
    // a real pointer would.
    void ClickAt(int x, int y) {
        input::MouseMove(x, y);
        input::Click(input::Button::Left, x, y);
        Pump();
    }
    platform::io::PrivateTempDir tmp;
    std::string model;
};

TEST_F(FitWindowTest, ThreeClicksShowTheOpeningsAndEnterMakesTheModel) {
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    std::string error;
    ASSERT_TRUE(window.Create(20, 30, &error)) << error;
    Pump();
    EXPECT_EQ(FindWindow(qvfit::kWindowClass, nullptr), window.hwnd());
    // The scale turns photo pixels into client pixels; the window's client origin is at (20, 30),
    // so photo point (99, 103) is clicked at (20 + 99k, 30 + 103k). The clicks are the left eye,
    // the right eye, then the mouth.
    const double k = window.scale();
    ClickAt(20 + int(99 * k), 30 + int(103 * k));
    ClickAt(20 + int(158 * k), 30 + int(106 * k));
    // Two clicks place only the eyes; the features are found only once the mouth is clicked.
    EXPECT_FALSE(window.features());
    ClickAt(20 + int(127 * k), 30 + int(160 * k));
    ASSERT_TRUE(window.features());
    EXPECT_TRUE(window.features()->eyes[0].found && window.features()->eyes[1].found && window.features()->mouth.found);
    EXPECT_FALSE(window.done());
    // Placing all three points writes nothing: the model is written only on Enter.
    EXPECT_FALSE(std::filesystem::exists(model));
    input::KeyPress(VK_RETURN);
    Pump();
    ASSERT_TRUE(window.done());
    ASSERT_TRUE(window.succeeded()) << window.error();
    tjm::TjmModel made;
    EXPECT_EQ(tjm::ReadTjmFile(model, made, &error), tjm::kStatusOk) << error;
    // the eyeballs are the photo's own, not the painted sample eyeball
    std::vector<uint8_t> painted;
    // The first 54 bytes of the BMP are its headers; only the pixel data after them is compared
    // with the model's eyeball.
    ASSERT_TRUE(platform::io::ReadFileBytes(Source("data/faces/eyeball.bmp"), painted));
    ASSERT_GT(painted.size(), 54u);
    EXPECT_NE(made.eyeball.pixels, std::vector<uint8_t>(painted.begin() + 54, painted.end()));
    EXPECT_EQ(platform::io::ProfileGetString(mainapp::editors::ReplyFilePath(), "LastSavedFileName", "TJM"), model);
    // The reply file is written but no main program's communication window exists, so nobody is
    // told.
    EXPECT_FALSE(window.replied());  // no main program runs
}

// A found point dragged with the mouse: the model's eye or mouth contour runs through where
// it was dropped.
TEST_F(FitWindowTest, ADraggedPointPlacesTheModelsContour) {
    // Each case picks one found point and a drag offset in photo pixels, scaled to screen pixels
    // before dragging.
    struct Case {
        const char* name;
        facerig::Point (*point)(const facerig::FaceFeatures&);
        int dx, dy;
    };
    const Case cases[] = {
        {"the left eye's outer corner", [](const facerig::FaceFeatures& f) { return f.eyes[0].corners[0]; }, -3, 2},
        {"the right eye's upper lid", [](const facerig::FaceFeatures& f) { return f.eyes[1].upper[1]; }, 0, -2},
        {"the mouth's right corner", [](const facerig::FaceFeatures& f) { return f.mouth.corners[1]; }, 4, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
        std::string error;
        ASSERT_TRUE(window.Create(20, 30, &error)) << error;
        Pump();
        const double k = window.scale();
        ClickAt(20 + int(99 * k), 30 + int(103 * k));
        ClickAt(20 + int(158 * k), 30 + int(106 * k));
        ClickAt(20 + int(127 * k), 30 + int(160 * k));
        ASSERT_TRUE(window.features());
        const facerig::Point from = c.point(*window.features());
        // The found point is rounded to the nearest screen pixel, so the drag starts on it even
        // when its photo coordinates are fractional.
        const int x = 20 + int(std::lround(from.x * k)), y = 30 + int(std::lround(from.y * k));
        const int dx = int(c.dx * k), dy = int(c.dy * k);
        input::MouseMove(x, y);
        input::ButtonDown(input::Button::Left, x, y);
        input::MouseMove(x + dx, y + dy);
        input::ButtonUp(input::Button::Left, x + dx, y + dy);
        Pump();
        const facerig::Point to = c.point(*window.features());
        // The dropped point is stored as the photo position under the cursor, (screen x - 20) / k,
        // exactly, not snapped back to the found point.
        EXPECT_NEAR(to.x, (x + dx - 20) / k, 1e-9);
        EXPECT_NEAR(to.y, (y + dy - 30) / k, 1e-9);
        input::KeyPress(VK_RETURN);
        Pump();
        ASSERT_TRUE(window.succeeded()) << window.error();
        tjm::TjmModel made;
        ASSERT_EQ(tjm::ReadTjmFile(model, made, &error), tjm::kStatusOk) << error;
        // The smallest distance from the dropped point to any segment of the model's eye and mouth
        // contours in the first mesh, measured in 256 x 256 pixels. t is the projection onto
        // segment p-q clamped to [0, 1]: a point beyond q measures to q itself; a zero-length
        // segment measures to p.
        double nearest = 1e9;
        for (const face::Contour& contour : face::kContours)
            for (int k = 0; k + 1 < contour.count; ++k) {
                const RKVertex &a = made.meshes[0][size_t(contour.vertices[k])], &b = made.meshes[0][size_t(contour.vertices[k + 1])];
                const facerig::Point p = facerig::PixelFromScene({a.x, a.y}, 256, 256), q = facerig::PixelFromScene({b.x, b.y}, 256, 256);
                const double dx = q.x - p.x, dy = q.y - p.y, l2 = dx * dx + dy * dy;
                const double t = l2 > 0 ? std::clamp(((to.x - p.x) * dx + (to.y - p.y) * dy) / l2, 0.0, 1.0) : 0;
                nearest = std::min(nearest, std::hypot(p.x + t * dx - to.x, p.y + t * dy - to.y));
            }
        // The contour must pass within a quarter pixel of where the point was dropped.
        EXPECT_LT(nearest, 0.25);
        // The model is removed so the next case's check reads only the model its own Enter wrote.
        std::filesystem::remove(model);
    }
}

// What to click next is written in a band under the photo, and clicks on that band place
// nothing.
TEST_F(FitWindowTest, TheNextStepIsWrittenUnderThePhoto) {
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    std::string error;
    ASSERT_TRUE(window.Create(20, 30, &error)) << error;
    Pump();
    RECT client{}, frame{};
    GetClientRect(window.hwnd(), &client);
    GetWindowRect(window.hwnd(), &frame);
    // (the window's picture holds its frame too)
    client.left += 20 - frame.left, client.right += 20 - frame.left;
    client.top += 30 - frame.top, client.bottom += 30 - frame.top;
    // The band's rows: the pixels in the text's colour, one picture per step.
    auto band = [&] {
        std::vector<uint32_t> rows;
        std::unique_ptr<Surface> image = ComposeWindow(window.hwnd());
        EXPECT_NE(image, nullptr);
        if (!image) return rows;
        // The band is the bottom 26 rows of the client area.
        for (int y = client.bottom - 26; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) rows.push_back(image->at(x, y) & 0xFFFFFF);
        return rows;
    };
    auto lettering = [](const std::vector<uint32_t>& rows) {
        // Lettering is measured as the count of pixels of exactly the text's colour, with alpha
        // masked off.
        return std::count(rows.begin(), rows.end(), 0xEFE4BDu);
    };
    const std::vector<uint32_t> first = band();
    EXPECT_GT(lettering(first), 40) << "the first step is written";
    // Three clicks 10 pixels above the client's bottom edge fall inside the band.
    for (int i = 0; i < 3; ++i) ClickAt(20 + 60 + 40 * i, 30 + client.bottom - client.top - 10);
    EXPECT_FALSE(window.done()) << "clicks on the band placed landmarks";
    // An unchanged band shows the clicks on it did not advance to the next step.
    EXPECT_EQ(band(), first);
    // A click on the photo above the band places the first eye, so the band then shows a different
    // step.
    ClickAt(20 + 99, 30 + 103);
    const std::vector<uint32_t> second = band();
    EXPECT_GT(lettering(second), 40) << "the second step is written";
    EXPECT_NE(second, first);
}

// A window like every other: a title bar (with its close button) above the photo, which
// stays where it was asked for.
TEST_F(FitWindowTest, TheWindowHasATitleBarAboveThePhoto) {
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    std::string error;
    ASSERT_TRUE(window.Create(20, 30, &error)) << error;
    Pump();
    // Both bits must be set: a caption and the system menu that carries the close button.
    EXPECT_EQ(GetWindowLongPtr(window.hwnd(), GWL_STYLE) & (WS_CAPTION | WS_SYSMENU), LONG_PTR(WS_CAPTION | WS_SYSMENU));
    RECT frame{}, client{};
    GetWindowRect(window.hwnd(), &frame);
    GetClientRect(window.hwnd(), &client);
    POINT corner{0, 0};
    // The client's top-left lands exactly at the requested (20, 30): the frame and title bar are
    // added outside it, so the photo does not move.
    ClientToScreen(window.hwnd(), &corner);
    EXPECT_EQ(corner.x, 20);
    EXPECT_EQ(corner.y, 30);
    EXPECT_LT(frame.top, 30 - 10) << "no title bar above the photo";
    // The 256-pixel photo is shown at twice its size, and the band of 26 rows is added beneath it.
    EXPECT_EQ(client.right, 512);  // the photo twice its size
    EXPECT_EQ(client.bottom, 512 + 26);
}

// Esc and the close button leave without a model: at once while nothing is placed, else
// after a question that No answers by staying.
TEST_F(FitWindowTest, EscLeavesAskingFirstOncePointsArePlaced) {
    // Each case sets how many points are placed, whether Esc or WM_CLOSE is used, and the answers
    // given to the questions in order.
    struct Case {
        const char* name;
        int clicks;
        bool closeButton;
        std::vector<int> answers;  // to the questions, in turn
    };
    const Case cases[] = {
        {"Esc, nothing placed", 0, false, {}},
        {"Esc, one eye placed, Yes", 1, false, {IDYES}},
        {"the close button, all three placed, No then Yes", 3, true, {IDNO, IDYES}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        size_t answered = 0;
        // The responder records each question's text and gives the case's answers in turn, then No
        // for any further question.
        SetMessageBoxResponder([&](const MessageBoxRecord& r) {
            asked.push_back(r.text);
            return answered < c.answers.size() ? c.answers[answered++] : IDNO;
        });
        qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
        std::string error;
        ASSERT_TRUE(window.Create(20, 30, &error)) << error;
        Pump();
        const double k = window.scale();
        const int points[3][2] = {{99, 103}, {158, 106}, {127, 160}};
        for (int i = 0; i < c.clicks; ++i) ClickAt(20 + int(points[i][0] * k), 30 + int(points[i][1] * k));
        const HWND hwnd = window.hwnd();
        // One Esc or close is sent per answer, and at least one when no question is expected. For
        // "No then Yes" the first close is answered No and the window must survive it; the second,
        // answered Yes, closes it.
        for (size_t i = 0; i < std::max<size_t>(1, c.answers.size()); ++i) {
            if (c.closeButton) {
                SendMessage(hwnd, WM_CLOSE, 0, 0);
            } else {
                input::KeyPress(VK_ESCAPE);
            }
            Pump();
            if (i + 1 < c.answers.size()) {
                EXPECT_TRUE(IsWindow(hwnd)) << "No left the editor";
            }
        }
        SetMessageBoxResponder(nullptr);
        // No question is asked when nothing is placed; otherwise exactly one per leave attempt.
        EXPECT_EQ(asked.size(), c.answers.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], "Leave without making the model? The points placed are lost.");
        }
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_TRUE(window.cancelled());
        EXPECT_FALSE(window.succeeded());
        EXPECT_FALSE(std::filesystem::exists(model));
    }
}

// On a large photo the face is small on the screen: the third click zooms to it, so that
// the points found around the eyes and lips lie apart, and a point dragged there lands
// where it is dropped.
TEST_F(FitWindowTest, ASmallFaceIsZoomedToAfterTheThirdClick) {
    // The astronaut photo is pasted at (1400, 900) into a 3000 x 2000 grey picture, so the face is
    // small in the whole.
    std::unique_ptr<Surface> face = ReadImageFile(Source("data/faces/astronaut.png"));
    ASSERT_NE(face, nullptr);
    Surface large(3000, 2000, 0xFF6B7A80u);
    const int left = 1400, top = 900;
    for (int y = 0; y < face->height(); ++y)
        for (int x = 0; x < face->width(); ++x) large.at(left + x, top + y) = face->at(x, y);
    const std::string photo = tmp.file("large.bmp");
    ASSERT_TRUE(WriteBmpFile(photo, large));
    qvfit::FitWindow window({photo, model});
    std::string error;
    ASSERT_TRUE(window.Create(20, 30, &error)) << error;
    Pump();
    const double k = window.scale();
    // The 3000-pixel width is fitted to the 800-pixel presenter, so k is about 0.267.
    EXPECT_NEAR(k, 800.0 / 3000, 1e-9);
    const int points[3][2] = {{99, 103}, {158, 106}, {127, 160}};
    // The same face points as in the other tests, shifted by where the face was pasted.
    for (const auto& p : points) ClickAt(20 + int((left + p[0]) * k), 30 + int((top + p[1]) * k));
    ASSERT_TRUE(window.features());
    // After the third click the view has changed: z is the new scale and o the photo point at the
    // client's top-left corner.
    const double z = window.scale();
    const facerig::Point o = window.origin();
    const auto screen = [&](facerig::Point p) { return facerig::Point{20 + (p.x - o.x) * z, 30 + (p.y - o.y) * z}; };
    const facerig::FaceFeatures& f = *window.features();
    const facerig::Point eye0 = screen(f.eyes[0].corners[0]), eye1 = screen(f.eyes[1].corners[1]);
    // At the first scale the two eye clicks, 59 photo pixels apart, are only about 16 screen
    // pixels apart; after the zoom the outer eye corners must be more than 150 apart.
    EXPECT_GT(std::hypot(eye1.x - eye0.x, eye1.y - eye0.y), 150) << "the eyes are not apart on the screen (zoom " << z << ")";
    // every point in view
    for (const facerig::Point& p : {f.eyes[0].corners[0], f.eyes[1].corners[1], f.mouth.lower[f.mouth.lower.size() / 2]}) {
        const facerig::Point s = screen(p);
        EXPECT_GE(s.x, 20);
        EXPECT_LT(s.x, 20 + 800);
        EXPECT_GE(s.y, 30);
        // The bottom bound is the photo's height at the first scale: 30 + 2000 x 0.267 = 563.
        EXPECT_LT(s.y, 30 + int(2000 * k));
    }
    // The right eye's outer corner dragged six screen pixels right.
    const facerig::Point from = screen(f.eyes[1].corners[1]);
    const int x = int(std::lround(from.x)), y = int(std::lround(from.y));
    input::MouseMove(x, y);
    input::ButtonDown(input::Button::Left, x, y);
    input::MouseMove(x + 6, y);
    input::ButtonUp(input::Button::Left, x + 6, y);
    Pump();
    const facerig::Point to = window.features()->eyes[1].corners[1];
    // The dropped corner is the photo point under the cursor, mapped back through the zoomed
    // origin and scale.
    EXPECT_NEAR(to.x, o.x + (x + 6 - 20) / z, 1e-9);
    EXPECT_NEAR(to.y, o.y + (y - 30) / z, 1e-9);
}

// Landmark takes photo coordinates directly and Save stands in for Enter, so no input is simulated
// here.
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
    window.Save();
    ASSERT_TRUE(window.succeeded()) << window.error();
    EXPECT_TRUE(window.replied());
    // The main program's page hears refresh code 0 with the model's folder and file name.
    EXPECT_EQ(host.heard, std::vector<std::string>{"0 " + tmp.path() + " face.tjm"});
    DestroyWindow(comm);
    // The communication window is destroyed and the window server stopped, so later tests start
    // without either.
    platform::win::ipc::StopWindowServer();
}

// A photo that does not exist makes Create fail with a reason.
TEST_F(FitWindowTest, BadInputsAreReportedAndWriteNothing) {
    std::string error;
    qvfit::FitWindow missing({tmp.file("none.png"), model});
    EXPECT_FALSE(missing.Create(0, 0, &error));
    EXPECT_FALSE(error.empty());
    // Both eye clicks on the same eye: no model, and a reason.
    qvfit::FitWindow window({Source("data/faces/astronaut.png"), model});
    ASSERT_TRUE(window.Create(0, 0, &error)) << error;
    // The second eye click is half a pixel from the first: the third point still finishes
    // placement (done is true), but the two clicks on the same eye make it fail, and neither the
    // model nor the reply file is written.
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

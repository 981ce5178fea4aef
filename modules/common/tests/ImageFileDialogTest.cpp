// The image-preview file dialog: the picture chosen in the list shows in the box with its
// size and dimensions, a file chosen twice decodes once, a file that is no picture shows
// the empty box, and without the resource library the dialog runs without a preview.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "modules/common/CImageFileDialog.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

using namespace modules;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// QV_SOURCE_DIR overrides the source root. Without it, paths are taken three directories above the
// working directory.
std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/" + relative;
}

// Responder installs the function the dialog calls with its window while it runs modally, and
// removes it when it goes out of scope, so a later dialog is not driven by a lambda whose captures
// are gone.
struct Responder {
    explicit Responder(win::DialogResponder r) { win::SetDialogResponder(std::move(r)); }
    ~Responder() { win::SetDialogResponder(nullptr); }
};

// WriteJpeg writes a uniform grey JPEG. An ASSERT failure here only leaves this helper, so the
// test still runs on.
void WriteJpeg(const fs::path& path, int w, int h) {
    std::vector<uint8_t> pixels(size_t(w) * h * 3, 0x80);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(platform::image::EncodePicture(pixels.data(), w, h, "BGR", platform::image::PictureFormat::Jpeg, jpeg,
                                               nullptr, 90));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
}

// Serves the dialog's messages until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // PumpUntil handles every queued message and then sleeps 5 ms. On timeout it returns false
    // without a final check, and a done() that always answers false turns it into a fixed-length
    // pump.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        win::MSG m;
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
            win::TranslateMessage(&m);
            win::DispatchMessage(&m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Pick(win::HWND dlg, const std::string& name) {
    // A start index of -1 searches the whole list. A name that is not in the list gives -1, which
    // the ASSERT_GE catches.
    const int row = int(win::SendDlgItemMessage(dlg, win::lst1, win::LB_FINDSTRINGEXACT, win::WPARAM(-1),
                                                reinterpret_cast<win::LPARAM>(name.c_str())));
    ASSERT_GE(row, 0) << name;
    win::SendDlgItemMessage(dlg, win::lst1, win::LB_SETCURSEL, win::WPARAM(row), 0);
    // Setting the selection by message does not notify the dialog, so the selection-change command
    // is sent by hand, as a user's click would send it.
    win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(win::lst1, win::LBN_SELCHANGE), 0);
}

class ImageFileDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.Create("qv-imagedialog-"));
        platform::io::SetDataRoot(root_.path());
        pictures_ = fs::path(root_.path()) / "pictures";
        fs::create_directories(pictures_);
        // wide.jpg is wider than high, thin.jpg is one pixel wide, and notes.jpg has a picture's
        // name but holds only text.
        WriteJpeg(pictures_ / "wide.jpg", 400, 300);
        WriteJpeg(pictures_ / "thin.jpg", 1, 400);
        std::ofstream(pictures_ / "notes.jpg") << "not a picture";
    }
    void TearDown() override { platform::io::SetDataRoot(""); }
    void InstallResources() {
        // The preview exists only when resources.txt is present under the install folder's
        // editor/fitres. The second test leaves it out on purpose.
        const fs::path folder = fs::path(platform::io::InstallFolder()) / "editor/fitres";
        fs::create_directories(folder);
        fs::copy_file(Source("data/FitRes/resources.txt"), folder / "resources.txt");
    }
    platform::io::PrivateTempDir root_;
    fs::path pictures_;
};

TEST_F(ImageFileDialogTest, TheChosenPictureShowsInTheBox) {
    InstallResources();
    CImageFileDialog dialog("Image File(*.jpg; *.bmp)|*.jpg; *.bmp||", nullptr, pictures_.string());
    bool ran = false;
    Responder r([&](win::HWND dlg) {
        ran = true;
        ASSERT_NE(dialog.previewWindow(), nullptr);
        const win::RECT box = dialog.PreviewRect();
        // The box is square, so its height serves as the side for every fit below.
        const int side = box.bottom - box.top;
        EXPECT_EQ(box.right - box.left, side);
        EXPECT_EQ(dialog.SizeText(), "No preview");
        EXPECT_FALSE(win::IsWindowVisible(win::GetDlgItem(dialog.panel(), CImageFileDialog::kBoxItem)));

        Pick(dlg, "wide.jpg");
        ASSERT_TRUE(PumpUntil([&] { return dialog.HasPicture(); }));
        // The size is rounded up to whole kilobytes: for example, 1025 bytes shows as 2 KB.
        const int kb = int((fs::file_size(pictures_ / "wide.jpg") + 1023) / 1024);
        EXPECT_EQ(dialog.SizeText(), "File size: " + std::to_string(kb) + " KB");
        EXPECT_EQ(dialog.DimensionsText(), "Dimensions: 400 x 300");
        win::RECT shown = dialog.PreviewRect();
        EXPECT_EQ(shown.right - shown.left, side);  // wider than high: the box's width
        // The height is 300 * side / 400 in integer arithmetic, so it rounds down.
        EXPECT_EQ(shown.bottom - shown.top, 300 * side / 400);
        // The fitted picture is centred horizontally in the box.
        EXPECT_EQ((shown.left + shown.right) / 2, (box.left + box.right) / 2);

        // The same file again decodes nothing.
        Pick(dlg, "wide.jpg");
        // A fixed 400 ms pump gives a repeated decode time to happen; none should.
        PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        EXPECT_EQ(dialog.decodedCount(), 1);

        Pick(dlg, "thin.jpg");
        ASSERT_TRUE(PumpUntil([&] { return dialog.DimensionsText() == "Dimensions: 1 x 400"; }));
        shown = dialog.PreviewRect();
        EXPECT_EQ(shown.right - shown.left, 1);
        EXPECT_EQ(shown.bottom - shown.top, side);

        Pick(dlg, "notes.jpg");
        // The failed decode of notes.jpg still counts, which makes three decodes: wide, thin and
        // notes.
        ASSERT_TRUE(PumpUntil([&] { return dialog.decodedCount() == 3 && !dialog.HasPicture(); }));
        EXPECT_EQ(dialog.SizeText(), "No preview");
        EXPECT_EQ(dialog.DimensionsText(), "No preview");
        // With no picture, the preview rectangle goes back to the full width of the box.
        EXPECT_EQ(dialog.PreviewRect().right - dialog.PreviewRect().left, side);

        // wide.jpg is chosen again before OK, so it is the path the dialog returns.
        Pick(dlg, "wide.jpg");
        win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(win::IDOK, 0), 0);
    });
    EXPECT_EQ(dialog.DoModal(), win::IDOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialog.GetPathName(), (pictures_ / "wide.jpg").string());
    EXPECT_EQ(dialog.previewWindow(), nullptr);  // the decoder was joined and the preview let go
}

TEST_F(ImageFileDialogTest, WithoutTheResourceLibraryThereIsNoPreview) {
    CImageFileDialog dialog("Image File(*.jpg; *.bmp)|*.jpg; *.bmp||", nullptr, pictures_.string());
    Responder r([&](win::HWND dlg) {
        EXPECT_EQ(dialog.previewWindow(), nullptr);
        Pick(dlg, "wide.jpg");
        PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        // Without the resource library, choosing a file starts no decode.
        EXPECT_EQ(dialog.decodedCount(), 0);
        win::SendMessage(dlg, win::WM_COMMAND, win::MAKEWPARAM(win::IDCANCEL, 0), 0);
    });
    EXPECT_EQ(dialog.DoModal(), win::IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
}

}  // namespace

// The answers of qvdispatch against the real dialogs: the layer's save dialog and the
// encoder option dialog of the ExprRes bundle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "exportcontrol/control/QvPackCtrl.h"
#include "exportcontrol/savedialog/SaveDialog.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Cursor.h"
#include "platform/win/Presenter.h"
#include "platform/win/Resources.h"
#include "tools/qvdispatch/DialogAnswers.h"

namespace {

namespace win = platform::win;
using namespace qvdispatch;

// Dialogs run under the headless presenter, and each test gets its own temporary folder. TearDown
// clears both responders so globals left by one test do not answer the next test's dialogs.
class AnsweredDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        win::SetPresenter(win::MakePresenter("headless"));
        ASSERT_TRUE(dir_.Create("qvdispatch-dialogs-"));
    }
    void TearDown() override {
        win::SetDialogResponder(nullptr);
        win::SetMessageBoxResponder(nullptr);
    }
    // The save dialog as the export control shows it; the chosen path, or "" on cancel.
    std::string Save(int* filterIndex) {
        // The filter pairs are counted from 1, so the *.avi pair is index 3, which is what the
        // first test expects after choosing "talk.avi".
        static const char kFilter[] = "WAV sound (*.wav)\0*.wav\0Bitmap sequence (*.bmp)\0*.bmp\0"
                                      "AVI movie (*.avi)\0*.avi\0";
        char file[1024] = {};
        win::OPENFILENAME ofn;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = dir_.path().c_str();
        // OFN_PATHMUSTEXIST makes the dialog refuse a name in a missing folder, which the second
        // case of the next test uses.
        ofn.Flags = win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY | win::OFN_PATHMUSTEXIST | win::OFN_EXPLORER;
        if (!win::GetSaveFileName(&ofn)) return "";
        *filterIndex = int(ofn.nFilterIndex);
        return file;
    }
    platform::io::PrivateTempDir dir_;
};

// Covers three outcomes: an accepted path with its type chosen from the extension, a refused path
// ended by the queued Cancel, and no answer at all, which cancels.
TEST_F(AnsweredDialogs, SaveDialogTakesThePathAndItsType) {
    std::string error;
    SaveAnswer save;
    ASSERT_TRUE(ParseSaveAnswer(dir_.file("talk.avi") + ":320,240,25", &save, &error));
    InstallAnswers(save, {}, BoxAnswer::Default);
    int filter = 0;
    EXPECT_EQ(Save(&filter), dir_.file("talk.avi"));
    EXPECT_EQ(filter, 3);
    // A folder that does not exist: the dialog refuses, and is cancelled rather than left waiting.
    ASSERT_TRUE(ParseSaveAnswer(dir_.file("gone/talk.wav"), &save, &error));
    InstallAnswers(save, {}, BoxAnswer::Default);
    EXPECT_EQ(Save(&filter), "");
    // Without an answer the dialog is cancelled.
    InstallAnswers({}, {}, BoxAnswer::Default);
    EXPECT_EQ(Save(&filter), "");
}

// The data root points at a temporary tree holding the resource texts copied from QV_SOURCE_DIR,
// and it is reset to "" at the end.
TEST_F(AnsweredDialogs, SaveDialogPanelTakesFrameSizeAndRate) {
    // The export control's own save dialog with its frame panel and the shipped texts.
    std::filesystem::create_directories(dir_.file("root/share/talkinghead/exprres"));
    std::filesystem::copy_file(std::string(std::getenv("QV_SOURCE_DIR")) + "/data/ExprRes/resources.txt",
                               dir_.file("root/share/talkinghead/exprres/resources.txt"));
    platform::io::SetDataRoot(dir_.file("root"));
    struct Case {
        std::string answer;
        short type;
        int width, height, fps;
        std::string output;
    };
    // The third case gives no sizes, so the panel keeps 128, 128 and 15. The fourth case expects
    // the panel to turn 5,1200,75 into 16,999,60, so the panel's own limits apply to the typed
    // numbers.
    const Case cases[] = {
        {dir_.file("talk.avi") + ":320,240,25", 4, 320, 240, 25, dir_.file("talk.avi")},
        {dir_.file("shot.bmp") + ":100,50,10", 4, 100, 50, 10, dir_.file("shot.bmp")},
        {dir_.file("voice.wav"), 4, 128, 128, 15, dir_.file("voice.wav")},
        {dir_.file("tiny.avi") + ":5,1200,75", 4, 16, 999, 60, dir_.file("tiny.avi")},
    };
    // One control serves every case and is released after the loop.
    auto* control = new exportcontrol::CQvPackCtrl;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string error;
        SaveAnswer save;
        ASSERT_TRUE(ParseSaveAnswer(c.answer, &save, &error));
        InstallAnswers(save, {}, BoxAnswer::Default);
        exportcontrol::MediaOutput out;
        ASSERT_TRUE(exportcontrol::ShowSaveDialog(*control, c.type, out));
        EXPECT_EQ(out.outputPath, c.output);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(out.fps, c.fps);
    }
    control->Release();
    platform::io::SetDataRoot("");
}

// The starting values cannot come from the dialog, so a dialog that never reaches OK leaves them
// visibly unchanged.
struct OptionState {
    int selection = -1;
    unsigned makePage = 9, openPage = 9;
};

// Dialog procedure for the bundle's option template. On WM_INITDIALOG it fills the list, selects
// entry 0 and checks both boxes. On OK it records the final state through the pointer kept as a
// window property.
win::LRESULT OptionProc(win::HWND dlg, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        win::SetProp(dlg, "state", reinterpret_cast<win::HANDLE>(l));
        for (const char* choice : {"56K modem", "ISDN", "Corporate network", "256K", "384K"})
            win::SendDlgItemMessage(dlg, 1080, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(choice));
        win::SendDlgItemMessage(dlg, 1080, win::CB_SETCURSEL, 0, 0);
        win::CheckDlgButton(dlg, 1081, win::BST_CHECKED);
        win::CheckDlgButton(dlg, 1082, win::BST_CHECKED);
        return 1;
    }
    if (msg == win::WM_COMMAND) {
        // The low word of wParam carries the command's control id.
        int id = int(w & 0xFFFF);
        if (id == win::IDOK) {
            auto* s = static_cast<OptionState*>(win::GetProp(dlg, "state"));
            s->selection = int(win::SendDlgItemMessage(dlg, 1080, win::CB_GETCURSEL, 0, 0));
            s->makePage = win::IsDlgButtonChecked(dlg, 1081);
            s->openPage = win::IsDlgButtonChecked(dlg, 1082);
            win::EndDialog(dlg, win::IDOK);
        }
        return 1;
    }
    return 0;
}

TEST_F(AnsweredDialogs, OptionDialogTakesTheChoiceAndFlags) {
    std::string error;
    win::HINSTANCE bundle =
        win::LoadResourceLibrary(std::string(std::getenv("QV_SOURCE_DIR")) + "/data/ExprRes", &error);
    ASSERT_NE(bundle, nullptr) << error;
    struct Case {
        const char* answer;
        int selection;
        unsigned makePage, openPage;
    };
    // The case "1" leaves both flags at -1, so the boxes keep the checks set at init and read 1
    // and 1.
    const Case cases[] = {{"2:0,1", 2, 0, 1}, {"4:1,0", 4, 1, 0}, {"1", 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        OptionAnswer option;
        ASSERT_TRUE(ParseOptionAnswer(c.answer, &option, &error));
        InstallAnswers({}, option, BoxAnswer::Default);
        OptionState state;
        EXPECT_EQ(win::DialogBoxParam(bundle, win::MAKEINTRESOURCE(136), nullptr, &OptionProc,
                                      reinterpret_cast<win::LPARAM>(&state)),
                  win::IDOK);
        EXPECT_EQ(state.selection, c.selection);
        EXPECT_EQ(state.makePage, c.makePage);
        EXPECT_EQ(state.openPage, c.openPage);
    }
    win::FreeResourceLibrary(bundle);
}

// A Retry answer gets IDRETRY from an MB_RETRYCANCEL box. An MB_OK box has no Retry button, so it
// falls back to its default, OK.
TEST_F(AnsweredDialogs, BoxesGetTheAskedButton) {
    InstallAnswers({}, {}, BoxAnswer::Retry);
    EXPECT_EQ(win::MessageBox(nullptr, "Need room", "Talking Head Export", win::MB_RETRYCANCEL), win::IDRETRY);
    EXPECT_EQ(win::MessageBox(nullptr, "Done", "QvPack", win::MB_OK), win::IDOK);
}

}  // namespace

// The media save dialog driven as a user would, headless: the panel below the file
// dialog, the type list, the corrections, the refused letters and the sequence question.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "exportcontrol/savedialog/MediaType.h"
#include "exportcontrol/savedialog/PanelFont.h"
#include "exportcontrol/savedialog/SaveDialog.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/savedialog/tests/FakeSaveDialogHost.h"
#include "platform/win/Clock.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

using namespace exportcontrol;
using namespace platform::win;
namespace fs = std::filesystem;

namespace {

struct Responder {
    // Installs the responder for the scope and clears it on destruction, so one test's callback
    // cannot answer another test's dialogs.
    explicit Responder(DialogResponder r) { SetDialogResponder(std::move(r)); }
    ~Responder() { SetDialogResponder(nullptr); }
};

void Click(HWND dlg, int id) {
    // Sends the notification a real click would send, with the control's handle as the sender.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

void PickType(HWND dlg, int index) {
    // CB_SETCURSEL does not notify the dialog, so the selection change is sent by hand. The index
    // is 0-based, one less than the filter position.
    SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(index), 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
}

// The panel: the file dialog's child that holds the width box.
HWND PanelOf(HWND dlg) {
    // Searches only the direct children of the file dialog.
    for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, kIdWidthEdit)) return child;
    return nullptr;
}

std::string Text(HWND panel, int id) { return GetWindowTextString(GetDlgItem(panel, id)); }

void Type(HWND panel, int id, const std::string& text) {
    // Sends EN_KILLFOCUS directly, so the correction runs without moving the focus.
    SetDlgItemText(panel, id, text.c_str());
    SendMessage(panel, WM_COMMAND, MAKEWPARAM(unsigned(id), EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
}

LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class SaveDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts a virtual clock at 1000, so the dialogs run against test time.
        UseVirtualClock(1000);
        WNDCLASS wc;
        // The class is registered only if it does not exist yet, because SetUp runs before every
        // test.
        if (!GetClassInfo(nullptr, "QvSaveOwner", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = "QvSaveOwner";
            RegisterClass(wc);
        }
        // The owner window becomes the host's window, so the dialogs have a parent.
        host.window = CreateWindow("QvSaveOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr);
        dir = fs::path(::testing::TempDir()) / ("save-dialog-" + std::to_string(getpid()));
        fs::remove_all(dir);
        // The install folder has no "Profile" or "HelixBin", so WMV and RealMedia are offered only
        // where a test creates those folders.
        fs::create_directories(dir / "install");
        host.installFolder = (dir / "install").string();
        // The temporary folder is the export folder, so a bare file name is saved inside it.
        host.exportFolder = dir.string();
    }
    void TearDown() override {
        DestroyWindow(host.window);
        fs::remove_all(dir);
    }
    test::FakeSaveDialogHost host;
    fs::path dir;
    MediaOutput out;
};

// The responder runs while the save dialog is open. It checks the initial state, types into the
// panel and clicks OK.
TEST_F(SaveDialogs, TypedNameTakesTheTypesExtensionAndTheFolderBecomesTheDefault) {
    bool seen = false;
    Responder r([&](HWND dlg) {
        seen = true;
        EXPECT_EQ(GetWindowTextString(dlg), "Save the media file");
        // Index 2 of {WAV, BMP, AVI} is AVI.
        EXPECT_EQ(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0), 2) << "AVI preselected";
        HWND panel = PanelOf(dlg);
        ASSERT_TRUE(panel);
        EXPECT_EQ(Text(panel, kIdWidthLabel), "Width:");
        EXPECT_EQ(Text(panel, kIdKeepSquare), "Keep square");
        EXPECT_EQ(Text(panel, kIdWidthEdit) + Text(panel, kIdHeightEdit) + Text(panel, kIdRateEdit), "12812815");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, kIdWidthEdit)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, kIdWidthCopy)));
        RECT p, cancel;
        GetWindowRect(panel, &p);
        GetWindowRect(GetDlgItem(dlg, IDCANCEL), &cancel);
        EXPECT_GE(p.top, cancel.bottom) << "the panel lies below the dialog's controls";
        // Leaving a box by moving the focus corrects it.
        SetDlgItemText(panel, kIdHeightEdit, "3");
        SetFocus(GetDlgItem(panel, kIdHeightEdit));
        // Moving the focus away from the height box corrects its "3" to 16.
        SetFocus(GetDlgItem(panel, kIdWidthEdit));
        EXPECT_EQ(Text(panel, kIdHeightEdit), "16");
        Type(panel, kIdWidthEdit, "5");
        EXPECT_EQ(Text(panel, kIdWidthEdit), "16");
        Type(panel, kIdHeightEdit, "240");
        // The rate is set without leaving the box, so it is corrected only at OK: 0 becomes 60.
        SetDlgItemText(panel, kIdRateEdit, "0");
        SetDlgItemText(dlg, edt1, "movie.xyz");
        Click(dlg, IDOK);
    });
    ASSERT_TRUE(ShowSaveDialog(host, kMediaAvi, out));
    EXPECT_TRUE(seen);
    EXPECT_EQ(out.mediaType, kMediaAvi);
    EXPECT_EQ(out.outputPath, (dir / "movie.avi").string());
    // Saving stores the chosen folder as the new default path.
    EXPECT_EQ(host.DefaultPath(), dir.string());
    EXPECT_EQ(out.width, 16);
    EXPECT_EQ(out.height, 240);
    EXPECT_EQ(out.fps, 60);
    EXPECT_EQ(out.defaultExtension, "*.avi");
}

TEST_F(SaveDialogs, LettersAreRefusedWithAMessageAndKeepSquareFollowsTyping) {
    Responder r([&](HWND dlg) {
        HWND panel = PanelOf(dlg);
        ASSERT_TRUE(panel);
        HWND width = GetDlgItem(panel, kIdWidthEdit);
        SetFocus(width);
        // 'x' is refused, so the width keeps 128, and a message box is recorded.
        SendMessage(width, WM_CHAR, 'x', 0);
        EXPECT_EQ(Text(panel, kIdWidthEdit), "128");
        // The letter in the rate box is refused too, which makes the second recorded box.
        SendMessage(GetDlgItem(panel, kIdRateEdit), WM_CHAR, 'Q', 0);
        Click(panel, kIdKeepSquare);
        EXPECT_EQ(IsDlgButtonChecked(panel, kIdKeepSquare), UINT(BST_CHECKED));
        // "2" is set and "0" is typed. The copy to the height happens at WM_KEYUP.
        SetDlgItemText(panel, kIdWidthEdit, "2");
        SendMessage(width, WM_CHAR, '0', 0);
        SendMessage(width, WM_KEYUP, '0', 0);
        EXPECT_EQ(Text(panel, kIdHeightEdit), Text(panel, kIdWidthEdit));
        Click(panel, kIdDefaults);
        EXPECT_EQ(Text(panel, kIdWidthEdit) + Text(panel, kIdHeightEdit), "128128");
        // Three characters at most in a size box, two in the rate box.
        SetDlgItemText(panel, kIdWidthEdit, "");
        // The fourth character is refused, so "1200" stops at "120".
        for (char c : std::string("1200")) SendMessage(width, WM_CHAR, WPARAM(c), 0);
        EXPECT_EQ(Text(panel, kIdWidthEdit), "120");
        SetDlgItemText(panel, kIdRateEdit, "");
        for (char c : std::string("600")) SendMessage(GetDlgItem(panel, kIdRateEdit), WM_CHAR, WPARAM(c), 0);
        EXPECT_EQ(Text(panel, kIdRateEdit), "60");
        Click(dlg, IDCANCEL);
    });
    EXPECT_FALSE(ShowSaveDialog(host, kMediaBmp, out));
    const auto boxes = host.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The caption is the bundle's control name, and the text is its digits-only message.
    EXPECT_EQ(boxes[0], "QvPack test: Only numbers, please.");
}

TEST_F(SaveDialogs, WavAndWmvShowReadOnlyCopiesAndWmvKeepsItsMinimums) {
    // Creating "Profile" makes WMV offered, so WMV is preselected at index 3.
    fs::create_directories(dir / "install" / "Profile");
    Responder r([&](HWND dlg) {
        HWND panel = PanelOf(dlg);
        ASSERT_TRUE(panel);
        EXPECT_EQ(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0), 3) << "WMV offered with a Profile folder";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, kIdWidthEdit)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, kIdWidthCopy)));
        // The copies are shown but disabled, and so are the labels, so the values cannot be
        // edited.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, kIdWidthCopy)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, kIdWidthLabel)));
        // The copies show what is written: WMV's least size and rate.
        EXPECT_EQ(Text(panel, kIdWidthCopy) + "x" + Text(panel, kIdHeightCopy) + " " + Text(panel, kIdRateCopy), "256x256 15");
        PickType(dlg, 2);  // AVI: the boxes again
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(panel, kIdWidthEdit)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, kIdWidthLabel)));
        SetDlgItemText(dlg, edt1, "clip.avi");
        // Picking another type removes the extension typed for the previous one.
        PickType(dlg, 3);  // WMV: the typed extension goes
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, edt1)), "clip");
        Click(dlg, IDOK);
    });
    ASSERT_TRUE(ShowSaveDialog(host, kMediaWmv, out));
    EXPECT_EQ(out.mediaType, kMediaWmv);
    EXPECT_EQ(out.outputPath, (dir / "clip.wmv").string());
    EXPECT_EQ(out.width, 256);
    EXPECT_EQ(out.height, 256);
    EXPECT_EQ(out.fps, 15);
}

TEST_F(SaveDialogs, WmvWithoutItsFolderBecomesAvi) {
    Responder r([&](HWND dlg) {
        // Without "Profile", only WAV, BMP and AVI are listed, so WMV falls back to AVI.
        EXPECT_EQ(SendDlgItemMessage(dlg, cmb1, CB_GETCOUNT, 0, 0), 3);
        SetDlgItemText(dlg, edt1, "clip");
        Click(dlg, IDOK);
    });
    ASSERT_TRUE(ShowSaveDialog(host, kMediaWmv, out));
    EXPECT_EQ(out.mediaType, kMediaAvi);
    EXPECT_EQ(out.outputPath, (dir / "clip.avi").string());
}

TEST_F(SaveDialogs, AnExistingSequenceIsAskedAboutAndCancelKeepsTheDialogOpen) {
    // Three read-only numbered frames, plus a near miss that must not be listed.
    for (int i = 0; i < 3; ++i) {
        const fs::path f = dir / ("shot000" + std::to_string(i) + ".bmp");
        std::ofstream(f) << "old";
        fs::permissions(f, fs::perms::owner_read);
    }
    std::ofstream(dir / "shot_a.bmp") << "other";
    int questions = 0, fileDialogs = 0;
    std::vector<std::string> listed;
    Responder r([&](HWND dlg) {
        // The responder also answers the nested sequence question. It is told apart from the file
        // dialog by its title.
        if (GetWindowTextString(dlg) == "Picture sequence") {
            ++questions;
            EXPECT_EQ(Text(dlg, kIdSequenceFolder), dir.string());
            EXPECT_EQ(Text(dlg, kIdSequenceCount), "3 files will be replaced.");
            HWND list = GetDlgItem(dlg, kIdSequenceList);
            // Cleared on each question, so the list keeps only the last question's rows.
            listed.clear();
            for (int i = 0; i < int(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
                char row[64] = {};
                SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(row));
                listed.push_back(row);
            }
            // The first question is cancelled and the second confirmed.
            Click(dlg, questions == 1 ? IDCANCEL : IDOK);
            return;
        }
        ++fileDialogs;
        SetDlgItemText(dlg, edt1, "shot");
        Click(dlg, IDOK);
        // After a cancelled question the file dialog stays open, so OK is clicked again and the
        // second question comes up.
        EXPECT_TRUE(IsWindow(dlg)) << "cancelled question: the dialog stays";
        Click(dlg, IDOK);
    });
    // Every message box is answered with Yes.
    host.boxAnswer = [](UINT) { return IDYES; };
    ASSERT_TRUE(ShowSaveDialog(host, kMediaBmp, out));
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(listed, (std::vector<std::string>{"shot0000.bmp", "shot0001.bmp", "shot0002.bmp"}));
    EXPECT_EQ(out.outputPath, (dir / "shot.bmp").string());
    // Confirming the question gave the old frames back their write bit.
    EXPECT_NE(fs::status(dir / "shot0001.bmp").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(SaveDialogs, NoResourcesOrNoFolderAnswersFalseWithoutADialog) {
    int shown = 0;
    Responder r([&](HWND dlg) {
        ++shown;
        Click(dlg, IDCANCEL);
    });
    // Without resources, the call fails before any dialog is shown.
    host.resourcesAvailable = false;
    EXPECT_FALSE(ShowSaveDialog(host, kMediaAvi, out));
    host.resourcesAvailable = true;
    // With no export folder and no default path, the call also fails without a dialog.
    host.exportFolder.clear();
    EXPECT_FALSE(ShowSaveDialog(host, kMediaAvi, out));
    EXPECT_EQ(shown, 0);
    // A stored default path is enough to show the dialog.
    host.SetDefaultPath(dir.string() + "/");
    EXPECT_FALSE(ShowSaveDialog(host, kMediaAvi, out)) << "cancelled";
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(host.DefaultPath(), dir.string() + "/") << "unchanged by a cancel";
}

TEST_F(SaveDialogs, PanelFontFollowsTheCodePage) {
    struct Case {
        int codePage;
        const char* face;
        int charSet;
    };
    const Case cases[] = {{932, "Face 932", 128}, {1252, "Face default", 0}};
    for (const Case& c : cases) {
        // The override sets the code page for this case, and the panel font must follow it.
        SetAnsiCodePageOverride(c.codePage);
        LOGFONT lf;
        Responder r([&](HWND dlg) {
            HWND panel = PanelOf(dlg);
            ASSERT_TRUE(panel);
            for (int id : {kIdWidthEdit, kIdKeepSquare, kIdRateLabel}) {
                auto font = reinterpret_cast<HGDIOBJ>(SendDlgItemMessage(panel, id, WM_GETFONT, 0, 0));
                ASSERT_TRUE(font) << id;
                ASSERT_GT(GetObject(font, sizeof lf, &lf), 0);
                EXPECT_STREQ(lf.lfFaceName, c.face) << id;
                EXPECT_EQ(lf.lfCharSet, c.charSet) << id;
                // A positive height is expected.
                EXPECT_GT(lf.lfHeight, 0);
            }
            Click(dlg, IDCANCEL);
        });
        EXPECT_FALSE(ShowSaveDialog(host, kMediaAvi, out));
    }
    // Clears the override, so later tests use the locale again.
    SetAnsiCodePageOverride(0);
}

}  // namespace

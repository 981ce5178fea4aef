// The open and save file dialogs and browse for folder on a folder the test makes: the
// listing by type, the name box, the hook panel and its notices, the questions they ask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Resources.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Tests of the open and save file dialogs and the folder browser, each run on a fresh folder under
// the test temp directory. Responder and BoxResponder install a scripted dialog responder or
// message-box responder for the life of a scope and clear it in their destructor, so each script
// answers only the calls made inside that scope. Scripts drive the standard controls directly:
// Rows reads the file list, PickType changes the type combo, and Click sends a button's command.
// Hooks and callbacks log what they see, and the tests compare TakeTrace with the expected order
// of notices.
struct Responder {
    explicit Responder(DialogResponder r) { SetDialogResponder(std::move(r)); }
    ~Responder() { SetDialogResponder(nullptr); }
};

// Builds the WM_COMMAND that a real button click sends: the id with BN_CLICKED in the high word,
// and the button's handle as lParam.
void Click(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id))); }

}  // namespace

namespace {

namespace fs = std::filesystem;

// Same scoping as Responder, but for message boxes: every box raised while it lives goes to r.
struct BoxResponder {
    explicit BoxResponder(MessageBoxResponder r) { SetMessageBoxResponder(std::move(r)); }
    ~BoxResponder() { SetMessageBoxResponder(nullptr); }
};

// A folder made by the test: two scripts, a text file and a sub-folder.
class FileDialogs : public ::testing::Test {
protected:
    // The folder is removed first so files left by an earlier run cannot change the listing. It
    // holds two .tps files that differ in case, a .txt, an .avi and the empty folder Sub.
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / "file-dialogs";
        fs::remove_all(dir);
        fs::create_directories(dir / "Sub");
        for (const char* name : {"a.tps", "B.TPS", "notes.txt", "take.avi"}) std::ofstream(dir / name) << "x";
        TakeTrace();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Returns the texts of the file list lst1 in row order; as the expected listings show, folders
    // appear as "[name]" before the files.
    static std::vector<std::string> Rows(HWND dlg) {
        std::vector<std::string> rows;
        int n = int(SendDlgItemMessage(dlg, lst1, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[256] = {};
            SendDlgItemMessage(dlg, lst1, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            rows.push_back(buf);
        }
        return rows;
    }
    // CB_SETCURSEL alone does not notify, so the CBN_SELCHANGE the dialog reacts to is sent by
    // hand. index counts from 0 while nFilterIndex counts from 1, so index 3 is "All files".
    static void PickType(HWND dlg, int index) {
        SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, WPARAM(index), 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
    }
    fs::path dir;
};

// Description and pattern pairs, each ending in a NUL; the literal's own closing NUL makes the
// double NUL that ends the list. nFilterIndex numbers them Scripts 1, Movies 2, Bitmaps 3, All
// files 4.
const char kFilter[] = "Scripts (*.tps)\0*.tps\0Movies (*.avi)\0*.avi\0Bitmaps\0*.bmp\0All files\0*.*\0";

TEST_F(FileDialogs, OpenListsByTypeAndWantsAnExistingFile) {
    char file[260] = {};
    OPENFILENAME ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    std::string folder = dir.string();
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    std::vector<std::string> boxes;
    BoxResponder boxesSeen([&](const MessageBoxRecord& r) {
        // Keeps the text after the first line break. If there is no break, find returns npos, npos
        // + 1 wraps to 0, and the whole text is kept.
        boxes.push_back(r.text.substr(r.text.find('\n') + 1));
        return IDOK;
    });
    Responder r([&](HWND dlg) {
        // *.tps also lists B.TPS, so the match ignores case; notes.txt and take.avi stay hidden
        // until All files is picked.
        EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"[Sub]", "a.tps", "B.TPS"}));
        // chx1 is the read-only check box, which OFN_HIDEREADONLY hides.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, chx1)));
        PickType(dlg, 3);
        EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"[Sub]", "a.tps", "B.TPS", "notes.txt", "take.avi"}));
        PickType(dlg, 0);
        SetDlgItemText(dlg, edt1, "missing");
        // Each refused OK raises a message box through BoxResponder and leaves the dialog open;
        // two refusals are expected, in this order.
        Click(dlg, IDOK);  // refused: not there
        EXPECT_TRUE(IsWindow(dlg));
        SetDlgItemText(dlg, edt1, "nowhere/a.tps");
        Click(dlg, IDOK);  // refused: no such folder
        SetDlgItemText(dlg, edt1, "Sub");
        // Typing a folder name opens that folder instead of ending the dialog. Sub has no files,
        // so the list is empty.
        Click(dlg, IDOK);  // a folder name opens the folder
        EXPECT_EQ(Rows(dlg), std::vector<std::string>{});
        Click(dlg, pshUp);
        // After going back up, row 2 is B.TPS, since [Sub] is row 0. The selection change copies
        // the name into edt1.
        SendDlgItemMessage(dlg, lst1, LB_SETCURSEL, 2, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), 0);
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, edt1)), "B.TPS");
        Click(dlg, IDOK);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file), folder + "/B.TPS");
    // nFileOffset points at "B", just past the separator, at folder.size() + 1. nFileExtension
    // skips the dot: B is at +1, the dot at +2, so TPS starts at +3.
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    EXPECT_EQ(ofn.nFileExtension, folder.size() + 3);
    // PickType(dlg, 0) set the filter back to Scripts before OK was clicked.
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("File not found"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("folder does not exist"), std::string::npos) << boxes[1];
}

// The save dialog's hook: a panel from template 168 below the list, the notices, and an
// OK it refuses once.
const char* kPanel = R"([Dialog 168]
rect=0,0,280,30
style=WS_CHILD
control=STATIC,1101,6,4,60,9,,,Width:
control=EDIT,1039,70,2,30,12,WS_TABSTOP,WS_EX_CLIENTEDGE,128
)";

// These are globals because SaveHook is a plain function. g_refusals counts how many CDN_FILEOK
// notices to refuse, and g_panel hands the hook's panel to the test script.
int g_refusals = 0;
HWND g_panel = nullptr;

// Hook for the child panel. The lParam of WM_INITDIALOG is the OPENFILENAME, so lCustData shows in
// the trace as "init 42". Notices arrive as WM_NOTIFY with the dialog, the panel's parent, as
// sender.
LRESULT SaveHook(HWND panel, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        g_panel = panel;
        Log("init " + std::to_string(reinterpret_cast<OPENFILENAME*>(l)->lCustData));
        return TRUE;
    }
    if (msg != WM_NOTIFY) return FALSE;
    auto* n = reinterpret_cast<OFNOTIFY*>(l);
    HWND dlg = GetParent(panel);
    EXPECT_EQ(n->hdr.hwndFrom, dlg);
    char path[260] = {};
    switch (n->hdr.code) {
    case CDN_INITDONE: Log("initdone"); break;
    case CDN_TYPECHANGE:
        Log("type " + std::to_string(n->lpOFN->nFilterIndex));
        // Changing the default extension here means a name typed without one is saved with .avi
        // after the type change.
        SendMessage(dlg, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>("avi"));
        break;
    case CDN_FILEOK:
        SendMessage(dlg, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
        Log(std::string("fileok ") + fs::path(path).filename().string() + " width " +
            GetWindowTextString(GetDlgItem(panel, 1039)));
        // Post-decrement: with g_refusals at 1, the first FILEOK sees 1 and refuses, and the next
        // sees 0 and lets the dialog close.
        if (g_refusals-- > 0) {
            // A nonzero DWL_MSGRESULT together with a TRUE return refuses the OK, and the dialog
            // stays open.
            SetWindowLongPtr(panel, DWL_MSGRESULT, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

TEST_F(FileDialogs, SaveHookPanelTypeChangeRefusedOkAndOverwriteQuestion) {
    HINSTANCE res = RegisterBuiltinResources(kPanel);
    // The buffer's initial text becomes the first contents of the name box, as the script checks.
    char file[260] = "draft";
    OPENFILENAME ofn;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    std::string folder = dir.string();
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = "tps";
    ofn.lpstrTitle = "Save media";
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                OFN_PATHMUSTEXIST;
    ofn.lpfnHook = SaveHook;
    ofn.hInstance = res;
    // Template 168 is the panel registered from kPanel, in the instance RegisterBuiltinResources
    // returned.
    ofn.lpTemplateName = MAKEINTRESOURCE(168);
    ofn.lCustData = 42;
    g_refusals = 1;
    int answer = IDNO;
    std::vector<std::string> questions;
    BoxResponder boxes([&](const MessageBoxRecord& r) {
        questions.push_back(r.caption + ": " + r.text.substr(0, r.text.find('\n')));
        return answer;
    });
    Responder r([&](HWND dlg) {
        EXPECT_EQ(GetWindowTextString(dlg), "Save media");
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, edt1)), "draft");
        ASSERT_TRUE(g_panel);
        EXPECT_EQ(GetParent(g_panel), dlg);
        RECT panel, cancel, client;
        GetWindowRect(g_panel, &panel);
        GetWindowRect(GetDlgItem(dlg, IDCANCEL), &cancel);
        GetClientRect(dlg, &client);
        // The panel sits below Cancel and reaches the bottom of the client area, so the dialog
        // grew to fit it.
        EXPECT_GE(panel.top, cancel.bottom);  // below the standard controls
        POINT bottom{0, client.bottom};
        ClientToScreen(dlg, &bottom);
        EXPECT_EQ(panel.bottom, bottom.y);  // the dialog grew by the panel
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(g_panel, 1039)));
        PickType(dlg, 1);
        SetDlgItemText(dlg, edt1, "take");
        // The type change to Movies set the default extension to avi, and take.avi exists, so
        // OFN_OVERWRITEPROMPT asks. The answer is No, and since the trace has no FILEOK for it,
        // the question comes before the hook's notice.
        Click(dlg, IDOK);  // "take.avi" exists: the question, answered no
        answer = IDYES;
        // This time the hook sees width 128, the initial text of the panel's edit, and refuses the
        // OK.
        Click(dlg, IDOK);  // yes: the hook refuses once
        EXPECT_TRUE(IsWindow(dlg));
        SetDlgItemText(g_panel, 1039, "256");
        // The new width, 256, shows in the last FILEOK, which is accepted.
        Click(dlg, IDOK);
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), folder + "/take.avi");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // Set because the saved extension, avi, differs from lpstrDefExt, tps.
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);  // not the caller's "tps"
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"init 42", "initdone", "type 2", "fileok take.avi width 128",
                                                      "fileok take.avi width 256"}));
    // Asked before every OK that would replace the file, the refused one included.
    EXPECT_EQ(questions, std::vector<std::string>(3, "Save media: take.avi already exists."));
    // Frees the registered resources, and resets g_panel so no later code sees a window from this
    // test.
    FreeResourceLibrary(res);
    g_panel = nullptr;
}

// A name typed with "~" lies in the home folder, as the desktop's file dialogs take it; a
// "~" elsewhere in the name is a letter like any other.
TEST_F(FileDialogs, TypedNamesStartingWithATildeLieInTheHomeFolder) {
    // HOME is saved, pointed at Sub for the cases, and restored or removed at the end.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const fs::path home = dir / "Sub";
    ::setenv("HOME", home.c_str(), 1);
    const std::string folder = dir.string();
    // tps is added to names without an extension, as in ~/copy. A bare ~ opens the home folder and
    // the next name is saved there. A ~ anywhere but the start stays a letter; x~ does not exist,
    // yet the save succeeds without OFN_PATHMUSTEXIST.
    const struct {
        const char* typed;
        const char* then;  // typed next, when the first name opened a folder
        std::string saved;
    } cases[] = {
        {"~/copy.tps", nullptr, home.string() + "/copy.tps"},
        {"~/copy", nullptr, home.string() + "/copy.tps"},
        {"~/../a.tps", nullptr, folder + "/a.tps"},
        {"~", "later", home.string() + "/later.tps"},
        {"x~/copy.tps", nullptr, folder + "/x~/copy.tps"},
        {"~copy.tps", nullptr, folder + "/~copy.tps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        char file[260] = {};
        OPENFILENAME ofn;
        ofn.lpstrFilter = kFilter;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = folder.c_str();
        ofn.lpstrDefExt = "tps";
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
        // Answers yes to any question a case might raise.
        BoxResponder boxes([](const MessageBoxRecord&) { return IDYES; });
        Responder r([&](HWND dlg) {
            SetDlgItemText(dlg, edt1, c.typed);
            Click(dlg, IDOK);
            if (c.then) {
                SetDlgItemText(dlg, edt1, c.then);
                Click(dlg, IDOK);
            }
        });
        ASSERT_TRUE(GetSaveFileName(&ofn));
        EXPECT_EQ(std::string(file), c.saved);
    }
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

TEST_F(FileDialogs, MultiSelectionSmallBuffersAndMissingTemplates) {
    char file[260] = {};
    OPENFILENAME ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    std::string folder = dir.string();
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    {
        Responder r([&](HWND dlg) {
            SetDlgItemText(dlg, edt1, "\"a.tps\" \"B.TPS\"");
            Click(dlg, IDOK);
        });
        ASSERT_TRUE(GetOpenFileName(&ofn));
    }
    // With several files the buffer holds the folder, each name with its NUL, and a final NUL, so
    // std::string stops at the folder. "a.tps" and its NUL take 6 bytes, which puts "B.TPS" at
    // offset + 6 and the closing NUL at offset + 12.
    EXPECT_EQ(std::string(file), folder);
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
    EXPECT_STREQ(file + ofn.nFileOffset, "a.tps");
    EXPECT_STREQ(file + ofn.nFileOffset + 6, "B.TPS");
    EXPECT_EQ(file[ofn.nFileOffset + 12], 0);

    char tiny[8] = {};
    ofn.lpstrFile = tiny;
    ofn.nMaxFile = sizeof tiny;
    ofn.Flags = OFN_EXPLORER;
    {
        Responder r([&](HWND dlg) {
            SetDlgItemText(dlg, edt1, "a.tps");
            Click(dlg, IDOK);
        });
        // An 8-byte buffer cannot hold the full path, so the call fails.
        EXPECT_FALSE(GetOpenFileName(&ofn));
    }
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // The first two bytes give the size needed, low byte first: the folder, "/", five letters and
    // a NUL, which is folder.size() + 7.
    EXPECT_EQ(uint8_t(tiny[0]) | (uint8_t(tiny[1]) << 8), int(folder.size() + 7));

    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_EXPLORER | OFN_ENABLETEMPLATE;
    ofn.hInstance = nullptr;
    ofn.lpTemplateName = MAKEINTRESOURCE(199);
    // No responder is needed: with a null hInstance, template 199 is not found and the call fails
    // before any dialog is shown.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOTEMPLATE);
    {
        Responder r([&](HWND dlg) { Click(dlg, IDCANCEL); });
        ofn.Flags = OFN_EXPLORER;
        EXPECT_FALSE(GetOpenFileName(&ofn));
    }
    // Cancelling also returns FALSE but leaves the extended error at 0, which tells it apart from
    // a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// Browse callback. The data argument points to the start folder's string, and BFFM_INITIALIZED
// moves the selection there. Each BFFM_SELCHANGED logs the name of the folder whose item list
// arrives in l.
int BrowseCallback(HWND dlg, UINT msg, LPARAM l, LPARAM data) {
    auto* start = reinterpret_cast<std::string*>(data);
    if (msg == BFFM_INITIALIZED) {
        Log("initialized");
        SendMessage(dlg, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
    }
    if (msg == BFFM_SELCHANGED) {
        char path[260];
        SHGetPathFromIDList(reinterpret_cast<PIDLIST_ABSOLUTE>(l), path);
        Log("selected " + fs::path(path).filename().string());
    }
    return 0;
}

TEST_F(FileDialogs, BrowseForFolderWithinItsRoot) {
    fs::create_directories(dir / "Sub" / "Deeper");
    std::string start = (dir / "Sub").string();
    PIDLIST_ABSOLUTE root = ILCreateFromPath(dir.string().c_str());
    char name[260] = {};
    BROWSEINFO bi;
    bi.pidlRoot = root;
    bi.pszDisplayName = name;
    bi.lpszTitle = "Choose the export folder";
    bi.lpfn = BrowseCallback;
    bi.lParam = reinterpret_cast<LPARAM>(&start);
    PIDLIST_ABSOLUTE chosen;
    {
        Responder r([&](HWND dlg) {
            // A folder outside pidlRoot cannot be selected.
            EXPECT_FALSE(SendMessage(dlg, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>("/")));  // outside the root
            int n = int(SendDlgItemMessage(dlg, kBrowseList, LB_GETCOUNT, 0, 0));
            // When the script runs, the callback has already selected Sub, so the list shows the
            // way up and Sub's one subfolder.
            EXPECT_EQ(n, 2);  // "[..]" and "Deeper"
            SendDlgItemMessage(dlg, kBrowseList, LB_SETCURSEL, 1, 0);
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kBrowseList, LBN_SELCHANGE), 0);
            Click(dlg, IDOK);
        });
        chosen = SHBrowseForFolder(&bi);
    }
    ASSERT_TRUE(chosen);
    char path[260];
    EXPECT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(std::string(path), (dir / "Sub" / "Deeper").string());
    EXPECT_STREQ(name, "Deeper");
    ILFree(chosen);
    // The root is selected before BFFM_INITIALIZED arrives; the callback's selection of Sub and
    // the script's selection of Deeper follow.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"selected file-dialogs", "initialized", "selected Sub", "selected Deeper"}));
    {
        Responder r([](HWND dlg) { Click(dlg, IDCANCEL); });
        // Cancel returns a null item list, so there is nothing to free.
        EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    }
    // root came from ILCreateFromPath and is freed after its last use through bi.
    ILFree(root);
}

}  // namespace

// The script editor's window driven as a user drives it (keys, clicks and drags on the
// headless screen), its saves and replies, and a second start handing over.
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <chrono>

#include "mainapp/editors/CommunicationWindow.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Input.h"
#include "platform/win/WinKeys.h"
#include "platform/win/ipc/Rendezvous.h"
#include "platform/win/process/ProcessLauncher.h"
#include "tools/qvvoice/ExpressionDialog.h"
#include "tools/qvvoice/SaveDialog.h"
#include "tools/qvvoice/VoiceCommands.h"
#include "tools/qvvoice/tests/VoiceFixture.h"

namespace qvvoicetest {
namespace {

namespace in = platform::win::input;
using Window = VoiceTest;

// Ctrl is held down around the letter's press; an uppercase letter equals its virtual-key code, so
// 'O' is the O key.
void Shortcut(char letter) {
    in::KeyDown(VK_CONTROL);
    in::KeyPress(UINT(letter));
    in::KeyUp(VK_CONTROL);
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Drags over the wave-form view from `from` to `to` (fractions of its width).
void DragOverWave(HWND view, double from, double to) {
    // Positions are fractions of the view's screen width: on a view 1000 pixels wide with left 0,
    // 0.25 gives x 250 and 0.60 gives 600, all on the vertical middle.
    RECT r{};
    GetWindowRect(view, &r);
    const int y = (r.top + r.bottom) / 2;
    const auto x = [&](double f) { return int(r.left + f * (r.right - r.left)); };
    in::ButtonDown(in::Button::Left, x(from), y);
    // A move at the midpoint comes between the press and the end point, so the view sees motion
    // while the button is held and not only a jump.
    in::MouseMove(x((from + to) / 2), y);
    in::MouseMove(x(to), y);
    in::ButtonUp(in::Button::Left, x(to), y);
}

TEST_F(Window, IsAnExpressionClassWindowWithTheEditorInAPane) {
    // The window must be reachable by its class name alone, which is how a second start finds it.
    HWND found = FindWindow(qvvoice::kWindowClass, nullptr);
    ASSERT_EQ(found, window->hwnd());
    HWND editor = window->editor().GetEditorWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GetParent(GetParent(editor)), window->hwnd()) << "Space reaches this window as the editor's grandparent";
    EXPECT_EQ(window->editor().GetStyle(), 0x9F);
    // Every entry of the command bar must have a child control whose id is its command.
    for (const auto& b : qvvoice::kCommandBar) EXPECT_NE(GetDlgItem(window->hwnd(), b.command), nullptr) << b.label;
}

TEST_F(Window, OpenSelectCutAndPasteByKeysAndMouse) {
    // Ctrl+O opens the open-file dialog; the responder types the voice's path into its file-name
    // field and confirms.
    answer = [](HWND dialog) {  // the open file dialog
        SetDlgItemText(dialog, edt1, voice_.c_str());
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    Shortcut('O');
    Pump();
    ASSERT_TRUE(window->editor().IsWaveData()) << window->status();
    const long total = window->editor().GetTotalTime();
    EXPECT_GE(total, 1500) << "the sample's 1.5 s, and the silence the lip-sync put in front";

    DragOverWave(window->editor().GetWaveFormView(), 0.25, 0.60);
    Pump();
    ASSERT_TRUE(window->editor().IsWaveSelection());
    // The cut's length in ms is the selection's span; dragging from 25% to 60% must give more than
    // 300 ms.
    const double cut = window->editor().SelectionEnd() - window->editor().SelectionStart();
    EXPECT_GT(cut, 300);
    EXPECT_NE(window->status().find(" - "), std::string::npos) << "the status line shows the selection: " << window->status();
    EXPECT_NE(window->status().find("Expression:"), std::string::npos) << window->status();

    Shortcut('X');
    Pump();
    // The cut must shorten the voice by the selection's length, within 3 ms, and leave a clip to
    // paste.
    EXPECT_NEAR(window->editor().GetTotalTime(), total - cut, 3);
    EXPECT_TRUE(window->editor().IsClip());

    // The command bar's Paste button puts it back at the cursor.
    const POINT paste = Centre(GetDlgItem(window->hwnd(), qvvoice::kCmdPaste));
    in::Click(in::Button::Left, paste.x, paste.y);
    Pump();
    EXPECT_NEAR(window->editor().GetTotalTime(), total, 3);

    Shortcut('Z');
    Pump();
    EXPECT_NEAR(window->editor().GetTotalTime(), total - cut, 3) << "undo takes the paste back";
}

// Each case ends with the focus expected on the editor window. Home must then clear a selection
// made by code, which shows that keys reach the editor.
TEST_F(Window, TheEditorHasTheKeysAfterADialogOrAnotherWindow) {
    const HWND editor = window->editor().GetEditorWindow();
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a voice opened (its progress dialog)", [&] { ASSERT_TRUE(window->OpenFile(voice_)); }},
        {"another window active for a while",
         [&] {
             // Deactivating and then activating the window again stands for another window having
             // been active in between.
             SetActiveWindow(nullptr);
             SetActiveWindow(window->hwnd());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        Pump();
        EXPECT_EQ(GetFocus(), editor);
        window->editor().SetSelection(200, 800);
        ASSERT_TRUE(window->editor().IsWaveSelection());
        in::KeyPress(VK_HOME);  // the cursor to the start, the selection gone
        Pump();
        EXPECT_FALSE(window->editor().IsWaveSelection());
    }
}

TEST_F(Window, ExpressionAndEffectsThroughTheEditRequest) {
    ASSERT_TRUE(window->OpenFile(voice_));
    DragOverWave(window->editor().GetWaveFormView(), 0.2, 0.6);
    Pump();
    // The selection's bounds and a copy of the samples are taken before the dialog, to compare
    // after it.
    const double s = window->editor().SelectionStart(), e = window->editor().SelectionEnd();
    const std::vector<uint8_t> before(window->editor().GetSamples(),
                                      window->editor().GetSamples() + window->editor().GetSampleBytes());
    int offered = 0;
    answer = [&](HWND dialog) {
        ASSERT_EQ(GetWindowTextString(dialog), qvvoice::kExpressionDialogTitle);
        offered = int(SendDlgItemMessage(dialog, qvvoice::kExpressionList, CB_GETCOUNT, 0, 0));
        // Index 3 is chosen in the expression list and level 80 is typed; the three checks make
        // the dialog apply the expression, the level and the mouth closing.
        SendDlgItemMessage(dialog, qvvoice::kExpressionList, CB_SETCURSEL, 3, 0);
        SetDlgItemInt(dialog, qvvoice::kLevelEdit, 80, FALSE);
        for (int id : {qvvoice::kApplyExpressionCheck, qvvoice::kApplyLevelCheck, qvvoice::kApplyCloseMouthCheck})
            CheckDlgButton(dialog, id, BST_CHECKED);
        CheckDlgButton(dialog, qvvoice::kEffectCheck + 3, BST_CHECKED);  // echo
        SetDlgItemInt(dialog, qvvoice::kEffectEdit + 3, 60, FALSE);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    Shortcut('E');
    Pump();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_GT(offered, 10) << "the default face scene's expressions";
    const VisualKey* keys = window->editor().GetKeys();
    int inside = 0;
    for (int i = 0; i < window->editor().GetKeyCount(); ++i) {
        // Keys are counted inside the half-open span [s, e), with the bounds rounded to whole ms
        // (s 200.4 gives 200, s 200.5 gives 201).
        if (keys[i].time < int(s + 0.5) || keys[i].time >= int(e + 0.5)) continue;
        ++inside;
        EXPECT_EQ(keys[i].expressionIndex, 3) << "key at " << keys[i].time;
        // A level of 80 % is stored on a 0 to 255 scale rounded to nearest: (80 * 255 + 50) / 100
        // = 20450 / 100 = 204.
        EXPECT_EQ(keys[i].expressionLevel, (80 * 255 + 50) / 100) << "key at " << keys[i].time;
    }
    EXPECT_GT(inside, 0);
    const std::vector<uint8_t> after(window->editor().GetSamples(),
                                     window->editor().GetSamples() + window->editor().GetSampleBytes());
    EXPECT_NE(before, after) << "the echo changed the voice";
    EXPECT_TRUE(window->editor().IsChanged());
}

TEST_F(Window, ACancelledEditRequestChangesNothing) {
    ASSERT_TRUE(window->OpenFile(voice_));
    window->editor().SetSelection(200, 800);
    // The keys are copied by value so that the byte comparison below shows that the cancelled
    // dialog changed none of them.
    const std::vector<VisualKey> keys(window->editor().GetKeys(),
                                      window->editor().GetKeys() + window->editor().GetKeyCount());
    window->Command(qvvoice::kCmdExpression);  // the responder cancels
    ASSERT_EQ(dialogs, std::vector<std::string>{qvvoice::kExpressionDialogTitle});
    ASSERT_EQ(window->editor().GetKeyCount(), int(keys.size()));
    EXPECT_EQ(0, std::memcmp(keys.data(), window->editor().GetKeys(), keys.size() * sizeof(VisualKey)));
    // Besides the unchanged keys, nothing may enter the undo history.
    EXPECT_FALSE(window->editor().CouldUndo());
}

TEST_F(Window, LipSyncAgainMakesTheKeysFromTheVoice) {
    ASSERT_TRUE(window->OpenFile(voice_));
    auto keyTimes = [&] {
        std::vector<int> times;
        for (int i = 0; i < window->editor().GetKeyCount(); ++i) times.push_back(int(window->editor().GetKeys()[i].time));
        return times;
    };
    const std::vector<int> imported = keyTimes();
    const uint32_t bytes = window->editor().GetSampleBytes();
    // The voice must have lead-in silence before its speech, which is what a repeated lip-sync
    // must not add twice.
    ASSERT_GT(window->editor().GetLeadIn(), 0) << "the sample's keys start before its speech";
    window->editor().SetSelection(0, 1500);
    // Deleting the first 1500 ms removes keys and Undo brings them back, so the lip-sync below
    // starts from restored keys.
    window->editor().Del();
    EXPECT_LT(window->editor().GetKeyCount(), int(imported.size()));
    window->editor().Undo();
    // Again and again: the silence the import put in front is not put there twice, so the
    // voice keeps its length and the keys their times.
    for (int round = 1; round <= 2; ++round) {
        window->Command(qvvoice::kCmdLipSync);
        // After each of two lip-syncs the sample byte count and every key time must equal those of
        // the import.
        EXPECT_EQ(window->editor().GetSampleBytes(), bytes) << "lip-sync " << round;
        EXPECT_EQ(keyTimes(), imported) << "lip-sync " << round << ": " << window->status();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Window, ASaveWritesTheReplyAndReachesTheMainProgramInAnotherProcess) {
    const std::string ready = root + "/peer.ready", heard = root + "/peer.out";
    int pid = 0;
    std::string error;
    // A separate peer process writes the ready file once it listens and records what it hears in
    // the heard file.
    ASSERT_TRUE(StartProcess({{WIN_IPC_PEER, ready, heard}, {}}, &pid, &error)) << error;
    // Waits up to 4000 × 5 ms, that is 20 s, for the peer to be ready.
    for (int i = 0; i < 4000 && !std::filesystem::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(ready));

    ASSERT_TRUE(window->OpenFile(voice_));
    const std::string saved = root + "/saved.tps";
    answer = [&](HWND dialog) {
        ASSERT_EQ(GetWindowTextString(dialog), qvvoice::kSaveDialogTitle);
        // The save dialog must offer the wave's own path with .tps in place of its extension.
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog, qvvoice::kSaveFileEdit)),
                  std::filesystem::path(voice_).replace_extension(".tps").string())
            << "offered beside the wave";
        SetDlgItemText(dialog, qvvoice::kSaveFileEdit, saved.c_str());
        SendDlgItemMessage(dialog, qvvoice::kSaveQualityList, CB_SETCURSEL, 3, 0);  // quality 4
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    const POINT save = Centre(GetDlgItem(window->hwnd(), qvvoice::kCmdSave));
    in::Click(in::Button::Left, save.x, save.y);
    Pump();
    ASSERT_EQ(dialogs.size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(window->file(), saved);
    // The reply file must name the saved script under section LastSavedFileName, key TPS.
    EXPECT_EQ(platform::io::ProfileGetString(mainapp::editors::ReplyFilePath(), "LastSavedFileName", "TPS"), saved);
    EXPECT_TRUE(window->replied());
    // The peer must exit with status 0, having heard exactly the line "1::0".
    EXPECT_EQ(PumpUntilExit(pid), 0);
    EXPECT_EQ(ReadText(heard), "1::0\n");

    // Ctrl+S on a script that already has a name saves without a dialog, so the dialog count stays
    // at 1.
    Shortcut('S');  // saved again under its name, without the dialog
    Pump();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(window->replied()) << "nobody listens any more";

    // A second editor without a window reads the saved script back; its length must match within
    // 30 ms and its key count exactly.
    qvvoice::VoiceEditor reread(nullptr);
    reread.ApplyWindow(nullptr);
    ASSERT_EQ(reread.LoadTPS(saved.c_str()), 0);
    EXPECT_NEAR(reread.GetTotalTime(), window->editor().GetTotalTime(), 30);
    EXPECT_EQ(reread.GetKeyCount(), window->editor().GetKeyCount());

    // Saved is saved: opening another voice right after asks nothing.
    boxes.clear();
    // After the save, opening another voice must show no box asking about unsaved changes.
    ASSERT_TRUE(window->OpenFile(voice_));
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

// However small the window is made (by the program or through the window manager, which
// sizes it the same way), the wave keeps a visible height.
// The title marks changes not saved yet with a star after the name, for an opened script
// from the first edit until the save, and for typed text from the moment it is spoken (no
// file holds it yet).
TEST_F(Window, TheTitleMarksChangesUntilTheyAreSaved) {
    const std::string script = MakeScript("marked.tps");
    const auto title = [&] { return GetWindowTextString(window->hwnd()); };
    // The mark follows the editor shortly.
    const auto settle = [&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < limit) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    const struct {
        const char* what;
        std::function<void()> open;
        std::string name;
        const char* mark;  // after the opening
    } cases[] = {
        {"a script opened", [&] { ASSERT_TRUE(window->OpenFile(script)); }, "marked.tps", ""},
        {"typed text spoken",
         [&] { SpeakTypedText(); },
         "(untitled)", "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        settle();
        ASSERT_TRUE(window->editor().IsWaveData());
        // After opening, the title is the window title, " - ", the name, then the case's mark: no
        // star for the script and a star for spoken text.
        EXPECT_EQ(title(), std::string(qvvoice::kWindowTitle) + " - " + c.name + c.mark);
        window->editor().SetSelection(200, 600);
        Shortcut('X');
        settle();
        EXPECT_EQ(title(), std::string(qvvoice::kWindowTitle) + " - " + c.name + "*");
        // Only the script has a name to save under; the spoken text would need the save dialog.
        if (c.name == "marked.tps") {
            ASSERT_TRUE(window->Save(false));
            settle();
            EXPECT_EQ(title(), std::string(qvvoice::kWindowTitle) + " - marked.tps");
        }
        window->editor().NewFile(0);
    }
}

// Closing the window asks about a voice no file holds as it is: an opened voice edited, and
// typed text spoken. Cancel keeps the window and the voice; without changes it closes at once.
TEST_F(Window, ClosingAsksAboutTypedTextAsAboutAnEditedVoice) {
    const struct {
        const char* what;
        std::function<void()> open;
        bool asks;
    } cases[] = {
        {"a voice opened", [&] { ASSERT_TRUE(window->OpenFile(MakeScript("kept.tps"))); }, false},
        {"a voice opened and cut",
         [&] {
             ASSERT_TRUE(window->OpenFile(MakeScript("cut.tps")));
             window->editor().SetSelection(200, 600);
             Shortcut('X');
         },
         true},
        {"typed text spoken",
         [&] { SpeakTypedText(); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that closed the window leaves it null, so the next case starts with a new window.
        if (!window) {
            std::string error;
            window = std::make_unique<qvvoice::VoiceWindow>();
            ASSERT_TRUE(window->Create(0, 0, 1040, 480, &error)) << error;
            Pump();
        }
        c.open();
        Pump();
        ASSERT_TRUE(window->editor().IsWaveData());
        boxes.clear();
        // From here every box is answered with Cancel, so the close must stop whenever a question
        // is asked.
        SetMessageBoxResponder([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDCANCEL;
        });
        const HWND hwnd = window->hwnd();
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        Pump();
        if (c.asks) {
            EXPECT_EQ(boxes, std::vector<std::string>{"This file has changed, do you want to save the changes ?"});
            ASSERT_TRUE(IsWindow(hwnd)) << "the window closed although the question was cancelled";
            EXPECT_TRUE(window->editor().IsWaveData());
            window->editor().NewFile(0);
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{});
            EXPECT_FALSE(IsWindow(hwnd));
            // The window is already destroyed by the close; only the object is released.
            window.reset();
        }
    }
}

// The typed text wraps at the box's width: a long sentence takes several lines and no
// line runs on out of sight.
TEST_F(Window, TheTypedTextWrapsAtTheBoxWidth) {
    WriteRequest({{"Function", "text"}, {"TjmName", "-"}, {"TpsName", "-"}});
    LRESULT lines = 0;
    answer = [&](HWND dialog) {
        const std::string text = "Dear grandma, happy birthday to you, and many happy returns of the day from all of us here.";
        SetDlgItemText(dialog, qvvoice::kTypedTextEdit, text.c_str());
        // The line count is read while the dialog is open; the sentence must fill at least two
        // lines with no breaks added to its text.
        lines = SendDlgItemMessage(dialog, qvvoice::kTypedTextEdit, EM_GETLINECOUNT, 0, 0);
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog, qvvoice::kTypedTextEdit)), text) << "wrapping adds no breaks";
        EndDialog(dialog, IDCANCEL);
    };
    ASSERT_TRUE(window->FollowRequest());
    EXPECT_GE(lines, 2);
}

TEST_F(Window, CannotBeShrunkUntilTheWaveGoes) {
    ASSERT_TRUE(window->OpenFile(voice_));
    // The wave view is looked up by its class among the editor window's direct children.
    const HWND wave = FindWindowEx(window->editor().GetEditorWindow(), nullptr, "YKWaveForm", nullptr);
    ASSERT_NE(wave, nullptr);
    // Three sizes below the limit, down to 1 × 1: each time the wave's client area must stay at
    // least 300 wide and 60 tall.
    for (const SIZE asked : {SIZE{40, 30}, SIZE{300, 200}, SIZE{1, 1}}) {
        SCOPED_TRACE(std::to_string(asked.cx) + " x " + std::to_string(asked.cy));
        MoveWindow(window->hwnd(), 0, 0, asked.cx, asked.cy, TRUE);
        Pump();
        RECT r{};
        GetClientRect(wave, &r);
        EXPECT_GE(r.bottom, 60);
        EXPECT_GE(r.right, 300);
    }
    // A size larger than the limit must be taken exactly, 1040 × 480.
    MoveWindow(window->hwnd(), 0, 0, 1040, 480, TRUE);
    Pump();
    RECT r{};
    GetWindowRect(window->hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 1040) << "a larger size is taken as asked";
    EXPECT_EQ(r.bottom - r.top, 480);
}

TEST_F(Window, ASaveThatFailsWritesNoReply) {
    ASSERT_TRUE(window->OpenFile(voice_));
    answer = [&](HWND dialog) {
        // A path inside folders that do not exist makes the save fail; no reply file may appear
        // and the window keeps no file name.
        SetDlgItemText(dialog, qvvoice::kSaveFileEdit, (root + "/no/such/folder/x.tps").c_str());
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    window->Command(qvvoice::kCmdSaveAs);
    EXPECT_FALSE(std::filesystem::exists(mainapp::editors::ReplyFilePath()));
    EXPECT_EQ(window->file(), "");
    EXPECT_FALSE(boxes.empty()) << "the editor says the save failed";
}

TEST_F(Window, ThePreviewButtonHearsTheQualityChosenAndIsHiddenWithoutAPreview) {
    std::vector<int> previewed;
    bool shown = true;
    answer = [&](HWND dialog) {
        // The responder records whether Preview is visible, chooses list index 3, presses Preview
        // and cancels.
        shown = IsWindowVisible(GetDlgItem(dialog, qvvoice::kSavePreviewButton));
        SendDlgItemMessage(dialog, qvvoice::kSaveQualityList, CB_SETCURSEL, 3, 0);
        SendMessage(dialog, WM_COMMAND, qvvoice::kSavePreviewButton, 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    qvvoice::SaveChoice choice;
    // With a preview callback the button is shown, and index 3 reaches the callback as quality 4.
    // Without one the button is hidden.
    EXPECT_FALSE(qvvoice::RunSaveDialog(window->hwnd(), &choice, [&](HWND, int q) { previewed.push_back(q); }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(previewed, std::vector<int>{4});
    EXPECT_FALSE(qvvoice::RunSaveDialog(window->hwnd(), &choice));
    EXPECT_FALSE(shown);
    // Both runs are cancelled after index 3 was chosen, and the choice must still hold quality 2.
    EXPECT_EQ(choice.quality, 2) << "a cancelled dialog keeps the choice";
}

struct HandOverCase {
    const char* name;
    bool withFile;  // the second start names the voice; else the first reads the request again
};

// The fixture's window plays the first instance; each parameter runs the test once.
class HandOver : public VoiceTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, ASecondStartHandsItsRequestToTheFirstAndExits) {
    // This test process takes the single-instance name and starts the window server first, so the
    // qvvoice started below finds itself second and follows main's hand-over path.
    ipc::SingleInstance first("qvvoice");
    ASSERT_TRUE(first.first()) << first.error();
    std::string error;
    ASSERT_TRUE(ipc::StartWindowServer(&error)) << error;
    const std::string script = MakeScript("handed.tps");
    WriteRequest({{"Function", "tps"}, {"TpsName", script}});
    std::vector<std::string> argv{QVVOICE_PATH, "--data-root", root};
    // Without a file, the child sends an empty path, one byte that is only the NUL, and the window
    // reads the request again.
    if (GetParam().withFile) argv.push_back(voice_);
    int pid = 0;
    ASSERT_TRUE(StartProcess({argv, {}}, &pid, &error)) << error;
    // The child waits for the window's answer, so this process must pump while it waits or the
    // hand-over cannot complete.
    EXPECT_EQ(PumpUntilExit(pid), 0);
    Pump();
    ipc::StopWindowServer();
    EXPECT_TRUE(window->editor().IsWaveData());
    // A handed wave is imported, so the window has no file name; the re-read request opens the
    // script, which becomes the file.
    EXPECT_EQ(window->file(), GetParam().withFile ? std::string() : script) << window->status();
}

// Each instance is named after its case's name: File or Request.
INSTANTIATE_TEST_SUITE_P(Table, HandOver, ::testing::Values(HandOverCase{"File", true}, HandOverCase{"Request", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The block a second start hands over holds a path ended by a NUL; what follows the NUL is
// not part of it, and a block without one (or a longer one) is refused.
TEST_F(Window, AHandedOverBlockGivesThePathUpToItsFirstNul) {
    const std::string script = MakeScript("handed.tps");
    struct Case {
        const char* name;
        // Each row's block, sent as the data of WM_COPYDATA, is refused when it has no NUL or when
        // its NUL lies at or beyond kMaxHandedBytes. "nulPastTheLimit" puts a real path followed
        // by kMaxHandedBytes spaces before its NUL.
        std::string bytes;  // "@" stands for a copy of the script named after the case
        bool taken;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"withoutNul", "@", false},
        {"empty", "", false},
        {"overLong", "/" + std::string(qvvoice::kMaxHandedBytes, 'a') + nul, false},
        {"nulPastTheLimit", "@" + std::string(qvvoice::kMaxHandedBytes, ' ') + nul, false},
        {"endedByNul", "@" + nul, true},
        {"bytesAfterTheNul", "@" + nul + "/elsewhere.tps" + nul, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = root + "/" + c.name + ".tps";
        // Each case gets its own copy, so a block that is taken changes the window's file to a
        // path that no other case uses.
        std::filesystem::copy_file(script, copy);
        std::string bytes = c.bytes;
        if (bytes.rfind('@', 0) == 0) bytes.replace(0, 1, copy);
        const std::string before = window->file();
        // An empty block is sent with a null pointer and size 0.
        COPYDATASTRUCT data{qvvoice::kHandOverCode, DWORD(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
        // The window answers 1 when it takes the block and 0 when it refuses it, and its file must
        // change only then.
        EXPECT_EQ(SendMessage(window->hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), c.taken ? 1 : 0);
        Pump();
        EXPECT_EQ(window->file(), c.taken ? copy : before) << window->status();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(Status, TellsTheSelectionAndItsExpression) {
    // Index 7 lies beyond the three names, so it is shown as "#7".
    const std::vector<std::string> names{"normal", "Bright", "Frightened"};
    struct Case {
        int expression, level, start, end;
        const char* text;
    } cases[] = {
        {2, 75, 500, 1250, "0.500 - 1.250 s  Expression: Frightened 75 %"},
        {-1, -1, 0, 2000, "0.000 - 2.000 s  Expression: (mixed) -"},
        {0, 50, 700, 700, "0.700 s  Expression: normal 50 %"},
        {7, 10, 0, 1, "0.000 - 0.001 s  Expression: #7 10 %"},
    };
    for (const Case& c : cases) {
        YKVISUALINFO v{};
        v.expression = c.expression;
        v.level = c.level;
        EXPECT_EQ(qvvoice::FormatStatus(v, c.start, c.end, names), c.text);
    }
}

}  // namespace
}  // namespace qvvoicetest

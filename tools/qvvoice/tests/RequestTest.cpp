// The main program's requests: each function, the keys an earlier request left behind,
// requests already seen, and activation.
#include "tools/qvvoice/SaveDialog.h"
#include "tools/qvvoice/TextDialog.h"
#include "tools/qvvoice/tests/VoiceFixture.h"

namespace qvvoicetest {
namespace {

using Request = VoiceTest;

// One row per request function: the editor's state before the request, which keys the request file
// carries, and what is expected after FollowRequest. A stale flag puts a real path into a key the
// function does not own, so the row shows whether the function leaves that key alone.
struct Case {
    const char* function;
    bool startWithVoice;   // the editor holds a voice when the request comes
    bool staleScript;      // an earlier request's TpsName is left in the file
    bool staleImport;      // likewise ImportName
    bool tpsName;          // this request names the script
    bool importName;       // this request names the wave
    // After it:
    bool voice;            // the editor holds a voice
    bool scriptIsFile;     // the script is the current file
    const char* box;       // part of a message box shown, or null
};

// Traced by row: "wav" gets a real path in both TpsName (stale) and ImportName, yet must end
// holding a voice without the script as its file, so it reads only ImportName. "tps" ends with the
// script as the file although ImportName names the voice. "new", "rec" and "bogus" start from a
// loaded voice or real paths and end with no voice. "dc" must show a box containing "not
// available".
const Case kCases[] = {
    {"new", true, true, true, false, false, false, false, nullptr},
    {"tps", false, false, true, true, false, true, true, nullptr},
    {"wav", false, true, false, false, true, true, false, nullptr},
    {"rec", false, true, true, false, false, false, false, nullptr},
    {"dc", true, true, true, false, false, false, false, "not available"},
    {"bogus", true, true, true, false, false, false, false, nullptr},
};

TEST_F(Request, EachFunctionUsesOnlyItsOwnKeys) {
    const std::string script = MakeScript("request.tps");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.function);
        boxes.clear();
        // Each row starts from an empty editor, so a voice left by the previous row cannot satisfy
        // this row's expectations.
        window->editor().NewFile(0);
        if (c.startWithVoice) {
            ASSERT_TRUE(window->OpenFile(voice_));
        }
        // The request file is deleted first so that keys written for the previous row are not
        // still in it; only the five keys below are present.
        std::remove(mainapp::editors::RequestFilePath().c_str());
        // A key gets the real path if the row marks it as stale or as this request's own, and "-"
        // otherwise.
        WriteRequest({{"Function", c.function},
                      {"TjmName", "-"},
                      {"Category", "-"},
                      {"TpsName", c.staleScript || c.tpsName ? script : "-"},
                      {"ImportName", c.staleImport || c.importName ? voice_ : "-"}});
        ASSERT_TRUE(window->FollowRequest());
        Pump();
        EXPECT_EQ(c.voice, window->editor().IsWaveData() != 0);
        EXPECT_EQ(c.scriptIsFile, window->file() == script) << window->file();
        if (c.voice) {
            EXPECT_GT(window->editor().GetKeyCount(), 0) << "lip-synced or loaded with keys";
        }
        bool shown = false;
        // With a null box, shown stays false and the check below always passes, so those rows do
        // not test which boxes appeared.
        for (const std::string& b : boxes) shown = shown || (c.box && b.find(c.box) != std::string::npos);
        EXPECT_EQ(c.box != nullptr, shown);
    }
}

TEST_F(Request, TypedTextIsSpokenByTheKernelAndLoaded) {
    WriteRequest({{"Function", "text"}, {"TjmName", "-"}, {"TpsName", "-"}});
    // The responder checks that the text dialog is the one shown, types the sentence and presses
    // OK; the spoken result must last over 300 ms and carry keys.
    answer = [](HWND dialog) {
        ASSERT_EQ(GetWindowTextString(dialog), qvvoice::kTextDialogTitle);
        SetDlgItemText(dialog, qvvoice::kTypedTextEdit, "Hello there.");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    ASSERT_TRUE(window->FollowRequest());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(window->editor().IsWaveData());
    EXPECT_GT(window->editor().GetTotalTime(), 300);
    EXPECT_GT(window->editor().GetKeyCount(), 0);
    EXPECT_EQ(window->file(), "") << "the spoken text is saved under a name the user gives";
}

TEST_F(Request, TypingNothingLeavesTheEditorAsItWas) {
    WriteRequest({{"Function", "text"}});
    // No answer is set, so the fixture's dialog responder ends the text dialog with IDCANCEL,
    // which must still count as a request carried out.
    ASSERT_TRUE(window->FollowRequest());  // the responder cancels
    EXPECT_EQ(dialogs, std::vector<std::string>{qvvoice::kTextDialogTitle});
    EXPECT_FALSE(window->editor().IsWaveData());
}

// The second FollowRequest finds the same file contents and must do nothing. After the pause, the
// identical keys are written again and must be carried out once more.
TEST_F(Request, ARequestIsCarriedOutOnceAndAgainOnlyWhenWrittenAgain) {
    EXPECT_FALSE(window->FollowRequest()) << "no request file yet";
    WriteRequest({{"Function", "wav"}, {"ImportName", voice_}});
    EXPECT_TRUE(window->FollowRequest());
    EXPECT_TRUE(window->editor().IsWaveData());
    window->editor().NewFile(0);
    EXPECT_FALSE(window->FollowRequest()) << "seen";
    EXPECT_FALSE(window->editor().IsWaveData());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    WriteRequest({{"Function", "wav"}, {"ImportName", voice_}});  // the same request, written again
    EXPECT_TRUE(window->FollowRequest());
    EXPECT_TRUE(window->editor().IsWaveData());
}

TEST_F(Request, ActivationCarriesOutANewRequestOnly) {
    WriteRequest({{"Function", "wav"}, {"ImportName", voice_}});
    // WM_ACTIVATE with wParam 1 (WA_ACTIVE) is how the window checks for a request when activated;
    // the second activation finds the same request and must leave the empty editor as it is.
    SendMessage(window->hwnd(), WM_ACTIVATE, 1, 0);
    Pump();
    EXPECT_TRUE(window->editor().IsWaveData());
    window->editor().NewFile(0);
    SendMessage(window->hwnd(), WM_ACTIVATE, 1, 0);
    Pump();
    EXPECT_FALSE(window->editor().IsWaveData()) << "the same request is not carried out twice";
}

TEST_F(Request, AStartWithAFileTakesTheWaitingRequestAsSeen) {
    WriteRequest({{"Function", "wav"}, {"ImportName", voice_}});
    // The call main makes for a start with its own file; the waiting request must then count as
    // already seen.
    window->IgnoreCurrentRequest();
    EXPECT_FALSE(window->FollowRequest());
    EXPECT_FALSE(window->editor().IsWaveData());
}

// Once carried out, a request is off the request file: a later start (a new window) does
// not carry it out again, whatever it was, while keys of other requests stay.
TEST_F(Request, ARequestCarriedOutIsTakenOffTheFile) {
    // Each function's request is checked in the file afterwards: Function and Category are gone
    // while TjmName keeps its "-". A fresh window, created and activated, must then find nothing
    // to carry out and open no dialog.
    for (const char* function : {"text", "wav", "new"}) {
        SCOPED_TRACE(function);
        std::remove(mainapp::editors::RequestFilePath().c_str());
        WriteRequest({{"Function", function}, {"Category", root}, {"ImportName", voice_}, {"TjmName", "-"}});
        ASSERT_TRUE(window->FollowRequest());
        const std::string file = mainapp::editors::RequestFilePath();
        const std::string section = mainapp::editors::kScriptSection;
        platform::io::IniFile ini;
        ASSERT_TRUE(ini.Load(file));
        EXPECT_FALSE(ini.HasKey(section, "Function"));
        EXPECT_FALSE(ini.HasKey(section, "Category"));
        EXPECT_EQ(platform::io::ProfileGetString(file, section, "TjmName"), "-");
        dialogs.clear();
        // The old window is destroyed before the new one is created, as it would be between two
        // starts.
        window.reset();
        window = std::make_unique<qvvoice::VoiceWindow>();
        std::string error;
        ASSERT_TRUE(window->Create(0, 0, 1040, 480, &error)) << error;
        Pump();
        SendMessage(window->hwnd(), WM_ACTIVATE, 1, 0);
        Pump();
        EXPECT_FALSE(window->FollowRequest());
        EXPECT_TRUE(dialogs.empty()) << dialogs.front();
        EXPECT_FALSE(window->editor().IsWaveData());
    }
}

// A script made on a page's request is offered for saving in the album category the request
// names; without one (or when it is gone), in the documents folder.
TEST_F(Request, ANewScriptIsOfferedInTheRequestedCategory) {
    // Only the first category folder is created; the third names a folder under the albums tree
    // that never exists, and it must fall back like "-".
    const std::string category = root + "/albums/tps/hello";
    std::filesystem::create_directories(category);
    const std::string documents = platform::io::MakeDocumentsFolder();
    const struct {
        std::string category;
        std::string offered;
    } cases[] = {
        {category, category + "/untitled.tps"},
        {"-", documents + "/untitled.tps"},
        {root + "/albums/tps/gone", documents + "/untitled.tps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        WriteRequest({{"Function", "text"}, {"TjmName", "-"}, {"Category", c.category}});
        std::string offered;
        // The responder serves two of the editor's dialogs: the text dialog gets the sentence and
        // OK, and any other (the save dialog) has its file name read and is cancelled.
        answer = [&](HWND dialog) {
            const std::string title = GetWindowTextString(dialog);
            if (title == qvvoice::kTextDialogTitle) {
                SetDlgItemText(dialog, qvvoice::kTypedTextEdit, "Hello there.");
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
                return;
            }
            offered = GetWindowTextString(GetDlgItem(dialog, qvvoice::kSaveFileEdit));
            EndDialog(dialog, IDCANCEL);
        };
        ASSERT_TRUE(window->FollowRequest());
        ASSERT_TRUE(window->editor().IsWaveData());
        // Save returns false here because the save dialog was cancelled; only the name it offered
        // matters.
        EXPECT_FALSE(window->Save(false));
        EXPECT_EQ(offered, c.offered);
        window->editor().NewFile(0);
        // The editor is emptied, and the pause separates this request from the next row's, which
        // rewrites the same keys.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// The tps request names a file that does not exist: the voice opened before must stay, and exactly
// one box must name the file.
TEST_F(Request, AMissingFileIsReportedAndTheVoiceKept) {
    ASSERT_TRUE(window->OpenFile(voice_));
    WriteRequest({{"Function", "tps"}, {"TpsName", root + "/gone.tps"}});
    ASSERT_TRUE(window->FollowRequest());
    EXPECT_TRUE(window->editor().IsWaveData());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("gone.tps: no such file"), std::string::npos) << boxes[0];
}

}  // namespace
}  // namespace qvvoicetest

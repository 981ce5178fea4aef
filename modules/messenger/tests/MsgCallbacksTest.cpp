// The messenger page's call-backs with stand-ins: what closing a sub-page reloads and in
// which order, frames refused or taken, the format switch, the editor requests, the edit
// buttons and the album memory.
#include <algorithm>
#include <filesystem>

#include "exportcontrol/control/QvPackDispatch.h"
#include "modules/common/CChoicePage.h"
#include "modules/messenger/tests/MsgPageFixture.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace msgtest {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;

// A frame item text of the album (14 fields) for frame `name` of the fixture's "classic".
std::string FrameItem(const std::string& program, const std::string& name, const std::string& mask,
                      int fields = 14) {
    // The fourteen fields in order: the album file, the title, content, region and mask files, an
    // extension, the font name and size, four numbers, an empty field and the frame folder. A
    // smaller `fields` cuts from the tail, so 13 drops the folder.
    const std::string all[14] = {name + "_s.jpg", "Frame " + name, name + ".cnt", name + ".rgn", mask, ".jpg", "Times",
                                 "20", "1", "255", "0", "0", "", program + "/frame/classic/"};
    std::string text;
    // Fields are joined by "||"; fields=2 gives "f2_s.jpg||Frame f2".
    for (int i = 0; i < fields; ++i) text += (i ? "||" : "") + all[i];
    return text;
}

class MsgCallbacksTest : public MsgPageTest {
protected:
    // The player's and view's doings from here on.
    void Mark() { script_.log.clear(); }
    // The choose-model or choose-script page opened through its command, over the stand-in album.
    void OpenChoice(const char* command, modules::ChoiceKind kind) {
        // Registers the album library at FAKE_ALBUM_PATH first; the error text is printed if that
        // fails.
        std::string error;
        ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(FAKE_ALBUM_PATH, false, &error)))
            << error;
        const modules::ChoicePageParams& params = modules::MessengerChoicePage(kind);
        std::vector<panel::CNTCHILDREC> records;
        // Each child in the choice page's layout gets a record. "Album" gets a large rectangle,
        // and the others get small ones stepped 7 apart by index, so child 2 sits at x=16.
        for (size_t i = 0; i < params.children.size(); ++i)
            records.push_back(std::string(params.children[i]) == "Album"
                                  ? paneltest::Rec("Album", 2, 30, 60, 40)
                                  : paneltest::Rec(params.children[i], 2 + int(i) * 7, 10, 6, 6));
        // The content folder is named after the last component of the program folder.
        const std::string content = fs::path(program_).filename().string() + "/content/";
        folder.WriteCnt(content + params.layout, paneltest::ContentWith(records));
        // These files are only written so that they exist, each holding the text "x".
        for (const char* name : {"album-1.cnt", "album-2.cnt", "toolbar_l.cnt", "toolbar_LL.cnt", "album-bg-l.bmp",
                                 "album-bg-r.bmp"})
            folder.WriteText(content + name, "x");
        Click(command);
        // When no choice page exists, the page's shown messages are printed.
        ASSERT_NE(page_->choicePage(kind), nullptr) << ::testing::PrintToString(page_->messages());
    }
};

// Each case starts fresh, with or without a player, chooses something, closes the sub-page, and
// compares the log and the newly added messages. A chosen model is loaded after the script is
// reloaded, while a chosen script comes after the model, so the choice always loads last. A chosen
// frame first makes a new player for f2.cnt and hides the old one. Format 2 navigates and
// refreshes instead.
TEST_F(MsgCallbacksTest, ClosingASubPageReloadsWhatWasChosenInItsOrder) {
    const struct {
        const char* name;
        int format;
        int select;  // 0 nothing, 1 model, 2 script, 3 frame
        int close;   // 1 CancelTjm, 2 CancelTps, 3 CancelFrame
        bool noPlayer;
        std::vector<std::string> log;
        std::vector<int> messages;
    } cases[] = {
        {"model chosen", 4, 1, 1, false, {"player show", "LoadTPS a.tps", "LoadTJM b.tjm"}, {}},
        {"script chosen", 4, 2, 2, false, {"player show", "LoadTJM a.tjm", "LoadTPS b.tps"}, {}},
        {"nothing chosen", 4, 0, 1, false, {}, {}},
        {"nothing chosen, script page", 4, 0, 2, false, {}, {}},
        {"frame chosen", 4, 3, 3, false,
         {"new player f2.cnt", "player hide", "player show", "LoadTJM a.tjm", "LoadTPS a.tps"}, {}},
        {"model chosen without a frame", 4, 1, 1, true, {}, {5109}},
        {"script chosen without a frame", 4, 2, 2, true, {}, {5110}},
        {"model chosen in format 2", 2, 1, 1, false, {"navigate QVPreview.htm", "refresh", "player hide"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        script_.createPlayer = c.noPlayer ? 0 : 1;
        Enter();
        // Format 4 is the default on entry, so only other formats need selecting.
        if (c.format != 4) {
            ASSERT_EQ(page_->SelectedFormat(c.format), 1);
        }
        // Messages from before the choice are set aside, so each case compares only the new ones.
        const std::vector<int> before = page_->messages();
        Mark();
        if (c.select == 1) {
            EXPECT_EQ(page_->SelectedTjm(Program("tjm/people/b.tjm").c_str()), 1);
        }
        if (c.select == 2) {
            EXPECT_EQ(page_->SelectedTps(Program("tps/hello/b.tps").c_str()), 1);
        }
        if (c.select == 3) {
            EXPECT_EQ(page_->SelectedFrame(FrameItem(program_, "f2", "f2_m.jpg").c_str()), 1);
        }
        // Any choice marks the selection as changed, and closing must clear that mark again.
        EXPECT_EQ(page_->selectionChanged(), c.select != 0);
        if (c.close == 1) page_->CancelTjm();
        if (c.close == 2) page_->CancelTps();
        if (c.close == 3) page_->CancelFrame();
        EXPECT_EQ(script_.log, c.log);
        EXPECT_EQ(std::vector<int>(page_->messages().begin() + long(before.size()), page_->messages().end()),
                  c.messages);
        EXPECT_FALSE(page_->selectionChanged());
        EXPECT_EQ(page_->openSubPage(), CMsgMainCnt::kNoSubPage);
    }
}

// With format 1 and the preview export refused, closing the model page shows 5058 and keeps both
// the sub-page and its choice page. Once ClearExport restores the default answers, a second close
// succeeds.
TEST_F(MsgCallbacksTest, APreviewPageThatCannotBeBuiltKeepsTheSubPageOpen) {
    Enter();
    ASSERT_EQ(page_->SelectedFormat(1), 1);
    OpenChoice("Tjm", modules::ChoiceKind::Model);
    EXPECT_EQ(page_->openSubPage(), CMsgMainCnt::kChooseModel);
    EXPECT_EQ(page_->SelectedTjm(Program("tjm/people/b.tjm").c_str()), 1);
    Refuse(exportcontrol::kExportPreviewMail);
    page_->CancelTjm();
    EXPECT_EQ(page_->messages(), std::vector<int>{5058});
    EXPECT_EQ(page_->openSubPage(), CMsgMainCnt::kChooseModel);
    EXPECT_NE(page_->choicePage(modules::ChoiceKind::Model), nullptr);
    // Once the page can be built, the sub-page closes.
    ClearExport();
    page_->CancelTjm();
    EXPECT_EQ(page_->openSubPage(), CMsgMainCnt::kNoSubPage);
    EXPECT_EQ(page_->choicePage(modules::ChoiceKind::Model), nullptr);
    // The album memory took the choose-model page's category.
    EXPECT_EQ(page_->albumMemory(1).folder, "/albums/people");
    EXPECT_EQ(page_->albumMemory(1).file, "b.tjm");
}

// The mask of f2 is removed first, so even a complete 14-field item fails on it. Thirteen fields
// and a text without "||" both give 5062, and only the latter adds a plain box. An empty text
// answers 0 with no message. Each case makes no new player and keeps the layout and the selection
// mark.
TEST_F(MsgCallbacksTest, ARefusedFrameKeepsTheOldFrameAndPlayer) {
    fs::remove(Program("frame/classic/f2_m.jpg"));
    const struct {
        const char* name;
        std::string text;
        int answer;
        std::vector<int> messages;
        bool plainBox;
    } cases[] = {
        {"mask missing", FrameItem(program_, "f2", "f2_m.jpg"), 0, {5105}, false},
        {"13 fields", FrameItem(program_, "f2", "f2_m.jpg", 13), 0, {5062}, false},
        {"no delimiter", "just one field", 0, {5062}, true},
        {"empty", "", 0, {}, false},
    };
    Enter();
    const std::string layout = page_->settings().layoutPath;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken before each case, so only what that case adds is compared.
        const size_t shown = page_->messages().size();
        const size_t plain = boxes.size();
        const int players = script_.players;
        EXPECT_EQ(page_->SelectedFrame(c.text.c_str()), c.answer);
        EXPECT_EQ(std::vector<int>(page_->messages().begin() + long(shown), page_->messages().end()), c.messages);
        EXPECT_EQ(boxes.size() - plain, c.plainBox ? 1u : 0u);
        EXPECT_EQ(script_.players, players);
        EXPECT_EQ(page_->settings().layoutPath, layout);
        EXPECT_FALSE(page_->selectionChanged());
    }
}

// A frame whose player cannot be made (its layout damaged) says so and leaves the frame
// shown, its player and its settings as they were.
TEST_F(MsgCallbacksTest, AFrameThatCannotBeShownKeepsTheCurrentFrame) {
    Enter();
    messenger::FramePlayerPort* shown = page_->player();
    ASSERT_NE(shown, nullptr);
    const std::string layout = page_->settings().layoutPath, font = page_->settings().fontName;
    // With createPlayer 0 the next player cannot be made. The log is cleared, so the count of
    // "player hide" covers only this selection.
    script_.createPlayer = 0;
    script_.log.clear();
    EXPECT_EQ(page_->SelectedFrame(FrameItem(program_, "f2", "f2_m.jpg").c_str()), 0);
    // The old player pointer and settings stay, and the old player was never hidden.
    EXPECT_EQ(page_->messages().back(), 5038);
    EXPECT_EQ(page_->player(), shown);
    EXPECT_EQ(std::count(script_.log.begin(), script_.log.end(), "player hide"), 0);
    EXPECT_EQ(page_->settings().layoutPath, layout);
    EXPECT_EQ(page_->settings().fontName, font);
    EXPECT_FALSE(page_->selectionChanged());
}

// The head as the user zoomed, turned and moved it in the old frame stays so in the new one.
TEST_F(MsgCallbacksTest, AFrameTakenGetsANewPlayerWithItsFontAndTheHeadAsItWas) {
    Enter();
    // The values in braces are read by the checks below as translateX, translateY, rotate and
    // scale. The new player must end with the same four values the shown one had.
    script_.edit = {12.5f, -4.0f, 15.0f, 1.75f};  // (the shown player's head)
    ASSERT_EQ(page_->SelectedFrame(FrameItem(program_, "f2", "f2_m.jpg").c_str()), 1);
    // Taking the frame makes a second player.
    EXPECT_EQ(script_.players, 2);
    EXPECT_EQ(script_.edit.scale, 1.75f);
    EXPECT_EQ(script_.edit.rotate, 15.0f);
    EXPECT_EQ(script_.edit.translateX, 12.5f);
    EXPECT_EQ(script_.edit.translateY, -4.0f);
    // The item's fields supply the layout (folder plus f2.cnt) and the font Times at 20. Album
    // memory 0 takes the folder and the _s.jpg file.
    EXPECT_EQ(page_->settings().layoutPath, Program("frame/classic/f2.cnt"));
    EXPECT_EQ(page_->settings().fontName, "Times");
    EXPECT_EQ(page_->settings().fontSize, 20);
    EXPECT_EQ(page_->albumMemory(0).folder, Program("frame/classic/"));
    EXPECT_EQ(page_->albumMemory(0).file, "f2_s.jpg");
    EXPECT_EQ(page_->editMode(), 3);
}

// For formats 1 and 2, the Browse area loses its window region, the frame window is disabled, and
// every edit-button window stays hidden through several page actions. Format 4 then restores all
// of them and reloads the model and script.
TEST_F(MsgCallbacksTest, WebFormatsDropTheFrameShapeAndEditButtonsAndFormat4BringsThemBack) {
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format);
        Fresh();
        Enter();
        win::HWND area = page_->GetChildResponseHWND(page_->GetChildByName("Browse"));
        win::HWND frame = page_->GetChildResponseHWND(page_->GetChildByName("Frame"));
        // Asks for the Browse window's region into a temporary region, which is deleted either
        // way. RGN_ERROR means no region is set.
        auto shaped = [&] {
            win::HRGN r = win::CreateRectRgn(0, 0, 0, 0);
            const bool has = win::GetWindowRgn(area, r) != win::RGN_ERROR;
            win::DeleteObject(r);
            return has;
        };
        // Each edit button's windows: its response window, its image window, its pressed look
        // (a pressed mode's own image window gives way to that look).
        struct Button {
            const char* name;
            win::HWND response, image, pressed;
        };
        std::vector<Button> buttons;
        for (const char* name : {"@1home", "@1zoom", "@1rotate", "@1move"}) {
            const int index = page_->GetChildByName(name);
            // The linked child carries the pressed look. A negative index fails the case.
            const int pressed = page_->LinkedImageChild(index);
            ASSERT_GE(pressed, 0) << name;
            buttons.push_back({name, page_->GetChildResponseHWND(index), page_->GetChildImageHWND(index),
                               page_->GetChildImageHWND(pressed)});
        }
        // Reports only the first visible window it finds, then stops, so a failure names one
        // button.
        auto anyShown = [&](const char* when) {
            for (const Button& b : buttons)
                for (win::HWND w : {b.response, b.image, b.pressed})
                    if (win::IsWindowVisible(w)) {
                        ADD_FAILURE() << b.name << " shows " << when;
                        return true;
                    }
            return false;
        };
        // Each button may show either its image or its pressed look. Zoom (index 1) must also show
        // pressed, since mode 3 is current.
        auto allShown = [&](const char* when) {
            for (const Button& b : buttons)
                EXPECT_TRUE(win::IsWindowVisible(b.image) || win::IsWindowVisible(b.pressed)) << b.name << " " << when;
            EXPECT_TRUE(win::IsWindowVisible(buttons[1].pressed)) << "Zoom is not shown pressed " << when;
        };
        allShown("on entry");
        ASSERT_TRUE(shaped());
        Mark();
        ASSERT_EQ(page_->SelectedFormat(format), 1);
        EXPECT_FALSE(shaped());
        EXPECT_FALSE(win::IsWindowEnabled(frame));
        // A web format hides the player and then navigates to the preview page.
        EXPECT_EQ(script_.log, (std::vector<std::string>{"player hide", "navigate QVPreview.htm"}));
        // The preview export gets the format number as its first argument, e.g.
        // "ExportPreviewMail(1,".
        EXPECT_NE(ExportLog(true).find("ExportPreviewMail(" + std::to_string(format) + ","), std::string::npos);
        anyShown("in the web format");
        // What the page does meanwhile keeps them away: a mode pressed with a new model, the
        // sub-page closed (the page's buttons back), the format dialog cancelled.
        EXPECT_EQ(page_->SelectedTjm(Program("tjm/people/b.tjm").c_str()), 1);
        anyShown("after a model was chosen");
        page_->CancelTjm();
        anyShown("after the model page closed");
        Click("Format");
        anyShown("after the format dialog was cancelled");
        EXPECT_EQ(page_->format(), format);
        Mark();
        ASSERT_EQ(page_->SelectedFormat(4), 1);
        EXPECT_TRUE(shaped());
        EXPECT_TRUE(win::IsWindowEnabled(frame));
        allShown("back in format 4");
        // Back in format 4, the player is shown and the model chosen meanwhile (b.tjm) loads
        // before the script a.tps.
        EXPECT_EQ(script_.log, (std::vector<std::string>{"player show", "LoadTJM b.tjm", "LoadTPS a.tps"}));
    }
}

// The dialog's result decides the case. OK with a chosen format switches to it, a cancel keeps 4,
// and a preview that cannot be built keeps 4 and shows 5058. Edit buttons show only in format 4,
// and no sub-page stays open.
TEST_F(MsgCallbacksTest, TheFormatCommand) {
    const struct {
        const char* name;
        bool ok;
        int chosen;
        bool previewFails;
        int format;
        std::vector<int> messages;
    } cases[] = {
        {"web page chosen", true, 1, false, 1, {}},
        {"cancelled", false, 2, false, 4, {}},
        {"preview cannot be built", true, 2, true, 4, {5058}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Enter();
        script_.formatOk = c.ok;
        script_.formatChosen = c.chosen;
        if (c.previewFails) Refuse(exportcontrol::kExportPreviewMail);
        Click("Format");
        EXPECT_EQ(page_->format(), c.format);
        EXPECT_EQ(page_->editButtonsShown(), c.format == 4);
        EXPECT_EQ(page_->messages(), c.messages);
        EXPECT_EQ(page_->openSubPage(), CMsgMainCnt::kNoSubPage);
    }
}

// Each button is pressed and then key 0x25 (VK_LEFT, logged as 37) is sent. With a player, home
// logs a reset before the key, and the key carries the new mode. Without a player only the page's
// mode changes and nothing is logged.
TEST_F(MsgCallbacksTest, EditButtonsAndKeysReachThePlayerWhenThereIsOne) {
    const struct {
        const char* button;
        int mode;
        bool resets;
    } cases[] = {{"@1home", 0, true}, {"@1rotate", 1, false}, {"@1move", 2, false}, {"@1zoom", 3, false}};
    for (bool withPlayer : {true, false}) {
        Fresh();
        script_.createPlayer = withPlayer ? 1 : 0;
        Enter();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button);
            Mark();
            Click(c.button);
            page_->KeyDown(0x25, 0);
            EXPECT_EQ(page_->editMode(), c.mode);
            std::vector<std::string> want;
            if (withPlayer && c.resets) want.push_back("reset");
            if (withPlayer) want.push_back("key " + std::to_string(c.mode) + " 37");
            EXPECT_EQ(script_.log, want);
        }
    }
}

// Each case sets the file the open dialog returns, launches, and expects one host request or none.
// For type 4, a .TJM path is used regardless of case, but a .bmp falls back to the current model
// a.tjm. Type 8 with no file chosen sends nothing, as do target 2 and target 1 with type 1.
TEST_F(MsgCallbacksTest, EveryEditorRequest) {
    const std::string model = Program("tjm/people/a.tjm"), script = Program("tps/hello/a.tps");
    const struct {
        int target, type;
        const char* path;
        const char* openFile;
        std::string request;
    } cases[] = {
        {0, 1, nullptr, "", "fitting {-, -, -, cat, 3}"},
        {1, 2, nullptr, "", "expression {-, -, -, cat, 4}"},
        {0, 4, "/x/own.TJM", "", "fitting {/x/own.TJM, -, -, cat, 3}"},
        {0, 4, "/x/photo.bmp", "", "fitting {" + model + ", -, -, cat, 3}"},
        {1, 5, "/x/own.tps", "", "expression {" + model + ", /x/own.tps, -, cat, 4}"},
        {1, 5, nullptr, "", "expression {" + model + ", " + script + ", -, cat, 4}"},
        {1, 7, nullptr, "", "expression {" + model + ", -, -, cat, 6}"},
        {1, 8, nullptr, "/x/v.wav", "expression {" + model + ", -, /x/v.wav, cat, 7}"},
        {1, 8, nullptr, "", ""},
        {0, 9, nullptr, "/x/p.jpg", "fitting {-, -, /x/p.jpg, cat, 8}"},
        {0, 10, nullptr, "", "fitting {-, -, -, cat, 10}"},
        {1, 10, nullptr, "", "expression {" + model + ", -, -, cat, 10}"},
        {0, 11, nullptr, "", "fitting {-, -, -, cat, 11}"},
        {1, 12, nullptr, "", "expression {" + model + ", -, -, cat, 9}"},
        {2, 10, nullptr, "", ""},
        {1, 1, nullptr, "", ""},
    };
    Enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.type));
        host_->calls.clear();
        script_.openFile = c.openFile;
        page_->LaunchQV(c.target, c.type, c.path, "cat");
        EXPECT_EQ(host_->calls, c.request.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.request});
    }
    // A refused request says which editor refused.
    host_->launchAnswer = 0;
    page_->LaunchQV(0, 1, nullptr, "cat");
    page_->LaunchQV(1, 2, nullptr, "cat");
    EXPECT_EQ(page_->messages(), (std::vector<int>{5054, 5055}));
}

// Saved kind 0 matches the model page and kind 1 the script page. Only a match writes that page's
// album memory (1 for model, 2 for script), split into the folder and the file name of the saved
// path.
TEST_F(MsgCallbacksTest, AnEditorSaveRefreshesOnlyTheOpenPageOfItsKind) {
    const struct {
        const char* command;
        modules::ChoiceKind kind;
        int savedKind;
        bool refreshes;
    } cases[] = {
        {"Tjm", modules::ChoiceKind::Model, 0, true},
        {"Tjm", modules::ChoiceKind::Model, 1, false},
        {"Tps", modules::ChoiceKind::Script, 1, true},
        {"Tps", modules::ChoiceKind::Script, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.savedKind));
        Fresh();
        Enter();
        OpenChoice(c.command, c.kind);
        page_->OnRefresh(c.savedKind, "/albums/mine", "/albums/mine/new.tjm");
        const int kind = c.kind == modules::ChoiceKind::Model ? 1 : 2;
        EXPECT_EQ(page_->albumMemory(kind).folder, c.refreshes ? "/albums/mine" : "");
        EXPECT_EQ(page_->albumMemory(kind).file, c.refreshes ? "new.tjm" : "");
    }
}

// Loop and AutoPlay become property puts on the export control. Back sends "goto 0" to the host
// and puts nothing.
TEST_F(MsgCallbacksTest, SwitchesAndBackReachTheControlAndTheHost) {
    const struct {
        const char* command;
        const char* exportLog;
        std::vector<std::string> host;
    } cases[] = {
        {"%Loop", "AutoLoop=true;", {}},
        {"%AutoPlay", "AutoPlay=1;", {}},
        {"Back", "", {"goto 0"}},
    };
    Enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ClearExport();
        host_->calls.clear();
        Click(c.command);
        EXPECT_EQ(ExportLog(), c.exportLog);
        EXPECT_EQ(host_->calls, c.host);
    }
}

// Only kinds 0 to 2 are stored; 3 and −1 are dropped, and a null folder leaves kind 1 empty. A
// full path keeps only its last part, so "/frames/classic/f1_s.jpg" gives "f1_s.jpg", while a bare
// name stays as given.
TEST_F(MsgCallbacksTest, AlbumMemoryTakesOnlyItsThreeKinds) {
    Enter();
    page_->GetSelectAlbumInfo(0, "/frames/classic", "/frames/classic/f1_s.jpg");
    page_->GetSelectAlbumInfo(2, "/tps/hello", "b.tps");
    page_->GetSelectAlbumInfo(3, "/x", "/x/y");
    page_->GetSelectAlbumInfo(-1, "/x", "/x/y");
    page_->GetSelectAlbumInfo(1, nullptr, "/x/y");
    EXPECT_EQ(page_->albumMemory(0).folder, "/frames/classic");
    EXPECT_EQ(page_->albumMemory(0).file, "f1_s.jpg");
    EXPECT_EQ(page_->albumMemory(1).folder, "");
    EXPECT_EQ(page_->albumMemory(2).file, "b.tps");
}

}  // namespace
}  // namespace msgtest

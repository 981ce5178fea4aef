// The card page's commands: the switches, "back", "reset" and "SaveD", the choice pages
// opened and closed, the lists, the preview, and the save and send roads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "modules/card/main/tests/CardPageFixture.h"
#include "modules/card/settings/CardSettingsFile.h"
#include "modules/card/settings/tests/CardFixture.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/common/CChoicePage.h"
#include "modules/common/CPreviewPage.h"
#include "panel/content/CntControlObject.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/TempDir.h"
#include "platform/win/User.h"

namespace cardpagetest {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;

// Chooses a line of one of the page's lists as the list does: the line, then the notice.
void Choose(CCardMainCnt& page, panel::CCntComboExControl* list, int line) {
    list->SetCurSel(line, 1);
    panel::CCntControl control{};
    control.object = list;
    page.OnCntCommand(&control, panel::kPopupChosen, 0, nullptr);
}

bool Visible(CCardMainCnt& page, const char* child) {
    return win::IsWindowVisible(page.GetChildResponseHWND(page.GetChildByName(child)));
}

// Each click on a switch flips it between 0 and 1. Typed text then "reset" brings back "Enter
// Receiver", the text saved last. "SaveD" writes config/DefaultCardTemp.ini, which the next entry
// reads back. "back" asks the host for page 0.
TEST_F(CardPageTest, SwitchesBackResetAndSavingTheDefaults) {
    Make();
    Enter();
    Click("%Loop");
    Click("%AutoPlay");
    EXPECT_EQ(page->loop(), 1);
    EXPECT_EQ(page->autoPlay(), 1);
    Click("%Loop");
    EXPECT_EQ(page->loop(), 0);

    // Typed texts are saved by "SaveD" and come back on the next entry; "reset" goes back
    // to the texts saved last.
    page->cardView()->edit(0)->SetText("Dear Anna");
    // currentText follows the edit at once, before any save or reset.
    EXPECT_STREQ(page->currentText(0).Text, "Dear Anna");
    Click("reset");
    EXPECT_STREQ(page->currentText(0).Text, "Enter Receiver");
    EXPECT_EQ(page->cardView()->text(0), "Enter Receiver");
    page->cardView()->edit(2)->SetText("Bob");
    // AutoPlay is still 1 here: only Loop was clicked a second time. So the saved file must carry
    // autoPlay 1 along with the new sender text.
    Click("SaveD");
    const card::settings::CardSettings saved =
        card::settings::ReadCardSettings(folder.path() + "/config/DefaultCardTemp.ini");
    EXPECT_EQ(saved.texts[2], "Bob");
    EXPECT_EQ(saved.autoPlay, 1);
    // The card layout is stored as its folder and file joined by a backslash, whatever the
    // platform's separator is.
    EXPECT_EQ(saved.cardCnt, "cat1\\sunny.cnt");
    // LeaveProc, DeactiveProc and then Enter again act out leaving and coming back. "Bob" can only
    // return through the settings file written by "SaveD".
    page->LeaveProc();
    page->DeactiveProc();
    Enter();
    EXPECT_STREQ(page->currentText(2).Text, "Bob");
    EXPECT_EQ(page->autoPlay(), 1);

    Click("back");
    // gotos collects every page the host was asked to show; "back" adds exactly one entry, page 0.
    EXPECT_EQ(host->gotos, std::vector<int>{0});
}

// "Back to the main page", "Send by mail" and the other words beside a button act as the
// button, and not while the button is disabled.
TEST_F(CardPageTest, TheWordsBesideAButtonActAsTheButtonWhileItIsEnabled) {
    Make();
    Enter();
    const std::string drop = folder.file("drop");
    fs::create_directories(drop);
    // Sending writes into this folder, and the test counts each file in it as one mail. The
    // variable is set with overwrite on and removed after the loop.
    setenv("QV_MAIL_DROP", drop.c_str(), 1);
    // gotos and mails are running totals, because neither the host's list nor the drop folder is
    // cleared between rows. The disabled "#back" leaves 0 gotos, the enabled one makes 1, and
    // "#BACK" in upper case makes 2. The disabled "#Send" leaves 0 mails and the enabled one makes
    // 1.
    const struct {
        const char* label;
        const char* button;
        bool enabled;
        size_t gotos, mails;
    } cases[] = {
        {"#back", "back", false, 0, 0}, {"#back", "back", true, 1, 0}, {"#BACK", "back", true, 2, 0},
        {"#Send", "Send", false, 2, 0}, {"#Send", "Send", true, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.enabled ? " enabled" : " disabled"));
        // The button's enabled state is set before each click, and that state alone decides
        // whether the label acts.
        win::EnableWindow(page->GetChildResponseHWND(page->GetChildByName(c.button)), c.enabled);
        Click(c.label);
        EXPECT_EQ(host->gotos.size(), c.gotos);
        size_t mails = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(drop)) ++mails;
        EXPECT_EQ(mails, c.mails);
    }
    unsetenv("QV_MAIL_DROP");
    // None of the rows may raise a message box, including the disabled ones.
    EXPECT_TRUE(page->messages().empty()) << ::testing::PrintToString(page->messages());
}

// The words beside a switch ("Loop", "Play at once") flip the switch as a checkbox's label
// does, and the switch shows the new state.
TEST_F(CardPageTest, TheWordsBesideASwitchFlipIt) {
    Make();
    Enter();
    const struct {
        const char* label;
        const char* toggle;
        // A pointer to the page's getter for this switch, so one loop body checks both switches.
        int (CCardMainCnt::*state)() const;
    } cases[] = {
        {"#Loop", "%Loop", &CCardMainCnt::loop},
        {"#AutoPlay", "%AutoPlay", &CCardMainCnt::autoPlay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int toggle = page->GetChildByName(c.toggle);
        // The starting state is read rather than assumed. 1 - before is the flipped value: 0
        // becomes 1 and 1 becomes 0.
        const int before = (page.get()->*c.state)();
        Click(c.label);
        EXPECT_EQ((page.get()->*c.state)(), 1 - before);
        // IsChildChecked reads the switch control itself, so this checks what is shown, not only
        // the page's field.
        EXPECT_EQ(page->IsChildChecked(toggle), 1 - before);
        Click(c.label);
        EXPECT_EQ((page.get()->*c.state)(), before);
        EXPECT_EQ(page->IsChildChecked(toggle), before);
    }
}

// Each choice command opens a CChoicePage as a child window of the page. That page becomes the
// host's subproc and the accelerator window, and Save is hidden. The matching cancel undoes all of
// this.
TEST_F(CardPageTest, ChoicePagesOpenOverThePageAndCloseAgain) {
    Make();
    Enter();
    const struct {
        const char* command;
        int subPage;
        void (CCardMainCnt::*cancel)();
    } cases[] = {
        {"chCard", CCardMainCnt::kChoosingCard, &CCardMainCnt::CancelCard},
        {"chTjm", CCardMainCnt::kChoosingModel, &CCardMainCnt::CancelTjm},
        {"chTps", CCardMainCnt::kChoosingScript, &CCardMainCnt::CancelTps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Click(c.command);
        // ASSERT ends the case if the page did not open; the printed message list shows which
        // message box it raised instead.
        ASSERT_EQ(page->subPage(), c.subPage) << ::testing::PrintToString(page->messages());
        modules::CChoicePage* choice = page->choicePage(c.subPage);
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(win::IsWindowVisible(choice->m_hwnd));
        EXPECT_EQ(win::GetParent(choice->m_hwnd), page->m_hwnd);
        EXPECT_EQ(host->subproc, choice);
        EXPECT_FALSE(Visible(*page, "Save"));
        EXPECT_EQ(page->m_hAccelWnd, choice->m_hwnd);
        (page.get()->*c.cancel)();
        EXPECT_EQ(page->subPage(), CCardMainCnt::kNoSubPage);
        EXPECT_EQ(page->choicePage(c.subPage), nullptr);
        EXPECT_EQ(host->subproc, nullptr);
        EXPECT_TRUE(Visible(*page, "Save"));
        EXPECT_EQ(page->m_hAccelWnd, page->m_hwnd);
        // Queued window messages from the closed page are handled before the next case opens
        // another one.
        Pump();
    }
    EXPECT_TRUE(page->messages().empty());
}

// Leaving the page while a choice page is open (Esc after its Create dialog) closes it and
// gives the page its buttons back: entered again, the page works.
TEST_F(CardPageTest, LeavingWithAChoicePageOpenKeepsThePageWorkingOnReentry) {
    Make();
    Enter();
    Click("chCard");
    ASSERT_EQ(page->subPage(), CCardMainCnt::kChoosingCard) << ::testing::PrintToString(page->messages());
    EXPECT_FALSE(Visible(*page, "Save"));
    // LeaveProc still returns 1 while a choice page is open. The checks below show the choice page
    // is gone after DeactiveProc and a pump.
    EXPECT_EQ(page->LeaveProc(), 1);
    page->DeactiveProc();
    Pump();
    EXPECT_EQ(page->subPage(), CCardMainCnt::kNoSubPage);
    EXPECT_EQ(page->choicePage(CCardMainCnt::kChoosingCard), nullptr);
    Enter();
    EXPECT_TRUE(Visible(*page, "Save"));
    EXPECT_TRUE(Visible(*page, "back"));
    EXPECT_NE(page->cardView(), nullptr);
    EXPECT_EQ(page->m_hAccelWnd, page->m_hwnd);
    // A second choice page opening after re-entry shows subPage was reset, not left stuck.
    Click("chTjm");  // and its choices open again
    EXPECT_EQ(page->subPage(), CCardMainCnt::kChoosingModel);
}

TEST_F(CardPageTest, AChoicePageWhoseLayoutIsMissingShowsItsMessage) {
    Make();
    Enter();
    // Each row pairs a choice page's layout file with its command and the message number expected
    // when the file is gone. Removed files stay removed, so each row adds one missing file.
    for (const auto& [file, command, message] :
         {std::tuple{"1-1.cnt", "chCard", 3161}, {"1-2.cnt", "chTjm", 3162}, {"1-3.cnt", "chTps", 3181}}) {
        // Install resolves under share/talkinghead, so this deletes the layout the fixture wrote
        // there.
        fs::remove(Install(std::string("content/") + file));
        Click(command);
        EXPECT_EQ(page->messages().back(), message);
        EXPECT_EQ(page->subPage(), CCardMainCnt::kNoSubPage);
        EXPECT_TRUE(Visible(*page, "Save"));
    }
}

TEST_F(CardPageTest, AnEditorsSavedModelRefreshesOnlyTheOpenModelAlbum) {
    Make();
    Enter();
    // The first argument names what the editor saved: 0 for a model and 1 for a script in these
    // calls. With no sub-page open, the model's preselection stays empty.
    page->OnRefresh(0, "/albums/people", "new.tjm");  // no sub-page: nothing
    EXPECT_EQ(page->preselection(1)[1], "");
    Click("chTps");
    // A model saved while the script choice is open does not touch the model preselection.
    page->OnRefresh(0, "/albums/people", "new.tjm");  // a model while choosing a script
    EXPECT_EQ(page->preselection(1)[1], "");
    // Saved while the script choice is open, the script's album and file become that page's
    // preselection, in slots 0 and 1.
    page->OnRefresh(1, "/albums/hello", "new.tps");
    EXPECT_EQ(page->preselection(2)[0], "/albums/hello");
    EXPECT_EQ(page->preselection(2)[1], "new.tps");
}

TEST_F(CardPageTest, MusicOthersAsksForATuneAndACancelGoesBack) {
    Make();
    Enter();
    panel::CCntComboExControl* music = page->musicList();
    Choose(*page, music, 2);
    EXPECT_EQ(page->musicPath(), Albums("music/tune2.mid"));
    // Cancelled: the list goes back to the tune.
    Choose(*page, music, 3);
    EXPECT_EQ(music->GetCurSel(), 2);
    EXPECT_EQ(page->musicPath(), Albums("music/tune2.mid"));
    // A name without ".mid" gets it; a file that is not there is refused.
    const std::string own = folder.file("mine.mid");
    cardtest::Put(own, "MThd");
    // Answers are used in order, one per dialog. "mine" is answered first, then "gone.mid", which
    // was never written.
    dialogs.answers = {folder.file("mine"), folder.file("gone.mid")};
    Choose(*page, music, 3);
    // ".mid" was added to "mine", which matches the file written above.
    EXPECT_EQ(page->musicPath(), own);
    Choose(*page, music, 3);
    EXPECT_EQ(page->messages(), std::vector<int>{3179});
    EXPECT_EQ(page->musicPath(), own);
    // Three dialogs were asked: the cancelled one and the two answered.
    ASSERT_EQ(dialogs.asked.size(), 3u);
    // The third dialog starts in the folder of the file picked before it.
    EXPECT_EQ(dialogs.asked[2], "music " + folder.path());  // the folder is remembered
    Choose(*page, music, 0);
    EXPECT_EQ(page->musicPath(), "None");
    Choose(*page, page->effectList(), 2);
    EXPECT_EQ(page->effectScriptName(), "rain.js");
    EXPECT_EQ(page->effectTitle(), "Rain");
}

TEST_F(CardPageTest, PreviewShowsTheCardPageAndOkClosesIt) {
    Make();
    Enter();
    Click("chMsg");
    ASSERT_EQ(page->subPage(), CCardMainCnt::kPreviewing) << ::testing::PrintToString(page->messages());
    modules::CPreviewPage* preview = page->previewPage();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->view(), nullptr);
    // The preview view loads the page file the card page wrote for it.
    EXPECT_EQ(preview->view()->page(), page->PreviewPagePath());
    // The card shows in the page with the head speaking in its box; no browser.
    EXPECT_GT(preview->view()->look().box.cx, 0);
    EXPECT_TRUE(preview->view()->look().hasHead);
    EXPECT_NE(preview->view()->HeadWindow(), nullptr) << preview->view()->headError();
    EXPECT_TRUE(preview->view()->HeadPlaying());
    EXPECT_TRUE(cardtest::Exists(page->PreviewPagePath()));
    EXPECT_NE(cardtest::Get(page->PreviewPagePath()).find("file://"), std::string::npos);
    EXPECT_FALSE(Visible(*page, "Send"));
    // Ok is clicked inside the preview page itself, which closes it and returns to the card page.
    preview->ChildClick(preview->GetChildByName("Ok"), "Ok");
    EXPECT_EQ(page->subPage(), CCardMainCnt::kNoSubPage);
    // Closing the preview deletes the page file it wrote.
    EXPECT_FALSE(cardtest::Exists(page->PreviewPagePath()));
    EXPECT_TRUE(Visible(*page, "Send"));
    Pump();
    EXPECT_TRUE(page->messages().empty());
}

TEST_F(CardPageTest, SaveWritesTheArchiveOrItsCabinet) {
    Make();
    Enter();
    const std::string out = folder.file("out");
    fs::create_directories(out);
    // Three answers for three saves. The extension picks what is written: .mht, .cab, and .txt,
    // which writes nothing.
    dialogs.answers = {out + "/card.mht", out + "/card.cab", out + "/card.txt"};
    Click("Save");
    Click("Save");
    Click("Save");
    EXPECT_TRUE(page->messages().empty()) << ::testing::PrintToString(page->messages());
    // The archive begins with the MIME header from header.ini, written by the fixture.
    EXPECT_EQ(cardtest::Get(out + "/card.mht").find("MIME-Version: 1.0"), 0u);
    // A cabinet file starts with the "MSCF" signature.
    EXPECT_EQ(cardtest::Get(out + "/card.cab").substr(0, 4), "MSCF");
    EXPECT_FALSE(cardtest::Exists(out + "/card.txt"));
    // The first dialog shows the filter list, a space and a starting folder that is not checked
    // here. The second starts in the folder of the first answer.
    EXPECT_EQ(dialogs.asked[0].rfind("save CAB Files(*.cab)|*.cab|MHT Files(*.mht)|*.mht|| ", 0), 0u);
    EXPECT_EQ(dialogs.asked[1], "save CAB Files(*.cab)|*.cab|MHT Files(*.mht)|*.mht|| " + out);
    // The answers are used up, so this dialog is cancelled and nothing more is written.
    Click("Save");  // cancelled: nothing
    EXPECT_EQ(dialogs.asked.size(), 4u);
}

TEST_F(CardPageTest, SendMailsTheCabinetAndTheButtonsComeBack) {
    Make();
    Enter();
    const std::string drop = folder.file("drop");
    fs::create_directories(drop);
    setenv("QV_MAIL_DROP", drop.c_str(), 1);
    Click("Send");
    unsetenv("QV_MAIL_DROP");
    EXPECT_TRUE(page->messages().empty()) << ::testing::PrintToString(page->messages());
    int mails = 0;
    for (const auto& e : fs::directory_iterator(drop)) {
        ++mails;
        // Each mail carries the card's cabinet under the attachment name WimboCard.cab.
        EXPECT_NE(cardtest::Get(e.path().string()).find("WimboCard.cab"), std::string::npos);
    }
    EXPECT_EQ(mails, 1);
    // Send is enabled again once sending ends.
    EXPECT_TRUE(win::IsWindowEnabled(page->GetChildResponseHWND(page->GetChildByName("Send"))));

    // A mail program that gives up: 3068, and the buttons are back.
    const std::string bin = folder.file("bin");
    // A mail program that exits with status 1.
    cardtest::Put(bin + "/xdg-email", "#!/bin/sh\nexit 1\n");
    ASSERT_EQ(chmod((bin + "/xdg-email").c_str(), 0700), 0);
    // The desktop names a mail program, which then gives up.
    cardtest::Put(bin + "/xdg-mime", "#!/bin/sh\necho mail.desktop\n");
    ASSERT_EQ(chmod((bin + "/xdg-mime").c_str(), 0700), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The fake programs are put first on PATH so they are found before any real ones. PATH is
    // restored right after the click.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    Click("Send");
    setenv("PATH", oldPath.c_str(), 1);
    // Exactly one message, and no mail, after the mail program fails.
    EXPECT_EQ(page->messages(), std::vector<int>{3068});
    for (const char* child : {"Send", "Save", "chCard", "back"})
        EXPECT_TRUE(win::IsWindowEnabled(page->GetChildResponseHWND(page->GetChildByName(child)))) << child;
}

TEST_F(CardPageTest, SaveAndSendRefuseACardWithFilesMissing) {
    Make();
    Enter();
    // One picture the card needs is removed. Save, Send and preview each show message 3187 and
    // open neither a dialog nor a sub-page.
    fs::remove(Albums("card/cat1/sunny_play.jpg"));
    Click("Save");
    Click("Send");
    Click("chMsg");
    EXPECT_EQ(page->messages(), (std::vector<int>{3187, 3187, 3187}));
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(page->subPage(), CCardMainCnt::kNoSubPage);
}

}  // namespace
}  // namespace cardpagetest

// The card page's life cycle over a small install: its set-up and each of its failures, an
// entry built from the settings, the page without its skin or without a card, the hand-over
// from another page, and what leaving takes away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/CommunicationInfo.h"
#include "modules/card/main/CardCommands.h"
#include "modules/card/main/tests/CardPageFixture.h"
#include "modules/card/settings/CardSettingsFile.h"
#include "modules/card/settings/tests/CardFixture.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CTextToolbarCnt.h"
#include "panel/content/CntControlObject.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/TempDir.h"
#include "platform/io/FileIO.h"
#include "platform/win/Cursor.h"
#include "platform/win/CursorFile.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

namespace cardpagetest {
namespace {

namespace win = platform::win;
namespace fs = std::filesystem;

// A hand-over record of a model and a script (empty: not handed over).
struct HandOver {
    HandOver(const std::string& model, const std::string& script)
        : m(model.begin(), model.end()), s(script.begin(), script.end()) {
        m.push_back(0);
        s.push_back(0);
        info.lpszModel = m.data();
        info.lpszScript = s.data();
    }
    std::vector<char> m, s;
    CommunicationInfo info;
};

TEST_F(CardPageTest, InitialisationFailuresEndTheProgramWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string fatal;
        std::vector<int> messages;
    } cases[] = {
        {"message box skin", [this] { fs::remove(Install("content/message.cnt")); }, "3188", {}},
        {"broken layout",
         [this] { folder.WriteText("share/talkinghead/content/1.cnt", std::string(40, 'x')); }, "3157", {}},
        {"a command child missing", [this] { WritePageLayout("Send"); }, "3108", {3158}},
        {"list skin", [this] { fs::remove(Install("content/listbar.cnt")); }, "3108", {3046}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        host->fatal.clear();
        page = std::make_unique<CCardMainCnt>();
        page->m_pHost = host.get();
        EXPECT_EQ(page->InitProc(), 0);
        ASSERT_EQ(host->fatal.size(), 1u);
        EXPECT_EQ(host->fatal[0].substr(0, 4), c.fatal);
        EXPECT_EQ(page->messages(), c.messages);
        page.reset();
        WriteSkins();
    }
}

TEST_F(CardPageTest, APageNeverInitialisedRefusesItsWork) {
    CCardMainCnt idle;
    idle.ActiveProc();
    EXPECT_EQ(idle.Start(), 0);
    EXPECT_EQ(idle.GetDefaultIni(), 0);
    EXPECT_EQ(idle.SetDefaultIni(), 0);
    EXPECT_EQ(idle.GetMusicIni(), 0);
    EXPECT_EQ(idle.CheckData(), 0);
    std::string item = CardItem();
    EXPECT_EQ(idle.SelectedCard(item.data()), 0);
    EXPECT_EQ(idle.LeaveProc(), 1);
    EXPECT_EQ(idle.cardView(), nullptr);
}

TEST_F(CardPageTest, WithoutItsSkinThePageSaysSoAndTheProgramGoesOn) {
    fs::remove(Install("content/1.cnt"));
    Make();
    EXPECT_FALSE(page->installed());
    EXPECT_TRUE(host->fatal.empty());
    Enter();
    win::HWND shown = win::FindWindowEx(window, nullptr, nullptr, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(win::IsWindowVisible(shown));
    EXPECT_EQ(page->LeaveProc(), 1);
    page->DeactiveProc();
    EXPECT_FALSE(win::IsWindow(shown));
}

// The hand over the page's buttons, the card's play pictures and the text toolbar is the
// resource library's cursor 3996.
TEST_F(CardPageTest, TheHandOverButtonsIsTheResourceLibrarysCursor) {
    const std::string bundle = Install("qvzoresource");
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle + "/resources.txt") << "[Cursors]\n3996=hand-3996.cur\n";
    ASSERT_TRUE(platform::io::WriteFileAtomically(bundle + "/hand-3996.cur",
                                                  win::EncodeCursorFile(win::Surface(2, 2, 0xFF00FF00u), {1, 1})));
    Make();
    Enter();
    ASSERT_NE(page->cardView(), nullptr);
    ASSERT_NE(page->textToolbar(), nullptr);
    struct Case {
        const char* where;
        panel::CContent* panel;
        const char* child;
    };
    const Case cases[] = {
        {"page", page.get(), "chMsg"},
        {"card view", page->cardView(), "Play"},
        {"text toolbar", page->textToolbar(), "%Bold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int index = c.panel->GetChildByName(c.child);
        ASSERT_GE(index, 0);
        win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW));
        c.panel->ChildMouseMove(index, c.child, 0, 1, 1);
        EXPECT_EQ(win::CursorName(win::GetCursor()), "hand-3996.cur");
    }
}

TEST_F(CardPageTest, AnEntryBuildsTheCardFromTheSettings) {
    Make();
    EXPECT_TRUE(host->fatal.empty());
    EXPECT_TRUE(page->installed());
    EXPECT_EQ(win::GetParent(page->m_hwnd), window);
    EXPECT_FALSE(win::IsWindowVisible(page->m_hwnd));
    Enter();
    EXPECT_TRUE(win::IsWindowVisible(page->m_hwnd));
    EXPECT_TRUE(page->messages().empty());
    EXPECT_EQ(page->availability(), CCardMainCnt::kCardReady);
    // The first complete card, model and script of the user's albums (seeded from the install).
    EXPECT_EQ(page->contentPath(), Albums("card/cat1/sunny.cnt"));
    EXPECT_EQ(page->modelPath(), Albums("tjm/people/a.tjm"));
    EXPECT_EQ(page->scriptPath(), Albums("tps/hello/a.tps"));
    ASSERT_NE(page->cardView(), nullptr);
    EXPECT_EQ(win::GetParent(page->cardView()->m_hwnd),
              page->GetChildResponseHWND(page->GetChildByName("Browse")));
    ASSERT_NE(page->textToolbar(), nullptr);
    EXPECT_FALSE(win::IsWindowVisible(page->textToolbar()->m_hwnd));  // no box has the focus
    EXPECT_NE(page->m_hAccel, nullptr);
    EXPECT_EQ(page->m_hAccelWnd, page->m_hwnd);
    // The texts and their fonts reach the edit boxes.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page->cardView()->text(i), page->currentText(i).Text);
        win::HFONT font = reinterpret_cast<win::HFONT>(
            win::SendMessage(page->cardView()->edit(i)->ControlWindow(), win::WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        win::LOGFONT lf{};
        win::GetObject(font, sizeof lf, &lf);
        EXPECT_EQ(lf.lfHeight, -12);
    }
    EXPECT_STREQ(page->currentText(0).Text, "Enter Receiver");
    // The background with the texts, in the private temporary folder.
    EXPECT_EQ(page->backgroundPath(), platform::io::ProcessTempPath() + "/sunny.jpg");
    EXPECT_TRUE(cardtest::Exists(page->backgroundPath()));
    // The lists: None, two tunes, Others; None and two effects.
    ASSERT_NE(page->musicList(), nullptr);
    EXPECT_EQ(page->musicList()->ItemCount(), 4);
    EXPECT_EQ(page->musicList()->GetItemText(1), "Tune one");
    EXPECT_EQ(page->effectList()->ItemCount(), 3);
    EXPECT_EQ(page->effectList()->GetItemText(2), "Rain");
    // The page's lists and the toolbar's in the font their strings give: Arial, 12 pixels.
    const struct {
        const char* what;
        panel::CCntComboExControl* list;
    } lists[] = {{"music", page->musicList()},
                 {"effect", page->effectList()},
                 {"face", page->textToolbar()->faceList()},
                 {"size", page->textToolbar()->sizeList()}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        ASSERT_NE(l.list, nullptr);
        ASSERT_NE(l.list->Font(), nullptr);
        win::LOGFONT lf{};
        ASSERT_NE(win::GetObject(l.list->Font(), sizeof lf, &lf), 0);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        EXPECT_EQ(lf.lfHeight, -12);
    }
}

TEST_F(CardPageTest, AnEntryThatCannotBuildTheCardSaysWhy) {
    Make();
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::vector<int> messages;
    } cases[] = {
        {"toolbar layout", [this] { fs::remove(Install("content/TxtTB.cnt")); }, {3168}},
        {"card layout", [this] { folder.WriteText("data/card/cat1/sunny.cnt", std::string(40, 'x')); }, {3091}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        Enter();
        EXPECT_EQ(page->messages(), c.messages);
        EXPECT_EQ(page->cardView(), nullptr);
        EXPECT_EQ(page->LeaveProc(), 1);
        page->DeactiveProc();
        WriteSkins();
        page = nullptr;
        Make();
    }
}

TEST_F(CardPageTest, DestroyingThePageLetsGoOfItsWindowAndKeys) {
    Make();
    Enter();
    win::HWND panel = page->m_hwnd;
    EXPECT_EQ(page->LeaveProc(), 1);
    page->DeactiveProc();
    EXPECT_FALSE(win::IsWindowVisible(panel));
    EXPECT_EQ(page->DestroyProc(), 1);
    EXPECT_FALSE(win::IsWindow(panel));
    EXPECT_EQ(page->m_hAccel, nullptr);
}

TEST_F(CardPageTest, WithoutACardThePageOpensEmptyAndHasNothingToPreview) {
    fs::remove_all(Install("card"));
    Make();
    Enter();
    EXPECT_EQ(page->availability(), CCardMainCnt::kNoCard);
    EXPECT_EQ(page->cardView(), nullptr);
    EXPECT_EQ(page->messages(), std::vector<int>{3053});
    Click("chMsg");
    EXPECT_EQ(page->messages(), (std::vector<int>{3053, 3185}));
    EXPECT_EQ(page->subPage(), CCardMainCnt::kNoSubPage);
}

TEST_F(CardPageTest, AHandedOverSelectionOutlivesTheSettingsUntilTheNextEntry) {
    Make();
    Enter();
    EXPECT_EQ(page->LeaveProc(), 1);
    page->DeactiveProc();
    const std::string model = Albums("tjm/people/b.tjm"), script = Albums("tps/hello/b.tps");
    fs::copy_file(Albums("tjm/people/a.tjm"), model);
    fs::copy_file(Albums("tps/hello/a.tps"), script);
    std::vector<char> m(model.begin(), model.end()), s(script.begin(), script.end());
    m.push_back(0);
    s.push_back(0);
    CommunicationInfo other;
    other.nCode = 1;
    other.lpszModel = m.data();
    page->OnCommunication(&other);
    EXPECT_FALSE(page->fromOutside());
    CommunicationInfo record;
    record.lpszModel = m.data();
    record.lpszScript = s.data();
    page->OnCommunication(&record);
    EXPECT_TRUE(page->fromOutside());
    Enter();
    EXPECT_EQ(page->modelPath(), model);
    EXPECT_EQ(page->scriptPath(), script);
    EXPECT_FALSE(page->fromOutside());
    // The next entry shows the page as it was left, the files handed over with it.
    page->LeaveProc();
    page->DeactiveProc();
    Enter();
    EXPECT_EQ(page->modelPath(), model);
    EXPECT_EQ(page->scriptPath(), script);
    // A model remembered as the last one used wins over the settings, and its album opens
    // there; a model handed over wins over the remembered one.
    page->LeaveProc();
    page->DeactiveProc();
    const std::string last = Albums("tjm/people/c.tjm");
    fs::copy_file(model, last);
    std::vector<char> l(last.begin(), last.end());
    l.push_back(0);
    ASSERT_EQ(CQVZOProcBase::SetDocumentPath(QVZODOC_LAST_MODEL_FILE, l.data()), 1);
    Enter();
    EXPECT_EQ(page->modelPath(), last);
    EXPECT_EQ(page->preselection(1)[1], "c.tjm");
    page->LeaveProc();
    page->DeactiveProc();
    page->OnCommunication(&record);
    Enter();
    EXPECT_EQ(page->modelPath(), model);
    EXPECT_EQ(page->scriptPath(), script);
    EXPECT_EQ(page->preselection(1)[1], "b.tjm");
}

TEST_F(CardPageTest, AFileHandedOverAloneIsShownWithTheSettingsOtherFile) {
    Make();
    const std::string model = Albums("tjm/people/b.tjm"), script = Albums("tps/hello/b.tps");
    fs::copy_file(Albums("tjm/people/a.tjm"), model);
    fs::copy_file(Albums("tps/hello/a.tps"), script);
    const struct {
        std::string model, script;  // handed over; empty: not
        std::string shownModel, shownScript;
    } cases[] = {
        {"", script, Albums("tjm/people/a.tjm"), script},  // the settings' model on the first entry
        {model, "", model, script},                        // later the script the page was left with
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + " " + c.script);
        std::vector<char> m(c.model.begin(), c.model.end()), s(c.script.begin(), c.script.end());
        m.push_back(0);
        s.push_back(0);
        CommunicationInfo record;
        record.lpszModel = m.data();
        record.lpszScript = s.data();
        page->OnCommunication(&record);
        Enter();
        EXPECT_EQ(page->modelPath(), c.shownModel);
        EXPECT_EQ(page->scriptPath(), c.shownScript);
        page->LeaveProc();
        page->DeactiveProc();
    }
}

// Files handed over while the page is current: the host enters the page again (put away,
// then started), and the page keeps what the user made on it: the texts typed, the music
// chosen, and the file that was not handed over.
TEST_F(CardPageTest, FilesHandedOverWhileThePageIsOpenKeepTheUsersWork) {
    Make();
    const std::string model = Albums("tjm/people/b.tjm"), script = Albums("tps/hello/b.tps");
    const std::string chosenScript = Albums("tps/hello/c.tps");
    fs::copy_file(Albums("tjm/people/a.tjm"), model);
    fs::copy_file(Albums("tps/hello/a.tps"), script);
    fs::copy_file(Albums("tps/hello/a.tps"), chosenScript);
    const struct {
        std::string model, script;  // handed over; empty: not
        std::string shownScript;
    } cases[] = {
        {model, script, script},
        {model, "", chosenScript},  // the script the user chose stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model + " " + c.script);
        Enter();
        std::vector<char> chosen(chosenScript.begin(), chosenScript.end());
        chosen.push_back(0);
        ASSERT_EQ(page->SelectedTps(chosen.data()), 1);
        const char* typed[] = {"Dear Emile", "Happy birthday!\r\nSee you soon", "Ann"};
        for (int i = 0; i < 3; ++i) page->cardView()->edit(i)->SetText(typed[i]);
        const int tune = page->musicList()->GetCurSel() == 1 ? 2 : 1;
        page->musicList()->SetCurSel(tune, 1);
        panel::CCntControl list{};
        list.object = page->musicList();
        page->OnCntCommand(&list, panel::kPopupChosen, 0, nullptr);
        const std::string music = page->musicPath();

        HandOver record(c.model, c.script);
        page->OnCommunication(&record.info);
        // As the host enters the current page again.
        page->OnProcChanged(1, 1);
        ASSERT_EQ(page->LeaveProc(), 1);
        page->DeactiveProc();
        Enter();

        EXPECT_EQ(page->modelPath(), c.model);
        EXPECT_EQ(page->scriptPath(), c.shownScript);
        ASSERT_NE(page->cardView(), nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(page->cardView()->text(i), typed[i]) << i;
            EXPECT_STREQ(page->currentText(i).Text, typed[i]) << i;
        }
        EXPECT_EQ(page->musicPath(), music);
        EXPECT_EQ(page->musicList()->GetCurSel(), tune);
        // Entered again the ordinary way, the page shows the same work.
        page->OnProcChanged(1, 0);
        page->LeaveProc();
        page->DeactiveProc();
        Enter();
        EXPECT_STREQ(page->currentText(2).Text, "Ann");
        EXPECT_EQ(page->musicPath(), music);
        page->LeaveProc();
        page->DeactiveProc();
    }
}

// What the user made on the page stays for the rest of the program's run: left for another
// page and entered again, it shows the texts typed, their fonts, the music, the effect and
// the switches as they were left; the settings file changes only through "Keep settings".
TEST_F(CardPageTest, LeavingForAnotherPageAndComingBackKeepsTheWork) {
    Make();
    Enter();
    const std::string settingsFile = folder.path() + "/config/DefaultCardTemp.ini";
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = slurp(settingsFile);
    ASSERT_FALSE(before.empty());
    const char* typed[] = {"Liebe Oma \xC3\x89lise", "Happy birthday!\r\nSee you soon", "Ann"};
    for (int i = 0; i < 3; ++i) page->cardView()->edit(i)->SetText(typed[i]);
    // The sender's font made bold and larger through the toolbar.
    page->EditFocus(page->cardView()->edit(2)->ControlWindow());
    page->FontBoldClicked();
    const int bold = page->currentText(2).Font.Bold;
    std::vector<int> chosen;
    for (panel::CCntComboExControl* list : {page->musicList(), page->effectList()}) {
        ASSERT_GT(list->ItemCount(), 1);
        const int line = list->GetCurSel() == 1 ? 0 : 1;
        list->SetCurSel(line, 1);
        panel::CCntControl control{};
        control.object = list;
        page->OnCntCommand(&control, panel::kPopupChosen, 0, nullptr);
        chosen.push_back(line);
    }
    const std::string music = page->musicPath(), effect = page->effectScriptName();
    const int loop = 1 - page->loop(), autoPlay = 1 - page->autoPlay();
    Click("%Loop");
    Click("%AutoPlay");

    // To the main page and back, twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        page->OnProcChanged(1, 0);
        ASSERT_EQ(page->LeaveProc(), 1);
        page->DeactiveProc();
        EXPECT_EQ(page->cardView(), nullptr);
        page->OnProcChanged(0, 1);
        Enter();
        ASSERT_NE(page->cardView(), nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(page->cardView()->text(i), typed[i]) << i;
            EXPECT_STREQ(page->currentText(i).Text, typed[i]) << i;
        }
        EXPECT_EQ(page->currentText(2).Font.Bold, bold);
        EXPECT_EQ(page->musicPath(), music);
        EXPECT_EQ(page->musicList()->GetCurSel(), chosen[0]);
        EXPECT_EQ(page->effectScriptName(), effect);
        EXPECT_EQ(page->effectList()->GetCurSel(), chosen[1]);
        EXPECT_EQ(page->loop(), loop);
        EXPECT_EQ(page->autoPlay(), autoPlay);
        EXPECT_EQ(page->IsChildChecked(page->GetChildByName("%Loop")), loop);
        EXPECT_EQ(slurp(settingsFile), before) << "the settings changed without Keep settings";
    }
    // "Keep settings" writes them.
    Click("SaveD");
    EXPECT_EQ(card::settings::ReadCardSettings(settingsFile).texts[2], "Ann");
}

TEST_F(CardPageTest, LeavingRemovesThePreviewPageAndTheWorkFolder) {
    Make();
    Enter();
    Click("chMsg");
    ASSERT_EQ(page->subPage(), CCardMainCnt::kPreviewing) << ::testing::PrintToString(page->messages());
    const std::string temp = platform::io::ProcessTempPath();
    ASSERT_TRUE(cardtest::Exists(temp + "/temp.htm"));
    auto workFolders = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(temp))
            if (e.path().filename().string().rfind("cardwork-", 0) == 0) ++n;
        return n;
    };
    EXPECT_EQ(workFolders(), 1);
    EXPECT_EQ(page->LeaveProc(), 1);
    page->DeactiveProc();
    EXPECT_FALSE(cardtest::Exists(temp + "/temp.htm"));
    EXPECT_EQ(workFolders(), 0);
    EXPECT_EQ(page->cardView(), nullptr);
    EXPECT_EQ(page->textToolbar(), nullptr);
    EXPECT_EQ(page->previewPage(), nullptr);
    EXPECT_EQ(host->subproc, nullptr);
}

}  // namespace
}  // namespace cardpagetest

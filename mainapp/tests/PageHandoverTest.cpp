// The hand-over between the file manager, the card and the messenger page through the real
// host: "send1" and "send2" switch pages and every page receives the record in slot order;
// and a switch, a second start's "/f" request or an exit that comes while the file
// manager's export runs waits for the export's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/CommunicationInfo.h"
#include "mainapp/editors/CommunicationWindow.h"
#include "mainapp/tests/MainHostFixture.h"
#include "modules/card/CCardMainCnt.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/MgrTables.h"
#include "modules/filemanager/tests/FakeMgrParts.h"
#include "modules/messenger/CMsgMainCnt.h"
#include "panel/dialogs/ContentMessageBox.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"

using namespace mainapp;
using namespace mainapptest;
namespace fs = std::filesystem;
namespace win = platform::win;

namespace {

std::string Source(const std::string& relative) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + relative;
}

// What a page received: "<slot> <code> <model> <script> <reserved>".
std::string Received(int slot, const void* record) {
    const auto* info = static_cast<const CommunicationInfo*>(record);
    auto text = [](const char* s) { return std::string(s && *s ? s : "-"); };
    return std::to_string(slot) + " " + std::to_string(info->nCode) + " " + text(info->lpszModel) + " " +
           text(info->lpszScript) + " " + std::to_string(info->nReserved);
}

// The real pages, noting each record they receive before they take it.
class RecordingCard final : public CCardMainCnt {
public:
    explicit RecordingCard(Log* log) : log_(log) {}
    void OnCommunication(void* record) override {
        log_->push_back(Received(1, record));
        CCardMainCnt::OnCommunication(record);
    }

private:
    Log* log_;
};

class RecordingMessenger final : public CMsgMainCnt {
public:
    explicit RecordingMessenger(Log* log) : log_(log) {}
    void OnCommunication(void* record) override {
        log_->push_back(Received(2, record));
        CMsgMainCnt::OnCommunication(record);
    }

private:
    Log* log_;
};

class RecordingFileManager final : public CAlbumMgrMainCnt {
public:
    explicit RecordingFileManager(Log* log) : log_(log) {}
    RecordingFileManager(Log* log, PartsMaker parts) : CAlbumMgrMainCnt(std::move(parts)), log_(log) {}
    void OnCommunication(void* record) override {
        log_->push_back(Received(6, record));
        CAlbumMgrMainCnt::OnCommunication(record);
    }

private:
    Log* log_;
};

class PageHandover : public MainHost {
protected:
    void SetUp() override {
        MainHost::SetUp();
        std::string error;
        for (const char* library : {FAKE_ALBUM_PATH, QVPHOTOPLAYER_PATH, QVPACK_PATH})
            ASSERT_TRUE(platform::dispatch::Succeeded(platform::dispatch::RegisterLibrary(library, false, &error)))
                << error;
        const std::string docs = home.path() + "/docs";
        fs::create_directories(docs);
        model = docs + "/ann.tjm";
        script = docs + "/hello.tps";
        fs::copy_file(Source("data/models/astronaut.tjm"), model);
        fs::copy_file(Source("data/samples/greeting.tps"), script);
        services.makePage = [this](int slot) -> CQVZOProcBase* {
            switch (slot) {
            case 1: return card = new RecordingCard(&received);
            case 2: return messenger = new RecordingMessenger(&received);
            case 6: return manager = new RecordingFileManager(&received);
            default: return nullptr;
            }
        };
        // Message boxes are noted with their text and closed.
        answerBoxes = [this](win::HWND dialog) {
            auto* shown = reinterpret_cast<panel::CContentDialog*>(win::GetWindowLongPtr(dialog, win::DWL_USER));
            if (auto* box = dynamic_cast<panel::CContentMessageBox*>(shown)) boxes.push_back(box->ShownText());
            win::EndDialog(dialog, win::IDOK);
        };
    }

    // The file manager current with what is selected in its albums, as the albums report it.
    void OpenFileManager(bool withModel, bool withScript) {
        host->iGotoProcedure(6);
        ASSERT_EQ(host->pages().current(), 6);
        if (withModel) manager->OnSelectTJMFile((home.path() + "/docs").c_str(), model.c_str());
        if (withScript) manager->OnSelectTPSFile((home.path() + "/docs").c_str(), script.c_str());
        received.clear();
        win::SetDialogResponder(answerBoxes);
    }
    void Click(CQVZOProcBase* page, const char* name) {
        const int child = page->GetChildByName(name);
        ASSERT_GE(child, 0) << name;
        page->ChildClick(child, name);
    }

    std::string model, script;
    RecordingCard* card = nullptr;
    RecordingMessenger* messenger = nullptr;
    RecordingFileManager* manager = nullptr;
    Log received, boxes;
    std::function<void(win::HWND)> answerBoxes;
};

TEST_F(PageHandover, SendHandsTheSelectionToTheCardOrTheMessenger) {
    const struct {
        const char* button;
        int page;  // where it goes
        int code;
    } cases[] = {{"send2", 2, 1}, {"send1", 1, 0}};
    for (const auto& c : cases) {
        Run([&] {
            OpenFileManager(true, true);
            Click(manager, c.button);
            EXPECT_EQ(host->pages().current(), c.page) << c.button;
            const std::string record = std::to_string(c.code) + " " + model + " " + script + " 0";
            EXPECT_EQ(received, (Log{"1 " + record, "2 " + record, "6 " + record})) << c.button;
            EXPECT_TRUE(boxes.empty()) << c.button << ": " << boxes.front();
            // The page it went to shows them.
            if (c.page == 2) {
                EXPECT_EQ(messenger->settings().modelPath, model);
                EXPECT_EQ(messenger->settings().scriptPath, script);
                EXPECT_EQ(messenger->albumMemory(1).file, "ann.tjm");
                EXPECT_EQ(messenger->albumMemory(2).file, "hello.tps");
            } else {
                EXPECT_EQ(card->modelPath(), model);
                EXPECT_EQ(card->scriptPath(), script);
            }
        });
        EXPECT_TRUE(Traced("switch 6 -> " + std::to_string(c.page))) << c.button;
        trace.clear();
    }
}

TEST_F(PageHandover, SendWithAModelOnlyAsksForTheScriptAndStays) {
    Run([&] {
        OpenFileManager(true, false);
        Click(manager, "send1");
        EXPECT_EQ(host->pages().current(), 6);
        EXPECT_TRUE(received.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], manager->parts()->Text(filemanager::text::kSelectScript));
        EXPECT_FALSE(manager->modelTab());  // the script tab shows
    });
    EXPECT_FALSE(Traced("switch 6 -> 1"));
}

// A second start hands a model and a script to the card page while it is open, after the
// user chose another model there: the page shows the handed files, and they are the last ones
// taken from then on.
TEST_F(PageHandover, FilesHandedToTheOpenCardPageReplaceTheModelChosenBefore) {
    const std::string chosen = home.path() + "/docs/bea.tjm";
    fs::copy_file(model, chosen);
    Run([&] {
        host->iGotoProcedure(1);
        ASSERT_EQ(host->pages().current(), 1);
        std::vector<char> path(chosen.begin(), chosen.end());
        path.push_back(0);
        ASSERT_EQ(card->SelectedTjm(path.data()), 1);  // remembered as the last model
        trace.clear();
        host->ReplyOpenFiles(model, script);
        Pump();
        EXPECT_TRUE(Traced("switch 1 -> 1"));
        EXPECT_EQ(card->modelPath(), model);
        EXPECT_EQ(card->scriptPath(), script);
        // Back on the page later: the handed files, not the model chosen before.
        host->iGotoProcedure(0);
        host->iGotoProcedure(1);
        EXPECT_EQ(card->modelPath(), model);
        EXPECT_EQ(card->scriptPath(), script);
    });
}

TEST_F(PageHandover, ANewRunForgetsTheDocumentsAPageRemembered) {
    Run([&] {
        OpenFileManager(true, true);
        Click(manager, "send2");  // the file manager remembers both on leaving
        char path[kQVZODocPathSize] = {};
        EXPECT_NE(host->GetDocumentPath(QVZODOC_LAST_MODEL_FILE, nullptr, path), nullptr);
    });
    Run([&] {
        EXPECT_EQ(CQVZOProcBase::m_ptszDocPath[QVZODOC_LAST_MODEL_FILE], nullptr);
        EXPECT_EQ(CQVZOProcBase::m_ptszDocPath[QVZODOC_LAST_SCRIPT_FILE], nullptr);
        // The file manager starts without a selection.
        host->iGotoProcedure(6);
        EXPECT_FALSE(manager->modelSelected());
        EXPECT_FALSE(manager->scriptSelected());
    });
}

// ---- an export in progress ------------------------------------------------------------------

// The file manager working through stand-ins whose export runs the steps the test gives
// while it "runs"; the other pages log what the host asks of them.
class ExportWait : public MainHost {
protected:
    void SetUp() override {
        MainHost::SetUp();
        services.makePage = [this](int slot) -> CQVZOProcBase* {
            if (slot == 3 || slot == 4) return nullptr;
            if (slot != 6) return new LogPage(slot, &log);
            manager = new RecordingFileManager(&received, [this](CAlbumMgrMainCnt&) {
                auto parts = std::make_unique<mgrtest::FakeMgrParts>(&partsLog);
                parts->exportScript.whileRunning = [this] {
                    trace.push_back("export runs");
                    if (whileExporting) whileExporting();
                    // The progress dialog serves the message loop until the export ends.
                    Pump();
                    trace.push_back("export ends");
                };
                return parts;
            });
            return manager;
        };
    }
    void StartExport() {
        host->iGotoProcedure(6);
        ASSERT_EQ(host->pages().current(), 6);
        manager->OnSelectTJMFile("/albums/tjm", "/albums/tjm/ann.tjm");
        manager->OnSelectTPSFile("/albums/tps", "/albums/tps/hello.tps");
        Take();
        manager->Command(filemanager::kCmdExport);
    }
    size_t At(const std::string& line) const {
        return size_t(std::find(trace.begin(), trace.end(), line) - trace.begin());
    }

    RecordingFileManager* manager = nullptr;
    Log received, partsLog;
    std::function<void()> whileExporting;
};

TEST_F(ExportWait, ASwitchDuringTheExportIsCarriedOutOnceAfterIt) {
    Run([&] {
        whileExporting = [&] {
            host->iGotoProcedure(1);  // held
            win::PostMessage(host->dialog(), CMainHostDlg::kGotoPageMessage, 2, 0);  // replaces it
        };
        StartExport();
        EXPECT_EQ(host->pages().current(), 2);
        EXPECT_EQ(Take(), (Log{"p2 start", "p2 activate"}));  // the card was never started
    });
    EXPECT_LT(At("switch 6 -> 1 held"), At("export ends"));
    EXPECT_LT(At("switch 6 -> 2 held"), At("export ends"));
    EXPECT_GT(At("switch 6 -> 2"), At("export ends"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "switch 6 -> 2"), 1);
    EXPECT_FALSE(Traced("switch 6 -> 1"));
    const auto shown = std::find(partsLog.begin(), partsLog.end(), "message T11021");
    EXPECT_LT(shown - partsLog.begin(), std::find(partsLog.begin(), partsLog.end(), "teardown") - partsLog.begin())
        << "the result is shown before the page is left";
}

TEST_F(ExportWait, AFileManagerRequestDuringTheExportLeavesItAlone) {
    Run([&] {
        whileExporting = [&] {
            // A second start with "/f", as its copy-data request arrives.
            const win::HWND window = win::FindWindow(editors::kCommunicationClass, nullptr);
            ASSERT_NE(window, nullptr);
            win::COPYDATASTRUCT data{};
            data.dwData = editors::kOpenFileManager;
            win::SendMessage(window, win::WM_COPYDATA, 0, reinterpret_cast<win::LPARAM>(&data));
            // And one that was on its way before the file manager came.
            win::PostMessage(host->dialog(), CMainHostDlg::kGotoPageMessage, 6, 0);
        };
        StartExport();
        EXPECT_EQ(host->pages().current(), 6);
        EXPECT_TRUE(manager->parts());  // still built
    });
    EXPECT_LT(At("switch 6 -> 6 refused"), At("export ends"));
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("switch", 0) == 0; }),
              3);  // to the main page, to the file manager, and the refusal
    EXPECT_EQ(std::count(partsLog.begin(), partsLog.end(), "panel"), 1) << "the page was not started again";
}

TEST_F(ExportWait, AnExitDuringTheExportEndsTheProgramAfterIt) {
    const struct {
        const char* name;
        std::function<void(CMainHostDlg&)> exit;
    } cases[] = {
        {"exit command", [](CMainHostDlg& h) { h.iPostExit(); }},
        {"system close", [](CMainHostDlg& h) {
             win::PostMessage(h.dialog(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
         }},
    };
    for (const auto& c : cases) {
        trace.clear();
        partsLog.clear();
        Run([&] {
            whileExporting = [&] {
                c.exit(*host);
                host->iGotoProcedure(2);  // held, then dropped: the program ends
            };
            StartExport();
        });
        EXPECT_LT(At("end 0"), At("export ends")) << c.name;
        EXPECT_LT(At("export ends"), At("torn down")) << c.name;
        EXPECT_TRUE(Traced("switch -> 2 dropped: the program ends")) << c.name;
        EXPECT_FALSE(Traced("switch 6 -> 2")) << c.name;
        EXPECT_EQ(std::count(partsLog.begin(), partsLog.end(), "message T11021"), 1) << c.name;
    }
}

}  // namespace

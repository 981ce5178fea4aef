/*
 * Test doubles for MgrPageParts and the CQVZOProcInterface host, both appending to one vector of
 * strings owned by the test, so a single log keeps window calls and host calls in their true
 * order. The public answer fields are read at the moment of each call, so a test sets them before
 * the call it is checking. The record fields (messages, questions, dialogFolders, exportCalls)
 * keep arguments for later checks. Parts and host only borrow the log, so it must outlive both.
 */
#pragma once
// Stand-ins for the file manager page's windows and the host it reports to: every call is
// written into a log, every answer is set by the test.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcInterface.h"
#include "modules/filemanager/main/MgrPageParts.h"

namespace mgrtest {

// ExportMedia returns answer, GetLastErrorCode returns code, and outputFolder becomes the
// session's default path only when answer is true.
struct ExportScript {
    bool answer = true;
    int16_t code = 0;
    std::string outputFolder = "/exports/now";
    // Runs inside ExportMedia, as the messages its progress dialog serves would.
    std::function<void()> whileRunning = {};
};

class FakeMgrParts : public filemanager::MgrPageParts {
public:
    explicit FakeMgrParts(std::vector<std::string>* log) : log_(log) {}

    // ---- answers -----------------------------------------------------------------------------------
    bool panelBuilds = true, previewBuilds = true, tabsBuild = true;
    // CategoryPath indexes this array by AlbumSide, so only the sides 0 and 1 have an entry.
    std::string categories[2];
    // AskOverwrite uses these front first, one per question. Once the queue is empty, every
    // further question is answered Closed.
    std::deque<filemanager::OverwriteAnswer> overwriteAnswers;
    bool dialogOk = true;
    std::vector<std::string> chosenFiles;
    std::string chosenFile;
    // RunCreateDialog returns this value as it is, and ComboMedia returns comboMedia whatever
    // control it is given; both default to -1.
    int createChoice = -1;
    int comboMedia = -1;
    // When false, OpenExport logs "export host" and returns null instead of a session.
    bool exportOpens = true;
    ExportScript exportScript;
    int integration = 0;
    // Apply returns this after logging its action, model and script.
    int applyAnswer = 1;

    // ---- what happened -------------------------------------------------------------------------------
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> dialogFolders;
    std::vector<std::string> exportCalls;

    // The comma operator logs first and then yields the flag as the return value.
    bool BuildPanel() override { return Note("panel"), panelBuilds; }
    bool BuildPreview() override { return Note("preview"), previewBuilds; }
    void Preselect(filemanager::AlbumSide a, const std::string& folder, const std::string& file) override {
        Note("preselect " + std::to_string(a) + " " + folder + " " + file);
    }
    void BuildAlbums(bool modelTab) override { Note(std::string("albums ") + (modelTab ? "model" : "script")); }
    bool BuildTabs(bool modelTab) override {
        Note(std::string("tabs ") + (modelTab ? "model" : "script"));
        return tabsBuild;
    }
    void TearDown() override { Note("teardown"); }
    void EnableChild(const char* name, bool on) override { Note(std::string(on ? "enable " : "disable ") + name); }
    void PressChild(const char* name, bool pressed) override { Note(std::string(pressed ? "press " : "release ") + name); }
    void ShowTab(bool modelTab) override { Note(std::string("show ") + (modelTab ? "model" : "script")); }
    void EnableTabEdit(filemanager::AlbumSide tab, bool on) override {
        Note("edit " + std::to_string(tab) + (on ? " on" : " off"));
    }
    int ComboMedia(const panel::CCntControl*) override { return comboMedia; }
    void BusyCursor() override {}
    void RestoreCursor() override {}
    void HandCursor() override { Note("hand"); }
    std::string Text(int id) override;
    void Message(const std::string& text) override {
        messages.push_back(text);
        Note("message " + text);
    }
    // The question text is recorded even when the queue is empty, so questions.size() counts every
    // question asked.
    filemanager::OverwriteAnswer AskOverwrite(const std::string& text) override {
        questions.push_back(text);
        if (overwriteAnswers.empty()) return filemanager::OverwriteAnswer::Closed;
        const auto a = overwriteAnswers.front();
        overwriteAnswers.pop_front();
        return a;
    }
    // The output is written only when dialogOk is true; a cancelled dialog leaves the caller's
    // vector as it was. Its "open " prefix matches the one Open(path) logs, so the log line alone
    // does not show which of the two ran.
    bool ChooseFiles(const std::string& filter, const std::string& folder, std::vector<std::string>* files) override {
        Note("open " + filter);
        dialogFolders.push_back(folder);
        if (dialogOk) *files = chosenFiles;
        return dialogOk;
    }
    bool ChooseSaveFile(const std::string& filter, const std::string& folder, std::string* file) override {
        Note("save " + filter);
        dialogFolders.push_back(folder);
        if (dialogOk) *file = chosenFile;
        return dialogOk;
    }
    bool ChooseWaveFile(const std::string& filter, const std::string& folder, std::string* file) override {
        Note("wave " + filter);
        dialogFolders.push_back(folder);
        if (dialogOk) *file = chosenFile;
        return dialogOk;
    }
    bool ChooseImageFile(const std::string& filter, const std::string& folder, std::string* file) override {
        Note("image " + filter);
        dialogFolders.push_back(folder);
        if (dialogOk) *file = chosenFile;
        return dialogOk;
    }
    int RunCreateDialog(modules::CreateKind kind) override {
        Note(kind == modules::CreateKind::Image ? "create image" : "create message");
        return createChoice;
    }
    void Open(const std::string& path) override { Note("open " + path); }
    // Returns the configured text for side a, or an empty string if the test never set it.
    std::string CategoryPath(filemanager::AlbumSide a) override { return categories[a]; }
    void RefreshThumbnail(filemanager::AlbumSide a) override { Note("refresh " + std::to_string(a)); }
    void EnableWeb(filemanager::AlbumSide a, bool on) override { Note("web " + std::to_string(a) + (on ? " on" : " off")); }
    void SelectAndRefresh(filemanager::AlbumSide a, const std::string& folder, const std::string& file) override {
        Note("reselect " + std::to_string(a) + " " + folder + " " + file);
    }
    void Play() override { Note("play"); }
    void Stop() override { Note("stop"); }
    void Pause() override { Note("pause"); }
    void LoadTjm(const std::string& path) override { Note("load tjm " + path); }
    void LoadTps(const std::string& path) override { Note("load tps " + path); }
    void NewModelSelected() override { Note("new model"); }
    std::unique_ptr<filemanager::ExportSession> OpenExport() override;
    int ProductIntegration(const char* product, const char* version) override {
        Note(std::string("integration ") + product + " " + version);
        return integration;
    }
    int Apply(int action, const std::string& model, const std::string& script) override {
        Note("apply " + std::to_string(action) + " " + model + " " + script);
        return applyAnswer;
    }

    // Public so that FakeExport and the tests can add their own lines to the same log.
    void Note(const std::string& line) { log_->push_back(line); }

private:
    std::vector<std::string>* log_;
};

// A host that writes what the page asks of it into the same kind of log.
class RecordingHost final : public CQVZOProcInterface {
public:
    // The log is borrowed, not owned, exactly as in FakeMgrParts, so both can share one vector.
    explicit RecordingHost(std::vector<std::string>* log) : log_(log) {}
    int iFireCommunication(void* record) override;
    int iGotoProcedure(int page) override {
        log_->push_back("goto " + std::to_string(page));
        return 1;
    }
    // All three launch entry points share Launch and differ only in the leading word of their log
    // line.
    int iLaunchDovazoz(QVZOLAUNCHINFO* info, int n) override { return Launch("fitting", info, n); }
    int iLaunchExpression(QVZOLAUNCHINFO* info, int n) override { return Launch("expression", info, n); }
    int iLaunchWeb(QVZOLAUNCHINFO* info, int n) override { return Launch("web", info, n); }
    // A null text is logged as empty rather than being turned into a string.
    void iErrorExit(const char* text, int code) override {
        log_->push_back("error exit " + std::string(text ? text : "") + " " + std::to_string(code));
    }

private:
    int Launch(const char* editor, QVZOLAUNCHINFO* info, int n);
    std::vector<std::string>* log_;
};

}  // namespace mgrtest

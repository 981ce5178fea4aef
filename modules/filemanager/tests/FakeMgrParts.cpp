/*
 * Implements the export session, text lookup and host logging used by the tests.
 * FakeMgrParts::OpenExport logs "export host" before checking exportOpens, so even a refused open
 * leaves a trace. The session it returns logs "export host gone" when destroyed, which lets tests
 * place its lifetime among the other logged calls. RecordingHost turns each communication or
 * launch record into one space-separated log line.
 */
#include "modules/filemanager/tests/FakeMgrParts.h"

#include "common/CommunicationInfo.h"

namespace mgrtest {

namespace {

class FakeExport final : public filemanager::ExportSession {
public:
    FakeExport(FakeMgrParts& parts, const ExportScript& script) : parts_(parts), script_(script) {}
    ~FakeExport() override { parts_.Note("export host gone"); }
    void SetTjmName(const std::string& p) override { parts_.exportCalls.push_back("tjm " + p); }
    void SetTpsName(const std::string& p) override { parts_.exportCalls.push_back("tps " + p); }
    void SetDefaultPath(const std::string& f) override {
        parts_.exportCalls.push_back("folder " + f);
        folder_ = f;
    }
    std::string DefaultPath() override { return folder_; }
    // The order is fixed: record the call, run the whileRunning hook (which may log lines of its
    // own), then log "export returns". A test can therefore see which lines came while the export
    // was running. Only a true answer moves folder_ to outputFolder. After a failure, DefaultPath
    // still gives the last SetDefaultPath value.
    bool ExportMedia(int16_t media) override {
        parts_.exportCalls.push_back("export " + std::to_string(media));
        if (script_.whileRunning) script_.whileRunning();
        parts_.Note("export returns");
        if (script_.answer) folder_ = script_.outputFolder;
        return script_.answer;
    }
    int16_t GetLastErrorCode() override { return script_.code; }

private:
    FakeMgrParts& parts_;
    // This is a member copy taken at open, so changing parts.exportScript afterwards does not
    // affect a session that is already open.
    ExportScript script_;
    std::string folder_;
};

// Null C strings become "-", so every log line keeps the same number of fields and std::string is
// never built from a null pointer.
std::string Or(const char* s) { return s ? std::string(s) : std::string("-"); }

}  // namespace

std::string FakeMgrParts::Text(int id) {
    // The overwrite question keeps a "%d" to show the text is never used as a format.
    if (id == 11004) return "'%s' exists %d; overwrite?";
    // Every other id becomes "T" followed by the number, e.g. 11021 gives "T11021", which is the
    // text the export tests compare against.
    return "T" + std::to_string(id);
}

std::unique_ptr<filemanager::ExportSession> FakeMgrParts::OpenExport() {
    Note("export host");
    if (!exportOpens) return nullptr;
    return std::make_unique<FakeExport>(*this, exportScript);
}

// The void record is read as a CommunicationInfo and logged as "fire <code> <model> <script>
// <reserved>". The call always reports 1.
int RecordingHost::iFireCommunication(void* record) {
    const auto* info = static_cast<const CommunicationInfo*>(record);
    log_->push_back("fire " + std::to_string(info->nCode) + " " + Or(info->lpszModel) + " " + Or(info->lpszScript) +
                    " " + std::to_string(info->nReserved));
    return 1;
}

// editor is turned straight into a std::string, so it must not be null; the three callers in the
// header pass literals. info must not be null either.
int RecordingHost::Launch(const char* editor, QVZOLAUNCHINFO* info, int n) {
    log_->push_back(std::string(editor) + " " + Or(info->lpszModel) + " " + Or(info->lpszScript) + " " +
                    Or(info->lpszImport) + " " + Or(info->lpszCategory) + " " + std::to_string(info->nFunction) +
                    " " + std::to_string(n));
    return 1;
}

}  // namespace mgrtest

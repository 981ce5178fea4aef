/*
 * Runs one editor request: an optional file dialog whose result becomes the import file, then one
 * of two editors on the page's host. A declined dialog ends the request before any editor runs.
 * The chosen folder is remembered even when no editor follows.
 */
#include "modules/common/EditorLaunch.h"

#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/ScopedBusyCursor.h"
#include "platform/win/User.h"

namespace modules {


namespace {

// A writable copy for the request record; null for an empty text.
struct Field {
    explicit Field(const std::string& s) : text(s.begin(), s.end()) { text.push_back(0); }
    // Anything longer than the added terminator means the text is non-empty. The pointer is valid
    // only while this Field lives, so the Fields below must outlive the launch call.
    char* get() { return text.size() > 1 ? text.data() : nullptr; }
    std::vector<char> text;
};

}  // namespace

int RunEditorLaunch(CQVZOProcBase& page, const LaunchRequest& request, const LaunchTexts& texts,
                    const LaunchServices& services) {
    if (request.dialog == LaunchDialog::None && request.editor == LaunchEditor::None) return 0;
    ScopedBusyCursor busy;
    // A copy, so the chosen file can replace the import without touching the caller's request.
    LaunchRequest r = request;
    if (r.dialog != LaunchDialog::None) {
        const bool wave = r.dialog == LaunchDialog::Wave;
        const QVZODOCTYPE kind = wave ? QVZODOC_WAVE_IMPORT_FOLDER : QVZODOC_IMAGE_IMPORT_FOLDER;
        std::vector<char> folder(kQVZODocPathSize + 1, 0);
        const std::string start = page.GetDocumentPath(kind, nullptr, folder.data()) ? folder.data() : "";
        const std::string filter = services.text ? services.text(wave ? texts.waveFilter : texts.imageFilter) : "";
        std::string chosen;
        if (!services.chooser || !services.chooser->Choose(r.dialog, page.GetMainHWND(), filter, start, &chosen) ||
            chosen.empty())
            return 0;
        // The folder is the text before the last '/': "C:/pics/a.jpg" stores "C:/pics", and a name
        // with no '/' stores nothing.
        const size_t slash = chosen.find_last_of('/');
        std::string chosenFolder = slash == std::string::npos ? std::string() : chosen.substr(0, slash);
        if (!chosenFolder.empty()) CQVZOProcBase::SetDocumentPath(kind, chosenFolder.data());
        r.import = chosen;
    }
    // With a dialog but no editor, the chosen file is dropped and 0 is returned.
    if (r.editor == LaunchEditor::None) return 0;
    Field model(r.model), script(r.script), import(r.import), category(r.category);
    QVZOLAUNCHINFO info;
    info.lpszModel = model.get();
    info.lpszScript = script.get();
    info.lpszImport = import.get();
    info.lpszCategory = category.get();
    info.nFunction = r.function;
    const bool fitting = r.editor == LaunchEditor::Fitting;
    const int ok = fitting ? page.LaunchDovazoz(&info, 0) : page.LaunchExpression(&info, 0);
    if (!ok && services.message) services.message(fitting ? texts.fittingRefused : texts.expressionRefused);
    // Any non-zero answer from the host is reported as 1.
    return ok ? 1 : 0;
}

int LaunchQV(CQVZOProcBase& page, int target, int type, const char* path, const char* category,
             const LaunchPagePaths& paths, const LaunchTexts& texts, const LaunchServices& services) {
    return RunEditorLaunch(page, MapLaunch(target, type, path, category, paths), texts, services);
}

}  // namespace modules

// The file manager page's call-backs from its albums, tabs and preview, and its requests
// to the outside editors and the web publishing library.
#include <strings.h>

#include <vector>

#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/MgrPageParts.h"
#include "modules/filemanager/main/MgrTables.h"

using namespace filemanager;

namespace {

// The editor that Launch dispatches to. Any value other than kFitting or kExpression goes to the
// web launcher.
enum Editor { kFitting, kExpression, kWeb };

// A string the launch record points at; null when empty.
struct Field {
    // Copies the text and adds a terminator, so the pointer handed out stays valid for the Field's
    // lifetime. get gives null for an empty string, because the vector then holds only the
    // terminator.
    explicit Field(const std::string& s) : text(s.begin(), s.end()) { text.push_back(0); }
    char* get() { return text.size() > 1 ? text.data() : nullptr; }
    std::vector<char> text;
};

bool Empty(const char* s) { return !s || !*s; }

}  // namespace

// The four Fields live until Launch returns, so the pointers in info stay valid during the
// launcher call. An empty path gives a null field. For example, model "/m/a.tjm" with no script
// sets lpszScript to null. withCategory false leaves the category null. Launch always returns 1.
int CAlbumMgrMainCnt::Launch(int editor, const std::string& model, const std::string& script,
                             const std::string& import, int function, bool withCategory) {
    Field m(model), s(script), i(import), c(withCategory ? category_ : std::string());
    QVZOLAUNCHINFO info;
    info.lpszModel = m.get();
    info.lpszScript = s.get();
    info.lpszImport = i.get();
    info.lpszCategory = c.get();
    info.nFunction = function;
    switch (editor) {
    case kFitting: LaunchDovazoz(&info, 1); break;
    case kExpression: LaunchExpression(&info, 1); break;
    default: LaunchWeb(&info, 1); break;
    }
    return 1;
}

int CAlbumMgrMainCnt::LaunchDovazozEditor(int isNew) {
    StopPreview();
    // The model path is passed only when editing an already selected model. A new model starts the
    // editor with no model, using function 3.
    return Launch(kFitting, modelSelected_ && !isNew ? modelPath_ : std::string(), {}, {}, 3);
}

int CAlbumMgrMainCnt::LaunchExpressionEditor(int isNew) {
    StopPreview();
    const bool edit = scriptSelected_ && !isNew;
    // Editing needs only a selected script. The model path then passed is whatever modelPath_
    // holds, even when no model is selected.
    return Launch(kExpression, edit ? modelPath_ : std::string(), edit ? scriptPath_ : std::string(), {}, 4);
}

int CAlbumMgrMainCnt::LaunchPageSmith(int isNew) {
    StopPreview();
    if (!parts_) return 1;
    // Any answer other than 1 falls back to the web launcher. A new page passes no paths and no
    // category.
    if (parts_->ProductIntegration("Parlamo", "3.0") != 1) {
        if (isNew) return Launch(kWeb, {}, {}, {}, 0, false);
        return Launch(kWeb, modelPath_, scriptPath_, {}, 0);
    }
    // With an incomplete pair nothing is published, and the result is still 1.
    if (!modelSelected_ || !scriptSelected_) return 1;
    StopPreview();
    parts_->BusyCursor();
    // An Apply answer of 0 shows the refusal message and is the only path in this method that
    // returns 0.
    if (parts_->Apply(101, modelPath_, scriptPath_) == 0) {
        Message(text::kPublishRefused);
        return 0;
    }
    return 1;
}

// Maps the player state to the three buttons. State 0 disables play and enables stop and pause.
// State 2 enables play and stop and disables pause. States 1 and 3 leave only play enabled. Other
// states change nothing and return 1.
int CAlbumMgrMainCnt::ResetPlayerControlBar(int state) {
    if (!parts_) return 0;
    if (!modelSelected_ || !scriptSelected_) {
        // Without both a model and a script nothing can play, so all three buttons are disabled.
        for (const char* name : {"play", "stop", "pause"}) parts_->EnableChild(name, false);
        return 0;
    }
    bool play, stop, pause;
    switch (state) {
    case 0: play = false, stop = true, pause = true; break;
    case 2: play = true, stop = true, pause = false; break;
    case 1:
    case 3: play = true, stop = false, pause = false; break;
    default: return 1;
    }
    parts_->EnableChild("play", play);
    parts_->EnableChild("stop", stop);
    parts_->EnableChild("pause", pause);
    return 1;
}

int CAlbumMgrMainCnt::OnSelectTJMFile(const char* category, const char* path) {
    if (!parts_) return 0;
    // Both values empty means the model selection was cleared. Web publishing and model editing
    // are turned off, the player bar is reset, and default.tjm from the program folder is loaded.
    if (Empty(category) && Empty(path)) {
        modelSelected_ = false;
        parts_->EnableWeb(kModelAlbum, false);
        parts_->EnableWeb(kScriptAlbum, false);
        parts_->EnableTabEdit(kModelAlbum, false);
        ResetPlayerControlBar(0);
        parts_->LoadTjm(programFolder_ + "default.tjm");
        return 0;
    }
    // The path and category are stored even when null, as empty strings.
    parts_->NewModelSelected();
    parts_->EnableTabEdit(kModelAlbum, true);
    modelPath_ = path ? path : "";
    category_ = category ? category : "";
    modelSelected_ = true;
    // Web publishing is enabled on both albums only once a script is selected too.
    if (scriptSelected_) {
        parts_->EnableWeb(kModelAlbum, true);
        parts_->EnableWeb(kScriptAlbum, true);
    }
    return 1;
}

int CAlbumMgrMainCnt::OnSelectTPSFile(const char* category, const char* path) {
    if (!parts_) return 0;
    if (Empty(category) && Empty(path)) {
        scriptSelected_ = false;
        parts_->EnableWeb(kModelAlbum, false);
        parts_->EnableWeb(kScriptAlbum, false);
        parts_->EnableTabEdit(kScriptAlbum, false);
        ResetPlayerControlBar(0);
        return 0;
    }
    parts_->EnableTabEdit(kScriptAlbum, true);
    const std::string chosen = path ? path : "";
    // The comparison ignores case. For example, "/a/X.TPS" after "/a/x.tps" counts as unchanged
    // and returns 0, though the new spelling is still stored.
    const bool changed = strcasecmp(chosen.c_str(), scriptPath_.c_str()) != 0;
    scriptPath_ = chosen;
    category_ = category ? category : "";
    scriptSelected_ = true;
    if (modelSelected_) {
        parts_->EnableWeb(kModelAlbum, true);
        parts_->EnableWeb(kScriptAlbum, true);
    }
    return changed ? 1 : 0;
}

// Button 0 starts a new model, button 1 opens the create dialog, and button 2 edits the selected
// model. Other buttons are ignored, and the answer is always 1.
int CAlbumMgrMainCnt::ClickTJMToolbar(int button) {
    switch (button) {
    case 0: LaunchDovazozEditor(1); break;
    case 1: TJM_CreateNew(); break;
    case 2: LaunchDovazozEditor(0); break;
    default: break;
    }
    return 1;
}

int CAlbumMgrMainCnt::ClickTPSToolbar(int button) {
    switch (button) {
    case 0: LaunchExpressionEditor(1); break;
    case 1: TPS_CreateNew(); break;
    case 2: LaunchExpressionEditor(0); break;
    default: break;
    }
    return 1;
}

int CAlbumMgrMainCnt::TJM_CreateNew() {
    // Without parts the choice is -1, so nothing is created and the result is 0. The same happens
    // for a cancelled dialog.
    const int choice = parts_ ? parts_->RunCreateDialog(modules::CreateKind::Image) : -1;
    switch (choice) {
    case 0: ClickImageFile(); break;
    case 1: ClickScanner(); break;
    case 2: ClickDCOnPal(); break;
    default: return 0;
    }
    return 1;
}

int CAlbumMgrMainCnt::TPS_CreateNew() {
    const int choice = parts_ ? parts_->RunCreateDialog(modules::CreateKind::Message) : -1;
    switch (choice) {
    case 0: ClickRecordingVoice(); break;
    case 1: ClickAudioFile(); break;
    case 2: ClickDCOnMsg(); break;
    case 3: ClickTextTyping(); break;
    default: return 0;
    }
    return 1;
}

// ---- new model ----------------------------------------------------------------------------------------

int CAlbumMgrMainCnt::ClickImageFile() {
    StopPreview();
    std::string chosen;
    if (!parts_ || !parts_->ChooseImageFile(parts_->Text(text::kImageFilter),
                                            RememberedPath(QVZODOC_IMAGE_IMPORT_FOLDER), &chosen))
        return 0;
    // The chosen file's folder is remembered for the next import. For example, "/img/a.png" gives
    // "/img", "/a.png" gives "/" (substr of length 1), and a name without a slash gives "".
    const size_t slash = chosen.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash ? slash : 1);
    std::vector<char> f(folder.begin(), folder.end());
    f.push_back(0);
    SetDocumentPath(QVZODOC_IMAGE_IMPORT_FOLDER, f.data());
    // The chosen image is passed as the import file to the fitting editor, using function 8.
    return Launch(kFitting, {}, {}, chosen, 8);
}

int CAlbumMgrMainCnt::ClickScanner() {
    StopPreview();
    return Launch(kFitting, {}, {}, {}, 11);
}

int CAlbumMgrMainCnt::ClickDCOnPal() {
    StopPreview();
    // Unlike the other new-model requests, this one passes the current model path.
    return Launch(kFitting, modelPath_, {}, {}, 10);
}

// ---- new script ---------------------------------------------------------------------------------------

int CAlbumMgrMainCnt::ClickRecordingVoice() {
    StopPreview();
    return Launch(kExpression, modelPath_, {}, {}, 6);
}

int CAlbumMgrMainCnt::ClickAudioFile() {
    StopPreview();
    std::string chosen;
    if (!parts_ || !parts_->ChooseWaveFile(parts_->Text(text::kWaveFilter),
                                           RememberedPath(QVZODOC_WAVE_IMPORT_FOLDER), &chosen))
        return 0;
    // Works the same way as the image import: the wave file's folder is remembered, then the file
    // goes to the expression editor with the current model, using function 7.
    const size_t slash = chosen.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash ? slash : 1);
    std::vector<char> f(folder.begin(), folder.end());
    f.push_back(0);
    SetDocumentPath(QVZODOC_WAVE_IMPORT_FOLDER, f.data());
    return Launch(kExpression, modelPath_, {}, chosen, 7);
}

int CAlbumMgrMainCnt::ClickDCOnMsg() {
    StopPreview();
    return Launch(kExpression, modelPath_, {}, {}, 10);
}

int CAlbumMgrMainCnt::ClickTextTyping() {
    StopPreview();
    return Launch(kExpression, modelPath_, {}, {}, 9);
}

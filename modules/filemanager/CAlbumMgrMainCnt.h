#pragma once
// The file manager page of QVZOAlbumMgr: two albums (models and scripts) on two tabs with
// a preview of the selected pair; imports into an album category, saves copies, exports
// through the export control, starts the editors and hands the selection to the card or
// the messenger page.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/filemanager/CMgrInterface.h"
#include "panel/controls/CntControlInterface.h"

#if defined(QVZO_ALBUMMGR_BUILD)
#define QVZO_ALBUMMGR_API __attribute__((visibility("default")))
#else
#define QVZO_ALBUMMGR_API
#endif

namespace filemanager {
class MgrPageParts;
}

class QVZO_ALBUMMGR_API CAlbumMgrMainCnt : public CQVZOProcBase,
                                           public CMgrInterface,
                                           public panel::CCntControlInterface {
public:
    using PartsMaker = std::function<std::unique_ptr<filemanager::MgrPageParts>(CAlbumMgrMainCnt& page)>;

    CAlbumMgrMainCnt();
    // A page working through other parts (made at every start).
    explicit CAlbumMgrMainCnt(PartsMaker makeParts);
    ~CAlbumMgrMainCnt() override;

    // ---- life cycle ----------------------------------------------------------------------------
    DWORD BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) override;
    int ChildClick(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) override;
    int ChildMoveIn(int index, const char* name) override;
    int ChildMoveOut(int index, const char* name) override;
    int InitProc() override;
    int StartProc() override;
    int LeaveProc() override;
    void DeactiveProc() override;
    int DestroyProc() override;
    void OnCommunication(void* record) override;
    // While an export runs the page cannot be left: the wanted switch is kept (a later one
    // replaces it) and carried out once the export has returned.
    void OnProcChanged(int from, int to) override;
    int HeldSwitch() const override { return exporting_ ? heldPage_ : -1; }
    void OnRefresh(int kind, const char* folder, const char* file) override;

    // ---- the export combo ----------------------------------------------------------------------
    int OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short id,
                     platform::win::HWND window) override;

    // ---- call-backs of the albums, tabs and preview -----------------------------------------
    int LaunchExpressionEditor(int isNew) override;
    int LaunchPageSmith(int isNew) override;
    int LaunchDovazozEditor(int isNew) override;
    int ResetPlayerControlBar(int state) override;
    int OnSelectTJMFile(const char* category, const char* path) override;
    int OnSelectTPSFile(const char* category, const char* path) override;
    int ClickTJMToolbar(int button) override;
    int ClickTPSToolbar(int button) override;

    // ---- new model and new script requests (1 when made, 0 when a dialog was cancelled) -------
    int ClickImageFile();
    int ClickScanner();
    int ClickDCOnPal();
    int ClickRecordingVoice();
    int ClickAudioFile();
    int ClickDCOnMsg();
    int ClickTextTyping();

    // ---- commands by code (what a click on the mapped child does) -----------------------------
    // Answers as ChildClick does.
    int Command(int code);

    // ---- state ---------------------------------------------------------------------------------
    // The page's window while it is current; null otherwise.
    platform::win::HWND PageWindow() const;
    bool modelSelected() const { return modelSelected_; }
    bool scriptSelected() const { return scriptSelected_; }
    bool modelTab() const { return modelTab_; }
    int handOverCode() const { return handOverCode_; }
    bool handOverPending() const { return handOverPending_; }
    bool fromOutside() const { return fromOutside_; }
    bool exporting() const { return exporting_; }
    int16_t mediaType() const { return mediaType_; }
    const std::string& modelPath() const { return modelPath_; }
    const std::string& scriptPath() const { return scriptPath_; }
    const std::string& category() const { return category_; }
    filemanager::MgrPageParts* parts() const { return parts_.get(); }

private:
    int CheckSelectData();
    void ShowTAB(int tab);
    void StopPreview();
    void ShowModelTab(bool model);
    void ReportFailures(const std::vector<std::string>& failed);
    // The remembered folder or file of that kind, or empty.
    std::string RememberedPath(int kind);
    void Import();
    void SaveCopy();
    // 0 when a switch held during the export has left the page.
    int Export();
    void HandOver(int code, int page);
    void Message(int id);
    int TJM_CreateNew();
    int TPS_CreateNew();
    int Launch(int editor, const std::string& model, const std::string& script, const std::string& import,
               int function, bool withCategory = true);

    PartsMaker makeParts_;
    std::unique_ptr<filemanager::MgrPageParts> parts_;
    bool modelSelected_ = false;
    bool scriptSelected_ = false;
    bool modelTab_ = true;
    int handOverCode_ = -1;
    bool handOverPending_ = false;
    bool fromOutside_ = false;
    bool exporting_ = false;
    int heldPage_ = -1;
    int16_t mediaType_ = 4;
    std::string programFolder_;
    std::string modelPath_;
    std::string scriptPath_;
    std::string category_;
};

#pragma once
// What the file manager page works through: its panel's children, message boxes and file
// dialogs, the two album panels, the preview player, the export control, the create
// dialogs and the web publishing library. The page keeps the state and the rules; these
// parts do the windows. The main program's page gets the window-backed parts; tests give
// their own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/common/CreateDialogParams.h"
#include "modules/filemanager/main/ImportFiles.h"
#include "panel/content/CntControl.h"

namespace filemanager {

enum AlbumSide : int { kModelAlbum = 0, kScriptAlbum = 1 };

// One export: the hidden export host with its control, gone when this object goes.
class ExportSession {
public:
    virtual ~ExportSession() = default;
    virtual void SetTjmName(const std::string& path) = 0;
    virtual void SetTpsName(const std::string& path) = 0;
    virtual void SetDefaultPath(const std::string& folder) = 0;
    virtual std::string DefaultPath() = 0;
    // Non-zero on success.
    virtual bool ExportMedia(int16_t media) = 0;
    virtual int16_t GetLastErrorCode() = 0;
};

class MgrPageParts {
public:
    virtual ~MgrPageParts() = default;

    // ---- building and tearing down (StartProc, LeaveProc) --------------------------------------
    // The page panel, the export combo (with its choices, the first selected) and the skins;
    // false is fatal.
    virtual bool BuildPanel() = 0;
    // The preview window and its player; false when the player cannot be made.
    virtual bool BuildPreview() = 0;
    // Remembered for the album of that kind when it is made.
    virtual void Preselect(AlbumSide album, const std::string& folder, const std::string& file) = 0;
    // The two album panels (the one of the shown tab visible) and the two tab contents;
    // false is fatal.
    virtual void BuildAlbums(bool modelTab) = 0;
    virtual bool BuildTabs(bool modelTab) = 0;
    // Closes the panels and deletes the albums, tab contents and preview window.
    virtual void TearDown() = 0;

    // ---- the page's children -------------------------------------------------------------------
    virtual void EnableChild(const char* name, bool on) = 0;
    virtual void PressChild(const char* name, bool pressed) = 0;
    // Shows the album and tab content of one tab and hides the other's.
    virtual void ShowTab(bool modelTab) = 0;
    virtual void EnableTabEdit(AlbumSide tab, bool on) = 0;
    // For the export combo's control (child "#ef"): the media type of its current entry;
    // -1 for any other control.
    virtual int ComboMedia(const panel::CCntControl* control) = 0;
    // The busy cursor; the first call after the start keeps the cursor it replaces, which
    // RestoreCursor brings back.
    virtual void BusyCursor() = 0;
    virtual void RestoreCursor() = 0;
    // The hand cursor shown over the page's buttons.
    virtual void HandCursor() = 0;

    // ---- texts, messages, dialogs ----------------------------------------------------------------
    virtual std::string Text(int id) = 0;
    // A message with no caption and no buttons, in the page's skin.
    virtual void Message(const std::string& text) = 0;
    virtual OverwriteAnswer AskOverwrite(const std::string& text) = 0;
    // Open dialog for several existing files; false when cancelled.
    virtual bool ChooseFiles(const std::string& filter, const std::string& folder, std::vector<std::string>* files) = 0;
    virtual bool ChooseSaveFile(const std::string& filter, const std::string& folder, std::string* file) = 0;
    virtual bool ChooseWaveFile(const std::string& filter, const std::string& folder, std::string* file) = 0;
    // The image-preview file dialog.
    virtual bool ChooseImageFile(const std::string& filter, const std::string& folder, std::string* file) = 0;
    // The create dialog run modally over the page: the chosen entry, or -1 when not ended by "ok".
    virtual int RunCreateDialog(modules::CreateKind kind) = 0;
    // Opens a file with the shell's "open".
    virtual void Open(const std::string& path) = 0;

    // ---- albums ----------------------------------------------------------------------------------
    virtual std::string CategoryPath(AlbumSide album) = 0;
    virtual void RefreshThumbnail(AlbumSide album) = 0;
    // The album's toolbar button "Web".
    virtual void EnableWeb(AlbumSide album, bool on) = 0;
    virtual void SelectAndRefresh(AlbumSide album, const std::string& folder, const std::string& file) = 0;

    // ---- preview player --------------------------------------------------------------------------
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void LoadTjm(const std::string& path) = 0;
    virtual void LoadTps(const std::string& path) = 0;
    // The player's method 22, called when a new model is selected.
    virtual void NewModelSelected() = 0;

    // ---- export control and web publishing ------------------------------------------------------
    // Null when the export control cannot be made.
    virtual std::unique_ptr<ExportSession> OpenExport() = 0;
    // 1 when web publishing is available.
    virtual int ProductIntegration(const char* product, const char* version) = 0;
    // 0 on failure.
    virtual int Apply(int action, const std::string& model, const std::string& script) = 0;
};

}  // namespace filemanager

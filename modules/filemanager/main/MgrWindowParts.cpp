/*
 * Gives the file manager page its window-backed parts. WindowParts builds the page panel, export
 * combo, preview player, both album panels and both tab contents on the page's children. It turns
 * the page's requests into calls on those windows, the resource strings, the file dialogs and the
 * web publishing library. BuildPanel must run before the other builders, since they find their
 * parent windows by child name in the content it loads. TearDown undoes the building and also runs
 * on destruction.
 */
#include "modules/filemanager/main/MgrWindowParts.h"

#include "modules/common/DialogFilter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "modules/common/CCreateDialog.h"
#include "modules/common/CImageFileDialog.h"
#include "modules/common/ModuleStrings.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/ControlExport.h"
#include "modules/filemanager/main/MgrTables.h"
#include "modules/filemanager/windows/CAlbumPanel.h"
#include "modules/filemanager/windows/CMgrPlayerWnd.h"
#include "modules/filemanager/windows/CMgrTjmTabCnt.h"
#include "modules/filemanager/windows/CMgrTpsTabCnt.h"
#include "modules/filemanager/windows/CResourceDll.h"
#include "panel/dialogs/MessageButtonList.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/UserFolders.h"
#include "platform/netlink/NetLink.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace filemanager {

namespace {

namespace win = platform::win;

// "waiting.ani" of the program's Content folder, else the system's wait cursor; read once,
// kept for the process.
win::HCURSOR BusyCursorOf(const std::string& program) {
    // A function-local static, so the first call's program folder decides the cursor for the whole
    // process; later arguments are ignored.
    static const win::HCURSOR cursor = [&] {
        const std::string content = platform::io::FindInFolder(program, "content");
        const std::string file = content.empty() ? std::string() : platform::io::FindInFolder(content, "waiting.ani");
        win::HCURSOR loaded = file.empty() ? nullptr : win::LoadCursorFromFile(file);
        return loaded ? loaded : win::LoadCursor(nullptr, win::IDC_WAIT);
    }();
    return cursor;
}

class WindowParts final : public MgrPageParts {
public:
    // program_ is declared before strings_, so it is built before strings_ reads it; reordering
    // the fields would break that. The resource DLL is then given the module's own strings for ids
    // its bundle lacks.
    explicit WindowParts(CAlbumMgrMainCnt& page)
        : page_(page), program_(CQVZOProcBase::m_tszModulePath), strings_(kMgrStrings, program_) {
        resources_.Load(program_);
        resources_.SetOwnResources(strings_.own());
        busyCursor_ = BusyCursorOf(program_);
    }
    ~WindowParts() override { TearDown(); }

    // Fails when the content folder, the page content, the mapping or "message.cnt" cannot be had.
    // A combo that cannot be made is not fatal.
    bool BuildPanel() override {
        const std::string content = platform::io::FindInFolder(program_, "content");
        if (content.empty()) return false;
        if (!page_.Create(page_.GetMainHWND(), 0, 0, win::WS_CHILD, content.c_str(), "5.cnt", content.c_str(), ".bmp",
                          panel::kNoWindowRegion))
            return false;
        page_.SetColumn(2);
        page_.OptimizeContent(0);
        const std::string ui = program_ + "qvzoui.ini";
        page_.LoadTextFromProfile(ui.c_str(), "AlbumMgrPage");
        page_.ShowContent(win::SW_SHOW);
        // A fresh table on each build. It is kept in table_ because PreprocessMapping writes the
        // child indexes into it.
        table_ = CommandTable();
        if (!page_.PreprocessMapping(table_.data(), nullptr)) return false;

        textBar_ = page_.PreloadControlContent(content.c_str(), "textbar.cnt", content.c_str(), ".bmp",
                                               panel::kNoWindowRegion);
        // atoi gives 0 when the height text is not a number.
        const int height = std::atoi(Text(text::kComboHeight).c_str());
        combo_ = page_.CreateComboEx(page_.GetChildByName("#ef"), page_.GetChildByName("ef"), height, 0,
                                     panel::kComboDropDown, &page_, nullptr, 1, textBar_);
        if (combo_) {
            const int fontSize = std::atoi(Text(text::kComboFontSize).c_str());
            combo_->SetFont(Text(text::kComboFont).c_str(), fontSize, fontSize, 0);
            combo_->SetColor(0x224049, 0xBDE4EF, 0xCEF0F7);
            // Each item's user data is its media type, which ComboMedia reads back. Item 0,
            // selected below, is the choice whose media equals kStartMedia.
            for (size_t i = 0; i < kExportChoices.size(); ++i)
                combo_->AddItem(int(i), Text(kExportChoices[i].text).c_str(), nullptr, kExportChoices[i].media, 0);
            combo_->SetCurSel(0, 1);
        }
        // The skin AskOverwrite passes to the question box; it stays null if the preload fails.
        question_ = page_.PreloadControlContent(content.c_str(), "skip.cnt", content.c_str(), ".bmp",
                                                panel::kNoWindowRegion);
        if (!page_.LoadControlContent(content.c_str(), "message.cnt", content.c_str(), ".bmp", panel::kNoWindowRegion))
            return false;
        page_.SetMessageProfile(ui.c_str(), "MessageBox");
        return true;
    }

    bool BuildPreview() override {
        const int place = page_.GetChildByName("#Preview");
        win::HWND parent = place >= 0 ? page_.GetChildResponseHWND(place) : nullptr;
        // A missing "#Preview" child gives no parent, and the build fails before the player is
        // created.
        if (!parent || !player_.Create(parent)) return false;
        photoplayer::QVPhotoPlayer& p = player_.player();
        p.SetBorderStyle(0);
        p.SetSetting2(0);
        p.SetSetting1(0);
        p.SetSetting46(99);
        p.SetSetting55(0);
        win::ShowWindow(player_.window(), win::SW_SHOW);
        // The player's call-backs go to the page.
        player_.SetInterface(&page_);
        return true;
    }

    void Preselect(AlbumSide side, const std::string& folder, const std::string& file) override {
        Panel(side).PreSelect(folder, file);
    }

    void BuildAlbums(bool modelTab) override {
        const int place = page_.GetChildByName("Album");
        win::HWND parent = place >= 0 ? page_.GetChildResponseHWND(place) : nullptr;
        // parent is null when "Album" is missing. A panel whose window cannot be made is skipped,
        // and the album calls below then return empty or do nothing for it.
        for (CAlbumPanel* panel : {&models_, &scripts_}) {
            CMgrAlbumWnd* window = panel->Create(parent, program_);
            if (!window) continue;
            window->SetInterface(&page_);
            // Both albums drive the one preview player.
            window->SetPlayer(&player_.player());
            window->SetBusyCursor(busyCursor_);
        }
        (modelTab ? models_ : scripts_).Show(win::SW_SHOW);
    }

    bool BuildTabs(bool modelTab) override {
        const int place = page_.GetChildByName("#pal");
        win::HWND parent = place >= 0 ? page_.GetChildResponseHWND(place) : nullptr;
        const std::string content = platform::io::FindInFolder(program_, "content");
        const std::string ui = program_ + "qvzoui.ini";
        if (!parent || content.empty()) return false;
        scriptTab_ = std::make_unique<CMgrTpsTabCnt>();
        modelTab_ = std::make_unique<CMgrTjmTabCnt>();
        // The script tab is built before the model tab, and both read the "AlbumMgrPageTJM"
        // section. Editing starts off until EnableTabEdit. A failure returns at once, and TearDown
        // later closes any tab already made.
        const std::pair<CMgrTabCnt*, const char*> tabs[2] = {{scriptTab_.get(), "5b.cnt"}, {modelTab_.get(), "5a.cnt"}};
        for (const auto& [tab, layout] : tabs) {
            if (!tab->Create(parent, 0, 0, win::WS_CHILD, content.c_str(), layout, content.c_str(), ".bmp",
                             panel::kNoWindowRegion))
                return false;
            tab->OptimizeContent(0);
            tab->LoadTextFromProfile(ui.c_str(), "AlbumMgrPageTJM");
            tab->SetInterface(&page_);
            tab->SetResources(&resources_);
            tab->EnableEdit(false);
        }
        ShowTabContents(modelTab);
        return true;
    }

    // The albums close before the player goes, since each album window was handed a pointer to it.
    // The preloads are nulled after destruction, so a later call does not destroy them again.
    // combo_ is only forgotten here.
    void TearDown() override {
        models_.Close();
        scripts_.Close();
        player_.Destroy();
        for (CMgrTabCnt* tab : {static_cast<CMgrTabCnt*>(modelTab_.get()), static_cast<CMgrTabCnt*>(scriptTab_.get())})
            if (tab) tab->Close();
        modelTab_.reset();
        scriptTab_.reset();
        if (textBar_) panel::CContent::DestroyControlPreload(textBar_);
        if (question_) panel::CContent::DestroyControlPreload(question_);
        textBar_ = question_ = nullptr;
        combo_ = nullptr;
    }

    void EnableChild(const char* name, bool on) override {
        const int index = page_.GetChildByName(name);
        // Names the content does not have are ignored.
        if (index >= 0) page_.EnableChild(index, on ? 1 : 0);
    }
    // A radio child ("@2Pal", "@2Message") latches and shows pressed; other buttons keep
    // the pressed state as their button state.
    void PressChild(const char* name, bool pressed) override {
        const int index = page_.GetChildByName(name);
        if (!page_.SetChildChecked(index, pressed ? 1 : 0)) page_.SetChildButtonState(index, pressed ? 1 : 0);
    }
    void ShowTab(bool modelTab) override {
        models_.Show(modelTab ? win::SW_SHOW : win::SW_HIDE);
        scripts_.Show(modelTab ? win::SW_HIDE : win::SW_SHOW);
        ShowTabContents(modelTab);
    }
    void EnableTabEdit(AlbumSide side, bool on) override {
        CMgrTabCnt* tab = side == kModelAlbum ? static_cast<CMgrTabCnt*>(modelTab_.get()) : scriptTab_.get();
        if (tab) tab->EnableEdit(on);
    }
    int ComboMedia(const panel::CCntControl* control) override {
        const int index = page_.GetChildByName("#ef");
        const panel::CNTCHILD* child = index >= 0 ? page_.GetChild(index) : nullptr;
        // Answers -1 unless the combo exists and control is the "#ef" child's own control.
        // Otherwise it returns the current item's media type, stored as its user data.
        if (!combo_ || !child || control != &child->control) return -1;
        const int line = combo_->GetCurSel();
        return line >= 0 ? int(combo_->GetItemUserData(line)) : -1;
    }
    void BusyCursor() override {
        // SetCursor returns the cursor it replaced, and only the first call while not busy keeps
        // it. Example: arrow to busy, then busy to busy; RestoreCursor brings back the arrow, not
        // the busy cursor.
        const win::HCURSOR previous = win::SetCursor(busyCursor_);
        if (!busy_) {
            previous_ = previous;
            busy_ = true;
        }
    }
    void RestoreCursor() override {
        if (busy_) win::SetCursor(previous_);
        busy_ = false;
    }
    void HandCursor() override {
        // The hand from the resource DLL, else the system's hand.
        const win::HCURSOR hand = resources_.LoadCursor(kHandCursorId);
        win::SetCursor(hand ? hand : win::LoadCursor(nullptr, win::IDC_HAND));
    }

    std::string Text(int id) override { return resources_.String(unsigned(id)); }
    // Each message has its OK button (a box without one ends only by Esc or its close button).
    void Message(const std::string& text) override { page_.CntMessageBox(text.c_str(), nullptr, win::MB_OK); }
    OverwriteAnswer AskOverwrite(const std::string& text) override {
        const auto buttons = panel::OverwriteQuestionButtons();
        const int answer = page_.CntMessageBox(text.c_str(), nullptr, buttons.data(), int(buttons.size()), question_);
        // Button indexes 0 to 3 equal the values of Yes, YesAll, No and Cancel. Any other answer,
        // such as the box being closed, becomes Closed.
        return answer >= 0 && answer <= 3 ? OverwriteAnswer(answer) : OverwriteAnswer::Closed;
    }
    bool ChooseFiles(const std::string& filter, const std::string& folder, std::vector<std::string>* files) override {
        // The zero-filled buffer guarantees the terminating empty string that ChosenFiles stops
        // at.
        std::vector<char> buffer(100000, 0);
        if (!RunFileDialog(false, filter, folder,
                           win::OFN_FILEMUSTEXIST | win::OFN_ALLOWMULTISELECT | win::OFN_HIDEREADONLY |
                               win::OFN_OVERWRITEPROMPT,
                           &buffer))
            return false;
        *files = ChosenFiles(buffer.data(), buffer.size());
        // True only when at least one path was chosen.
        return !files->empty();
    }
    bool ChooseSaveFile(const std::string& filter, const std::string& folder, std::string* file) override {
        std::vector<char> buffer(100000, 0);
        // A save dialog that answers a single path.
        if (!RunFileDialog(true, filter, folder, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, &buffer))
            return false;
        *file = buffer.data();
        return !file->empty();
    }
    bool ChooseWaveFile(const std::string& filter, const std::string& folder, std::string* file) override {
        // One path only, so a smaller buffer.
        std::vector<char> buffer(4096, 0);
        if (!RunFileDialog(false, filter, folder, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, &buffer))
            return false;
        *file = buffer.data();
        return !file->empty();
    }
    bool ChooseImageFile(const std::string& filter, const std::string& folder, std::string* file) override {
        modules::CImageFileDialog dialog(filter, page_.PageWindow(), folder);
        if (dialog.DoModal() != win::IDOK) return false;
        *file = dialog.GetPathName();
        return !file->empty();
    }
    int RunCreateDialog(modules::CreateKind kind) override {
        modules::CCreateDialog dialog(kind);
        const int function = dialog.Run(&page_);
        // 0 means the dialog did not end by "ok". Otherwise the returned function is mapped back
        // to its index among the kind's choices, and an unmatched function also gives -1.
        if (!function) return -1;
        const auto& params = modules::CreateDialogFor(kind);
        for (size_t i = 0; i < params.choices.size(); ++i)
            if (params.choices[i].function == function) return int(i);
        return -1;
    }
    void Open(const std::string& path) override { win::OpenDocument(path); }

    std::string CategoryPath(AlbumSide side) override {
        CMgrAlbumWnd* album = Panel(side).albumWindow();
        // Empty when that album's window was never made.
        return album ? album->album().GetCategoryPath() : std::string();
    }
    void RefreshThumbnail(AlbumSide side) override {
        if (CMgrAlbumWnd* album = Panel(side).albumWindow()) album->album().RefreshThumbnail();
    }
    void EnableWeb(AlbumSide side, bool on) override {
        CMgrAlbumWnd* album = Panel(side).albumWindow();
        if (!album) return;
        if (on)
            album->album().EnableToolbarButton("Web");
        else
            album->album().DisableToolbarButton("Web");
    }
    void SelectAndRefresh(AlbumSide side, const std::string& folder, const std::string& file) override {
        CMgrAlbumWnd* album = Panel(side).albumWindow();
        if (!album) return;
        // The preselection is set before the refresh, so the refreshed album selects that file.
        album->album().SetPreSelectInfo(folder, file);
        album->album().RefreshAlbum();
    }

    void Play() override { player_.player().Play(0); }
    void Stop() override { player_.player().Stop(); }
    void Pause() override { player_.player().Pause(); }
    void LoadTjm(const std::string& path) override { player_.player().LoadModel(path); }
    void LoadTps(const std::string& path) override { player_.player().LoadScript(path); }
    void NewModelSelected() override { player_.player().NewModel(); }

    std::unique_ptr<ExportSession> OpenExport() override {
        // The export host is made under the page's window.
        return OpenControlExport(page_.PageWindow());
    }
    int ProductIntegration(const char* product, const char* version) override {
        return vlInternetProductIntegration(product, version);
    }
    int Apply(int action, const std::string& model, const std::string& script) override {
        return vlInternetApply(action, model.c_str(), script.c_str());
    }

private:
    using DWORD = platform::win::DWORD;

    CAlbumPanel& Panel(AlbumSide side) { return side == kModelAlbum ? models_ : scripts_; }

    void ShowTabContents(bool modelTab) {
        if (modelTab_) modelTab_->ShowContent(modelTab ? win::SW_SHOW : win::SW_HIDE);
        if (scriptTab_) scriptTab_->ShowContent(modelTab ? win::SW_HIDE : win::SW_SHOW);
    }

    bool RunFileDialog(bool save, const std::string& filter, const std::string& folder, DWORD flags,
                       std::vector<char>* buffer) {
        // OFN_EXPLORER is always added, so a multi-select answers the NUL-separated
        // folder-and-names list that ChosenFiles parses.
        return modules::RunFileDialog(save, page_.PageWindow(), filter, folder, nullptr, flags | win::OFN_EXPLORER, buffer);
    }

    CAlbumMgrMainCnt& page_;
    std::string program_;
    modules::ModuleStrings strings_;
    std::array<panel::CCntMapping, kCmdCount + 1> table_{};
    panel::CControlPreload* textBar_ = nullptr;
    panel::CControlPreload* question_ = nullptr;
    panel::CCntComboExControl* combo_ = nullptr;
    CResourceDll resources_;
    CAlbumPanel models_{AlbumKind::Models};
    CAlbumPanel scripts_{AlbumKind::Scripts};
    CMgrPlayerWnd player_;
    std::unique_ptr<CMgrTjmTabCnt> modelTab_;
    std::unique_ptr<CMgrTpsTabCnt> scriptTab_;
    static constexpr unsigned kHandCursorId = 11002;
    win::HCURSOR busyCursor_ = nullptr;
    win::HCURSOR previous_ = nullptr;
    bool busy_ = false;
};

}  // namespace

// Each page gets its own parts; the busy cursor is still shared through BusyCursorOf.
std::unique_ptr<MgrPageParts> MakeWindowParts(CAlbumMgrMainCnt& page) { return std::make_unique<WindowParts>(page); }

}  // namespace filemanager

#include "modules/filemanager/main/MgrWindowParts.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "modules/common/CCreateDialog.h"
#include "modules/common/CImageFileDialog.h"
#include "modules/common/CPhotoPlayerWnd.h"
#include "modules/common/CQvPackWnd.h"
#include "modules/common/ModuleStrings.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/filemanager/main/MgrTables.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/UserFolders.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace filemanager {

namespace {

namespace win = platform::win;

// The module's filters ("TJM File(*.tjm)|*.tjm||") in the dialog's form.
std::string DialogFilter(const std::string& filter) {
    std::string out;
    for (char c : filter) out += c == '|' ? '\0' : c;
    return out;
}

// Export through the export control in its hidden host window.
class ControlExport final : public ExportSession {
public:
    bool Open(win::HWND page) {
        if (!host_.Create(page, win::RECT{0, 0, 10, 10})) return false;
        pack_ = host_.CreateControl();
        return pack_ != nullptr;
    }
    ~ControlExport() override { host_.Destroy(); }
    void SetTjmName(const std::string& path) override { pack_->SetTjmName(path); }
    void SetTpsName(const std::string& path) override { pack_->SetTpsName(path); }
    void SetDefaultPath(const std::string& folder) override { pack_->SetDefaultPath(folder); }
    std::string DefaultPath() override { return pack_->DefaultPath(); }
    bool ExportMedia(int16_t media) override { return pack_->ExportMedia(media); }
    int16_t GetLastErrorCode() override { return pack_->GetLastErrorCode(); }

private:
    modules::CQvPackWnd host_;
    modules::CQvPack* pack_ = nullptr;
};

class WindowParts final : public MgrPageParts {
public:
    explicit WindowParts(CAlbumMgrMainCnt& page)
        : page_(page), program_(CQVZOProcBase::m_tszModulePath), strings_(kMgrStrings, program_) {}
    ~WindowParts() override { TearDown(); }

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
        table_ = CommandTable();
        if (!page_.PreprocessMapping(table_.data(), nullptr)) return false;

        textBar_ = page_.PreloadControlContent(content.c_str(), "textbar.cnt", content.c_str(), ".bmp",
                                               panel::kNoWindowRegion);
        const int height = std::atoi(Text(text::kComboHeight).c_str());
        combo_ = page_.CreateComboEx(page_.GetChildByName("#ef"), page_.GetChildByName("ef"), height, 0,
                                     panel::kComboDropDown, &page_, nullptr, 1, textBar_);
        if (combo_) {
            combo_->SetColor(0x224049, 0xBDE4EF, 0xCEF0F7);
            for (size_t i = 0; i < kExportChoices.size(); ++i)
                combo_->AddItem(int(i), Text(kExportChoices[i].text).c_str(), nullptr, kExportChoices[i].media, 0);
            combo_->SetCurSel(0, 1);
        }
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
        if (!parent) return false;
        win::RECT area{};
        win::GetClientRect(parent, &area);
        if (!player_.Create(parent, area, win::WS_CHILD) || !player_.CreateControl()) return false;
        photoplayer::QVPhotoPlayer& p = player_.player();
        p.SetBorderStyle(0);
        p.SetSetting2(0);
        p.SetSetting1(0);
        p.SetSetting46(99);
        p.SetSetting55(0);
        win::ShowWindow(player_.window(), win::SW_SHOW);
        return true;
    }

    void Preselect(AlbumKind, const std::string&, const std::string&) override {}
    void BuildAlbums(bool) override {}
    bool BuildTabs(bool) override { return true; }

    void TearDown() override {
        player_.Destroy();
        if (textBar_) panel::CContent::DestroyControlPreload(textBar_);
        if (question_) panel::CContent::DestroyControlPreload(question_);
        textBar_ = question_ = nullptr;
        combo_ = nullptr;
    }

    void EnableChild(const char* name, bool on) override {
        const int index = page_.GetChildByName(name);
        if (index >= 0) page_.EnableChild(index, on ? 1 : 0);
    }
    void PressChild(const char* name, bool pressed) override {
        const int index = page_.GetChildByName(name);
        if (index >= 0) page_.SetChildButtonState(index, pressed ? 1 : 0);
    }
    void ShowTab(bool) override {}
    void EnableTabEdit(AlbumKind, bool) override {}
    int ComboMedia(const panel::CCntControl* control) override {
        const int index = page_.GetChildByName("#ef");
        const panel::CNTCHILD* child = index >= 0 ? page_.GetChild(index) : nullptr;
        if (!combo_ || !child || control != &child->control) return -1;
        const int line = combo_->GetCurSel();
        return line >= 0 ? int(combo_->GetItemUserData(line)) : -1;
    }
    void BusyCursor() override {
        const win::HCURSOR previous = win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
        if (!busy_) {
            previous_ = previous;
            busy_ = true;
        }
    }
    void RestoreCursor() override {
        if (busy_) win::SetCursor(previous_);
        busy_ = false;
    }

    std::string Text(int id) override { return strings_.Get(uint32_t(id)); }
    void Message(const std::string& text) override { page_.CntMessageBox(text.c_str(), nullptr, DWORD(7)); }
    OverwriteAnswer AskOverwrite(const std::string& text) override {
        const auto buttons = OverwriteButtons();
        const int answer = page_.CntMessageBox(text.c_str(), nullptr, buttons.data(), int(buttons.size()), question_);
        return answer >= 0 && answer <= 3 ? OverwriteAnswer(answer) : OverwriteAnswer::Closed;
    }
    bool ChooseFiles(const std::string& filter, const std::string& folder, std::vector<std::string>* files) override {
        std::vector<char> buffer(100000, 0);
        if (!RunFileDialog(false, filter, folder,
                           win::OFN_FILEMUSTEXIST | win::OFN_ALLOWMULTISELECT | win::OFN_HIDEREADONLY |
                               win::OFN_OVERWRITEPROMPT,
                           &buffer))
            return false;
        *files = ChosenFiles(buffer.data(), buffer.size());
        return !files->empty();
    }
    bool ChooseSaveFile(const std::string& filter, const std::string& folder, std::string* file) override {
        std::vector<char> buffer(100000, 0);
        if (!RunFileDialog(true, filter, folder, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, &buffer))
            return false;
        *file = buffer.data();
        return !file->empty();
    }
    bool ChooseWaveFile(const std::string& filter, const std::string& folder, std::string* file) override {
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
        if (!function) return -1;
        const auto& params = modules::CreateDialogFor(kind);
        for (size_t i = 0; i < params.choices.size(); ++i)
            if (params.choices[i].function == function) return int(i);
        return -1;
    }
    void Open(const std::string& path) override { win::OpenDocument(path); }

    std::string CategoryPath(AlbumKind) override { return {}; }
    void RefreshThumbnail(AlbumKind) override {}
    void EnableWeb(AlbumKind, bool) override {}
    void SelectAndRefresh(AlbumKind, const std::string&, const std::string&) override {}

    void Play() override { player_.player().Play(0); }
    void Stop() override { player_.player().Stop(); }
    void Pause() override { player_.player().Pause(); }
    void LoadTjm(const std::string& path) override { player_.player().LoadModel(path); }
    void LoadTps(const std::string& path) override { player_.player().LoadScript(path); }
    void NewModelSelected() override { player_.player().NewModel(); }

    std::unique_ptr<ExportSession> OpenExport() override {
        auto session = std::make_unique<ControlExport>();
        if (!session->Open(page_.PageWindow())) return nullptr;
        return session;
    }
    int ProductIntegration(const char*, const char*) override { return 0; }
    int Apply(int, const std::string&, const std::string&) override { return 0; }

private:
    using DWORD = platform::win::DWORD;

    bool RunFileDialog(bool save, const std::string& filter, const std::string& folder, DWORD flags,
                       std::vector<char>* buffer) {
        const std::string f = DialogFilter(filter);
        win::OPENFILENAME ofn;
        ofn.hwndOwner = page_.PageWindow();
        ofn.lpstrFilter = f.c_str();
        ofn.lpstrFile = buffer->data();
        ofn.nMaxFile = DWORD(buffer->size());
        ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        ofn.Flags = flags | win::OFN_EXPLORER;
        return (save ? win::GetSaveFileName(&ofn) : win::GetOpenFileName(&ofn)) != 0;
    }

    CAlbumMgrMainCnt& page_;
    std::string program_;
    modules::ModuleStrings strings_;
    std::array<panel::CCntMapping, kCmdCount + 1> table_{};
    panel::CControlPreload* textBar_ = nullptr;
    panel::CControlPreload* question_ = nullptr;
    panel::CCntComboExControl* combo_ = nullptr;
    modules::CPhotoPlayerWnd player_;
    win::HCURSOR previous_ = nullptr;
    bool busy_ = false;
};

}  // namespace

std::unique_ptr<MgrPageParts> MakeWindowParts(CAlbumMgrMainCnt& page) { return std::make_unique<WindowParts>(page); }

}  // namespace filemanager

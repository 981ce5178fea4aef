// What the card page's sub-pages call: a chosen card, model or script, their closing, the
// message editing, the card's defaults and the editor requests.
#include <strings.h>
#include <unistd.h>

#include <filesystem>

#include "modules/card/CCardMainCnt.h"
#include "modules/card/main/CardDialogs.h"
#include "modules/card/main/CardPageParts.h"
#include "modules/card/main/CardStrings.h"
#include "modules/card/main/EditFonts.h"
#include "modules/card/settings/CardChoice.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CTextToolbarCnt.h"
#include "modules/common/CChoicePage.h"
#include "modules/common/CardItemText.h"
#include "modules/common/EditorLaunch.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/Paths.h"
#include "platform/win/User.h"

using namespace card::main;
namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// Returns the text after the last slash or backslash. When there is neither, npos + 1 wraps to 0,
// so "a\b.tjm" gives "b.tjm" and "b.tjm" stays whole.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// Turns backslashes into forward slashes so a folder read from the card text can be passed to the
// filesystem calls below.
std::string WithSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// True only when the text is non-empty, names a folder, and that folder has at least one entry.
bool FolderHoldsFiles(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec) && !fs::is_empty(folder, ec);
}

}  // namespace

void CCardMainCnt::SetScriptPreview(int on) { SetPreview(on); }

int CCardMainCnt::CheckPreview() { return IsPreview(); }

void CCardMainCnt::GetSelectAlbumInfo(int kind, char* folder, char* path) {
    // Kinds outside 0 to 2 are ignored. Each kind keeps a folder and a bare file name, which
    // OpenChoicePage later hands to that kind's choice page for preselection; null arguments store
    // empty strings.
    if (kind < 0 || kind > 2) return;
    preselect_[size_t(kind)] = {folder ? folder : "", path ? FileName(path) : ""};
}

void CCardMainCnt::LaunchQV(int target, int type, char* path, char* category) {
    if (!parts_) return;
    modules::LaunchServices services;
    services.chooser = &dialogs();
    // The launcher reaches the page's texts, messages and dialogs through these services, and is
    // also given the current model and script paths.
    services.text = [this](int id) { return Text(id); };
    services.message = [this](int id) { Message(id); };
    modules::LaunchQV(*this, target, type, path, category, {modelPath_, scriptPath_}, modules::kCardLaunchTexts,
                      services);
}

void CCardMainCnt::SetCardDefault() {
    if (!cardView_) return;
    // Restores all three edit texts and fonts from the card's defaults, then refreshes the toolbar
    // from the first edit's font, then the edit fonts, then the edit boxes.
    current_ = defaults_;
    SetFontToolbar(&current_[0].Font);
    ApplyEditFonts();
    FillEditBoxes(current_.data());
    if (m_hwnd) win::SetFocus(m_hwnd);
    focusedWindow_ = nullptr;
}

int CCardMainCnt::SelectedCard(char* itemInfo) {
    if (!parts_) return 0;
    const std::string text = itemInfo ? itemInfo : "";
    std::vector<std::string> fields;
    // The item text must split on "||" into exactly kFieldCount fields. Field 28 is taken as the
    // card folder, and the names in fields 2 and 4 must both be found in it; each failure has its
    // own message.
    if (!card::settings::SplitString(text, "||", fields) || fields.size() != modules::CardItemText::kFieldCount) {
        Message(kMsgCardInfo);
        return 0;
    }
    const std::string folder = WithSlashes(fields[28]);
    if (!FolderHoldsFiles(folder)) {
        Message(kMsgCardPath);
        return 0;
    }
    if (card::settings::FindPlainFile(folder, fields[2]).empty()) {
        Message(kMsgCardContent);
        return 0;
    }
    if (card::settings::FindPlainFile(folder, fields[4]).empty()) {
        Message(kMsgCardHtml);
        return 0;
    }
    std::string why;
    // The same text is then parsed in full and resolved against the album folders, and either
    // failure is reported as a bad path.
    const std::optional<modules::CardItemText> item = modules::ParseCardItemText(text, &why);
    card::settings::ResolvedCard resolved;
    if (!item || !card::settings::ResolveCardChoice(parts_->folders,
                                                    {item->folder, item->layout, item->imageType, item->pageTemplate,
                                                     item->music, item->effect},
                                                    resolved)) {
        // A card outside the cards' album, or names that are not plain: nothing of it is read.
        Message(kMsgCardPath);
        return 0;
    }

    std::array<EditInfoStruct, 3> defaults{};
    for (size_t i = 0; i < 3; ++i) {
        const modules::CardFontFields& f = item->fonts[i];
        // The font string joins face, size, bold, italic, underline and colour with "||", in that
        // order.
        defaults[i] = MakeEditInfo(item->texts[i], f.face + "||" + f.size + "||" + f.bold + "||" + f.italic + "||" +
                                                       f.underline + "||" + f.colour);
    }
    // contentPath_ is switched before CheckAndPreloadCard and restored if the check fails, so a
    // rejected card leaves the previous content path in place.
    const std::string oldContent = contentPath_;
    contentPath_ = resolved.contentPath;
    if (!CheckAndPreloadCard()) {
        contentPath_ = oldContent;
        return 0;
    }
    preselect_[0] = {item->folder, FileName(item->item)};
    templatePath_ = resolved.templatePath;
    imageType_ = resolved.imageType;
    // The previous background file is deleted before its name is replaced. The new name is the
    // temp folder, the content's base name and the image type.
    if (!backgroundPath_.empty()) ::unlink(backgroundPath_.c_str());
    backgroundPath_ = parts_->tempFolder + "/" + card::settings::BaseNameOf(contentPath_) + imageType_;
    defaults_ = defaults;
    // Only the fonts are taken from the new defaults. The current texts are kept, and
    // FillEditBoxes shows them once the view is built.
    for (size_t i = 0; i < 3; ++i) current_[i].Font = defaults_[i].Font;
    selectionChanged_ = 1;
    if (!MakeCardView()) {
        Message(kMsgCreateCard);
        return 0;
    }
    FillEditBoxes(current_.data());

    card::settings::MusicList& music = parts_->music;
    // A named tune that resolved to a file is selected. The loop skips entry 0 and the last entry,
    // which MusicChosen treats as the plain first entry and "Others", and a later match overrides
    // an earlier one. A named tune that resolves to "None" leaves the music state as it was.
    if (!item->music.empty() && resolved.musicPath != "None") {
        musicPath_ = resolved.musicPath;
        for (size_t i = 1; i + 1 < music.entries.size(); ++i)
            if (platform::io::EqualsNoCase(music.entries[i].file, item->music)) {
                music.selection = i;
                if (musicList_) musicList_->SetCurSel(int(i), 1);
                lastMusic_ = int(i);
            }
        music.musicPath = musicPath_;
    } else if (item->music.empty()) {
        musicPath_ = "None";
        music.selection = 0;
        music.musicPath = musicPath_;
        lastMusic_ = 0;
        if (musicList_) musicList_->SetCurSel(0, 1);
    }
    card::settings::EffectList& effects = parts_->effects;
    // Effects are matched by full script path from record 1 on, with the title capped at 127
    // characters. A named effect that did not resolve changes nothing, and an empty effect field
    // selects record 0.
    if (!item->effect.empty() && !resolved.effect.empty()) {
        effectScriptName_ = resolved.effect;
        const std::string full = card::settings::FindPlainFile(parts_->folders.Effects(), resolved.effect);
        for (size_t i = 1; i < effects.records.size(); ++i)
            if (effects.records[i].scriptPath == full) {
                effects.selection = i;
                effectTitle_ = effects.records[i].name.substr(0, 127);
                if (effectList_) effectList_->SetCurSel(int(i), 1);
            }
    } else if (item->effect.empty()) {
        effectScriptName_.clear();
        effects.selection = 0;
        if (!effects.records.empty()) effectTitle_ = effects.records[0].name.substr(0, 127);
        if (effectList_) effectList_->SetCurSel(0, 1);
    }

    // Fonts, toolbar and background are refreshed last, after both lists are set, and 1 reports
    // that the card was taken.
    ApplyEditFonts();
    SetFontToolbar(&current_[0].Font);
    DrawCntBackImage(backgroundPath_.c_str(), current_.data());
    return 1;
}

int CCardMainCnt::SelectedTjm(char* path) {
    // A null or empty path is refused with 0. Otherwise the model page's current category, if that
    // page exists, is kept with the file name for the next opening, and the path is stored as the
    // last model.
    if (!path || !*path) return 0;
    const std::string category = chooseModel_ ? chooseModel_->albumWindow().album().GetCategoryPath() : std::string();
    preselect_[1] = {category, FileName(path)};
    modelPath_ = path;
    SetDocumentPath(QVZODOC_LAST_MODEL_FILE, path);
    selectionChanged_ = 1;
    return 1;
}

int CCardMainCnt::SelectedTps(char* path) {
    if (!path || !*path) return 0;
    // Mirrors SelectedTjm for scripts, using preselect_ slot 2 and the last-script document path.
    const std::string category = chooseScript_ ? chooseScript_->albumWindow().album().GetCategoryPath() : std::string();
    preselect_[2] = {category, FileName(path)};
    scriptPath_ = path;
    SetDocumentPath(QVZODOC_LAST_SCRIPT_FILE, path);
    selectionChanged_ = 1;
    return 1;
}

int CCardMainCnt::EditedMessage(EditInfoStruct* texts) {
    if (!texts) return 0;
    // All three entries replace text and font in current_ before the check. The result is 0 when
    // the check fails, or else whatever the background redraw returns.
    for (size_t i = 0; i < 3; ++i) current_[i] = texts[i];
    if (!CheckAndPreloadCard()) return 0;
    return DrawCntBackImage(backgroundPath_.c_str(), current_.data());
}

void CCardMainCnt::CancelCard() {
    // The choice page is closed first. If a card was chosen meanwhile and its player window
    // exists, the window is shown and reloaded with both flags true; selectionChanged_ is cleared
    // either way.
    ReturnFromSubPage(kChoosingCard);
    if (selectionChanged_ && cardView_ && cardView_->playerWindow()) {
        win::ShowWindow(cardView_->playerWindow()->window(), win::SW_SHOW);
        LoadIntoPlayer(true, true);
    }
    selectionChanged_ = 0;
}

void CCardMainCnt::CancelTjm() {
    ReturnFromSubPage(kChoosingModel);
    // A change with no card player is reported instead of loaded. Models pass (true, false) to
    // LoadIntoPlayer, and scripts below pass (false, true).
    if (selectionChanged_) {
        if (cardView_ && cardView_->playerWindow())
            LoadIntoPlayer(true, false);
        else
            Message(kMsgNoCardForModel);
    }
    selectionChanged_ = 0;
}

void CCardMainCnt::CancelTps() {
    ReturnFromSubPage(kChoosingScript);
    if (selectionChanged_) {
        if (cardView_ && cardView_->playerWindow())
            LoadIntoPlayer(false, true);
        else
            Message(kMsgNoCardForScript);
    }
    selectionChanged_ = 0;
}

void CCardMainCnt::CancelEditMsg() {
    ReturnFromSubPage(kPreviewing);
    // Leaving the preview shows the text toolbar again, which OpenPreviewPage hid, and gives focus
    // back to the page.
    if (toolbar_) toolbar_->ShowContent(win::SW_SHOW);
    if (m_hwnd) win::SetFocus(m_hwnd);
}

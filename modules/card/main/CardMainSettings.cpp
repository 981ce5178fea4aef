// The card page's settings (read and repaired on entry, written by "SaveD"), its music and
// effect lists, and its page and archive.
#include "modules/card/CCardMainCnt.h"
#include "modules/card/main/CardPageParts.h"
#include "modules/card/main/CardStrings.h"
#include "modules/card/main/EditFonts.h"
#include "modules/card/settings/CardSettingsFile.h"
#include "modules/card/settings/CardState.h"
#include "modules/card/settings/SettingsText.h"
#include "modules/card/view/CCardViewCnt.h"
#include "panel/extras/ComboExControl.h"

using namespace card::main;
namespace settings = card::settings;

int CCardMainCnt::GetDefaultIni() {
    if (!parts_) return 0;
    // True only when the page was opened from outside with both a model and a script handed in;
    // LoadCardState receives it as a flag.
    const bool bothHandedOver = fromOutside_ && !handedModel_.empty() && !handedScript_.empty();
    const settings::CardState s = settings::LoadCardState(parts_->folders, parts_->settingsPath, bothHandedOver);
    switch (s.availability) {
    // Returns 0 with no card, leaving every member except availability_ as it was. The other three
    // outcomes go on to fill the page.
    case settings::CardAvailability::NoCard: availability_ = kNoCard; return 0;
    case settings::CardAvailability::NoModel: availability_ = kNoModel; break;
    case settings::CardAvailability::NoScript: availability_ = kNoScript; break;
    case settings::CardAvailability::Ready: availability_ = kCardReady; break;
    }
    contentPath_ = s.contentPath;
    templatePath_ = s.templatePath;
    imageType_ = s.imageType;
    // Each handed-in path replaces its stored one on its own: a handed model with no handed script
    // still takes the script from the settings.
    modelPath_ = fromOutside_ && !handedModel_.empty() ? handedModel_ : s.modelPath;
    scriptPath_ = fromOutside_ && !handedScript_.empty() ? handedScript_ : s.scriptPath;
    storedMusic_ = s.musicFile;
    effectScriptName_ = s.effect;
    autoPlay_ = s.autoPlay;
    loop_ = s.loop;
    // Both current_ and defaults_ start from the stored texts and fonts, so "reset" returns the
    // boxes to them.
    for (size_t i = 0; i < 3; ++i) current_[i] = defaults_[i] = MakeEditInfo(s.texts[i], s.fonts[i]);
    return 1;
}

int CCardMainCnt::SetDefaultIni() {
    if (!cardView_ || !parts_) return 0;
    const std::string& path = parts_->settingsPath;
    // The paths are written first. A nonzero result is a message id, which is shown, and nothing
    // else is saved.
    if (const int failure = settings::WriteCardPaths(path, parts_->folders, contentPath_, templatePath_, modelPath_, scriptPath_)) {
        Message(failure);
        return 0;
    }
    // Pulls the boxes' texts into current_ so the saved texts are the ones on screen.
    EditUpdate();
    // Starting from the file's own contents keeps every setting not assigned below as it was.
    settings::CardSettings s = settings::ReadCardSettings(path);
    s.imageType = imageType_;
    s.musicFile = parts_->music.StoredValue();
    s.effect = effectScriptName_;
    s.autoPlay = autoPlay_;
    s.loop = loop_;
    for (size_t i = 0; i < 3; ++i) {
        s.texts[i] = EditText(current_[i]);
        s.fonts[i] = ToFontInfo(current_[i].Font).Format();
    }
    if (!settings::WriteCardSettings(path, s)) return 0;
    // The defaults follow the saved texts only after a successful write.
    defaults_ = current_;
    return 1;
}

int CCardMainCnt::GetMusicIni() {
    if (!parts_) return 0;
    settings::MusicList& music = parts_->music;
    music = settings::MusicList::Load(parts_->folders.Music(), storedMusic_);
    // When the stored tune could not be kept, the file's MusicFile is set to the quoted "None"
    // straight away.
    if (music.resetToNone) settings::WriteCardSetting(parts_->settingsPath, "MusicFile", settings::Quoted("None"));
    musicPath_ = music.musicPath;
    lastMusic_ = int(music.selection);
    if (musicList_) {
        while (musicList_->ItemCount() > 0) musicList_->DeleteItem(musicList_->ItemCount() - 1);
        for (size_t i = 0; i < music.entries.size(); ++i)
            musicList_->AddItem(-1, music.entries[i].title.c_str(), nullptr, platform::win::LPARAM(i), 0);
        musicList_->SetCurSel(int(music.selection), 1);
    }
    return 1;
}

int CCardMainCnt::GetEffectIni() {
    if (!parts_) return 0;
    settings::EffectList& effects = parts_->effects;
    effects = settings::EffectList::Load(parts_->folders.Effects(), effectScriptName_);
    // As with music, an effect that could not be kept is written back as an empty quoted name.
    if (effects.resetToNone) settings::WriteCardSetting(parts_->settingsPath, "Effect", settings::Quoted(""));
    if (effectList_) {
        while (effectList_->ItemCount() > 0) effectList_->DeleteItem(effectList_->ItemCount() - 1);
        for (size_t i = 0; i < effects.records.size(); ++i)
            effectList_->AddItem(-1, effects.records[i].name.c_str(), nullptr, platform::win::LPARAM(i), 0);
        effectList_->SetCurSel(int(effects.selection), 1);
    }
    // With a selection outside the records, the title and script name keep their previous values.
    if (effects.selection < effects.records.size()) {
        const settings::EffectRecord& r = effects.records[effects.selection];
        effectTitle_ = r.name.substr(0, 127);
        // Only the file name of the record's script is kept; an empty script path gives an empty
        // name.
        effectScriptName_ = r.scriptPath.empty() ? std::string() : r.scriptPath.substr(r.scriptPath.find_last_of("/\\") + 1);
    }
    return 1;
}

int CCardMainCnt::CheckData() { return parts_ && parts_->archive.CheckData() ? 1 : 0; }

int CCardMainCnt::MakeMhtFile(const char* path) {
    return parts_ && path && parts_->archive.MakeMhtFile(path) ? 1 : 0;
}

int CCardMainCnt::SendAttachMail(const char* path) {
    // Static on CardArchive, so it runs without parts_; only the path is checked.
    return path && card::mht::CardArchive::SendAttachMail(path) ? 1 : 0;
}

int CCardMainCnt::RefreshBrowse(int forArchive) {
    return parts_ && parts_->generator.RefreshBrowse(forArchive != 0) ? 1 : 0;
}

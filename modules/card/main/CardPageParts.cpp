/*
 * Builds the card page's helper parts and passes the kit's call-backs back to the page. The
 * constructor fills the members in declaration order: the albums folder, the settings file and
 * temporary folder, the module strings and then the key table taken from them, the cursors, and
 * the two call-back faces. After those come the page generation and archive, which read the page
 * through source and write through exporter. ChoiceOwner routes a choice page's selections,
 * cancels and editor requests to the page's methods by kind. Source gives the page generation the
 * page's paths, music and effect choices, player settings and view size, and redraws the card
 * background when asked.
 */
#include "modules/card/main/CardPageParts.h"

#include "modules/card/CCardMainCnt.h"
#include "modules/card/main/CardDialogs.h"
#include "modules/card/main/CardStrings.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/CardSettingsFile.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/common/AlbumRoots.h"
#include "modules/common/CChoicePage.h"
#include "modules/common/CCreateDialog.h"
#include "panel/content/CntChild.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace card::main {

namespace win = platform::win;

namespace {

// The folder that holds the user's card, model, script, music and effect albums, each
// seeded from the install folder at first use; the program folder when they cannot be made.
// A card is complete only with the loading picture two levels above it: the albums' folder
// gets a copy of the installed one.
std::string AlbumsFolder(const std::string& programFolder) {
    // Each album root's folder is cut at its last '/', and the result of the last root, the effect
    // album, is what stays in folder. The first root that cannot be found is logged and makes the
    // program folder the answer.
    std::string folder;
    for (modules::AlbumRoot root : {modules::AlbumRoot::Card, modules::AlbumRoot::Model, modules::AlbumRoot::Script,
                                    modules::AlbumRoot::Music, modules::AlbumRoot::Effect}) {
        std::string error;
        const std::string path = modules::AlbumRootFolder(root, &error);
        if (path.empty()) {
            platform::diag::Printf("card page: %s\n", error.c_str());
            return programFolder;
        }
        folder = path.substr(0, path.find_last_of('/'));
    }
    // The loading picture is copied only when the program folder has one and the albums folder has
    // none. The read is capped at 1 << 24 bytes, and a failure is only logged, so the albums
    // folder is still returned.
    const std::string loading = settings::FindPlainFile(programFolder, "loading.gif");
    if (!loading.empty() && settings::FindPlainFile(folder, "loading.gif").empty()) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!platform::io::ReadFileBytes(loading, bytes, &error, 1 << 24) ||
            !platform::io::WriteFileAtomically(folder + "/loading.gif", bytes, &error))
            platform::diag::Printf("card page: %s\n", error.c_str());
    }
    return folder;
}

std::string SettingsFile() {
    std::string error;
    // An empty path is returned when the config file path cannot be made, after logging why.
    std::string path = platform::io::UserFilePath(platform::io::UserFolderKind::Config, settings::kCardSettingsName, &error);
    if (path.empty()) platform::diag::Printf("card page: %s\n", error.c_str());
    return path;
}

win::HACCEL LoadKeys(const modules::ModuleStrings& strings) {
    // The resource library's table is tried first. When there is no library, or it has no table,
    // the module's own resources are used.
    win::HACCEL keys = strings.library() ? win::LoadAccelerators(strings.library(), win::MAKEINTRESOURCE(kCardAccelerators))
                                         : nullptr;
    return keys ? keys : win::LoadAccelerators(strings.own(), win::MAKEINTRESOURCE(kCardAccelerators));
}

}  // namespace

// The initializer list relies on the class's member order: accelerators is declared after strings,
// and generator and archive after exporter and source, so each is built from members that already
// exist.
CardPageParts::CardPageParts(CCardMainCnt& page, const std::string& program)
    : programFolder(program),
      folders{AlbumsFolder(program)},
      settingsPath(SettingsFile()),
      tempFolder(platform::io::ProcessTempPath()),
      strings(kCardResources, program),
      accelerators(LoadKeys(strings)),
      busyCursor(program),
      cursors(strings.library(), nullptr, "card"),
      choiceOwner(page),
      source(page),
      generator(source, &exporter, tempFolder),
      archive(source, generator, &exporter),
      systemDialogs(std::make_unique<SystemCardDialogs>()) {}

CardPageParts::~CardPageParts() = default;

// ---- A choice page's owner -------------------------------------------------------------------------

int CardPageParts::ChoiceOwner::Selected(modules::ChoiceKind kind, char* item) {
    // Card, model and script choices go to the page's matching call-back. Any other kind is
    // refused with 0.
    switch (kind) {
    case modules::ChoiceKind::Card: return page_.SelectedCard(item);
    case modules::ChoiceKind::Model: return page_.SelectedTjm(item);
    case modules::ChoiceKind::Script: return page_.SelectedTps(item);
    default: return 0;
    }
}

// Cancels from other kinds are ignored.
void CardPageParts::ChoiceOwner::Cancelled(modules::ChoiceKind kind) {
    switch (kind) {
    case modules::ChoiceKind::Card: page_.CancelCard(); break;
    case modules::ChoiceKind::Model: page_.CancelTjm(); break;
    case modules::ChoiceKind::Script: page_.CancelTps(); break;
    default: break;
    }
}

void CardPageParts::ChoiceOwner::LaunchQV(int target, int type, char* path, char* category) {
    page_.LaunchQV(target, type, path, category);
}

void CardPageParts::ChoiceOwner::SetScriptPreview(int on) { page_.SetScriptPreview(on); }

int CardPageParts::ChoiceOwner::CheckPreview() { return page_.CheckPreview(); }

int CardPageParts::ChoiceOwner::RunCreateDialog(modules::ChoiceKind kind) {
    // A model choice opens the image form of the create dialog; every other kind opens the message
    // form.
    modules::CCreateDialog dialog(kind == modules::ChoiceKind::Model ? modules::CreateKind::Image
                                                                     : modules::CreateKind::Message);
    dialog.SetHandCursor(page_.parts_->Hand());
    // The dialog is run over the current sub-page's choice page, or over the card page itself when
    // there is none.
    CQVZOProcBase* over = page_.choicePage(page_.subPage());
    return dialog.Run(over ? over : static_cast<CQVZOProcBase*>(&page_));
}

// ---- The page generation's source ----------------------------------------------------------------

bool CardPageParts::Source::UpdateBackground() {
    // EditUpdate must come first so current_ holds the boxes' texts before they are drawn onto the
    // background image.
    page_.EditUpdate();
    return page_.DrawCntBackImage(page_.backgroundPath_.c_str(), page_.current_.data()) != 0;
}

page::CardPageInputs CardPageParts::Source::Inputs() const {
    const CardPageParts& parts = *page_.parts_;
    page::CardPageInputs in;
    in.programFolder = parts.programFolder;
    in.effectFolder = parts.folders.Effects();
    in.contentPath = page_.contentPath_;
    in.templatePath = page_.templatePath_;
    in.backgroundPath = page_.backgroundPath_;
    in.musicPath = page_.musicPath_;
    // Entry 0 of the music list is the "none" choice, so only a later entry counts as chosen. The
    // effect selection is also checked against the records before one is copied.
    in.musicChosen = parts.music.selection > 0;
    in.effectChosen = parts.effects.selection > 0 && parts.effects.selection < parts.effects.records.size();
    if (in.effectChosen) in.effect = parts.effects.records[parts.effects.selection];
    in.player.modelPath = page_.modelPath_;
    in.player.scriptPath = page_.scriptPath_;
    in.player.autoPlay = page_.autoPlay_;
    in.player.loop = page_.loop_;
    // Without a card view, the size and player position keep CardPageInputs' defaults. A view
    // without a window gives a width and height of 0.
    if (const view::CCardViewCnt* view = page_.cardView_.get()) {
        win::RECT r{};
        if (view->m_hwnd) win::GetClientRect(view->m_hwnd, &r);
        in.width = r.right - r.left;
        in.height = r.bottom - r.top;
        const win::RECT& p = view->playerRect();
        in.player.posX = p.left;
        in.player.posY = p.top;
        in.player.width = p.right - p.left;
        in.player.height = p.bottom - p.top;
    }
    return in;
}

void CardPageParts::Source::Message(int id) { page_.Message(id); }

}  // namespace card::main

// The messenger page's outputs: the export control's properties, the frame package or web
// page written to a file or packed into a cabinet, the mail, and the page's settings file.
#include <filesystem>
#include <utility>
#include <vector>

#include "modules/common/AlbumRoots.h"
#include "modules/common/CQvPack.h"
#include "modules/common/CQvPackWnd.h"
#include "modules/messenger/CMsgMainCnt.h"
#include "modules/messenger/main/EditValues.h"
#include "modules/messenger/main/MsgCommands.h"
#include "modules/messenger/main/MsgPageParts.h"
#include "modules/messenger/main/MsgPageShared.h"
#include "modules/messenger/settings/FrameState.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/User.h"

namespace win = platform::win;
namespace fs = std::filesystem;
namespace ms = messenger::settings;

namespace {

// Only a regular file counts. The error code keeps a missing or unreadable path from throwing, so
// such a path simply gives false.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool WebFormat(int format) { return format == 1 || format == 2; }

// The settings file is the user's, in the user config folder; the first use starts it from
// the install folder's copy. Empty (with the reason printed) when the folder cannot be made.
std::string SettingsFile(const std::string& programFolder) {
    std::string error;
    const std::string path =
        platform::io::UserFilePath(platform::io::UserFolderKind::Config, ms::kFrameSettingsName, &error);
    if (path.empty()) {
        platform::diag::Printf("messenger page: %s\n", error.c_str());
        return path;
    }
    const std::string shipped = platform::io::FindInFolder(programFolder, ms::kFrameSettingsName);
    // The install copy is seeded only when the user file is missing, so a user's saved file is
    // never replaced. With no install copy, the path is returned for a file that does not yet
    // exist.
    if (!Exists(path) && !shipped.empty()) {
        std::vector<uint8_t> bytes;
        // The read is capped at 1 << 20 bytes. A failed read or write is only printed, and the
        // path is returned either way.
        if (!platform::io::ReadFileBytes(shipped, bytes, &error, 1 << 20) ||
            !platform::io::WriteFileAtomically(path, bytes, &error))
            platform::diag::Printf("messenger page: %s\n", error.c_str());
    }
    return path;
}

// The user's own album of a kind, seeded at first use; empty when it cannot be made.
std::string UserAlbum(modules::AlbumRoot root) {
    std::string error;
    std::string folder = modules::AlbumRootFolder(root, &error);
    if (folder.empty()) platform::diag::Printf("messenger page: %s\n", error.c_str());
    return folder;
}

}  // namespace

// The player's current edit values go into settings_ first, even when there is no export control
// to receive them.
void CMsgMainCnt::ExportProperties() {
    if (player_) settings_.edit = messenger::FromPlayer(player_->GetEditInfo());
    if (!pack_) return;
    const ms::FrameSettings& s = settings_;
    pack_->SetFPRotate(s.edit.rotate);
    pack_->SetFPScale(s.edit.scale);
    pack_->SetFPTranslateX(s.edit.translateX);
    pack_->SetFPTranslateY(s.edit.translateY);
    pack_->SetContentName(s.layoutPath);
    pack_->SetRegionName(s.regionPath);
    pack_->SetMaskName(s.maskPath);
    pack_->SetImageType(s.imageType);
    pack_->SetLink(s.link);
    pack_->SetAutoLoop(s.loop != 0);
    pack_->SetAutoPlay(s.autoPlay);
    pack_->SetTjmName(s.modelPath);
    pack_->SetTpsName(s.scriptPath);
    pack_->SetForeColor(uint32_t(s.foreground));
    pack_->SetBackColor(uint32_t(s.background));
    pack_->SetFontName(s.fontName);
    pack_->SetFontStyle(s.fontStyle);
    pack_->SetFontSize(s.fontSize);
    pack_->SetTransparent(s.transparent != 0);
}

// A path passes when it is empty or names an existing regular file. Format 4 also checks layout,
// region and mask, and every format checks model and script. For example, a script path to a
// deleted file gives 0 whatever the format.
int CMsgMainCnt::CheckData(int format) const {
    const ms::FrameSettings& s = settings_;
    auto fine = [](const std::string& path) { return path.empty() || Exists(path); };
    if (format == 4 && !(fine(s.layoutPath) && fine(s.regionPath) && fine(s.maskPath))) return 0;
    return fine(s.modelPath) && fine(s.scriptPath) ? 1 : 0;
}

int CMsgMainCnt::Output(int format, const std::string& path) {
    // Only format 4, or a page set to a web format, does anything; any other call reports success
    // without writing.
    if (format != 4 && !WebFormat(settings_.format)) return 1;
    if (!pack_) {
        Message(5041);
        return 0;
    }
    ExportRun run(*this);
    ExportProperties();
    if (format == 4) {
        if (pack_->ExportFrame(path)) return 1;
        Message(5051);
        return 0;
    }
    // Here the page's own format, not the argument, decides what is written, and the HTML view
    // resumes only after a success.
    if (pack_->ExportPreviewMail(short(settings_.format), path)) {
        AccessIEPlayerObject(modules::IHtmlView::kResume);
        return 1;
    }
    Message(5058);
    return 0;
}

void CMsgMainCnt::Package(int format) {
    // The data check uses the page's format while format picks the dialog; 0, negatives and 3
    // return after the check without a dialog.
    if (!CheckData(settings_.format)) {
        Message(5111);
        return;
    }
    if (format <= 0 || format == 3) return;
    const bool web = WebFormat(format);
    const QVZODOCTYPE kind = web ? QVZODOC_MESSENGER_PACKAGE_FOLDER : QVZODOC_MESSENGER_SAVE_FOLDER;
    char folder[kQVZODocPathSize + 1] = {};
    if (!GetDocumentPath(kind, nullptr, folder)) folder[0] = 0;
    std::string chosen;
    if (!parts_ || !parts_->ChooseSaveFile(m_hwnd, String(web ? 5112 : 5049), "cab", folder, &chosen)) return;

    const platform::io::PathParts parts = platform::io::SplitPath(chosen);
    // The chosen file's drive and folder, rebuilt as a zero-ended string, become the remembered
    // folder for the next dialog of this kind.
    std::vector<char> chosenFolder(parts.drive.begin(), parts.drive.end());
    chosenFolder.insert(chosenFolder.end(), parts.dir.begin(), parts.dir.end());
    chosenFolder.push_back(0);
    SetDocumentPath(kind, chosenFolder.data());

    // The inner file keeps the chosen name with the format's extension; for a web format, card.cab
    // gives card.htm.
    const std::string inner = parts.name + (web ? ".htm" : ".exe");
    // The extension picks the route: .cab exports to the temporary folder and then packs, while
    // the format's own .htm or .exe is written directly. Any other extension writes nothing.
    if (platform::io::EqualsNoCase(parts.ext, ".cab")) {
        const int failed = web ? 5058 : 5051;
        if (TempFolder().empty()) {
            Message(failed);
            return;
        }
        const std::string temporary = TempFolder() + inner;
        if (Output(settings_.format, temporary)) {
            ExportRun run(*this);
            const bool existed = Exists(chosen);
            // Packing uses a separate control in a 10 by 10 host window local to this block, not
            // pack_.
            modules::CQvPackWnd host;
            modules::CQvPack* pack = host.Create(m_hwnd, win::RECT{0, 0, 10, 10}, messenger::kExportHostId)
                                         ? host.CreateControl()
                                         : nullptr;
            if (!pack) {
                Message(5041);
            } else if (!pack->PackCAB(temporary, inner, chosen)) {
                // What the packer left is no cabinet; a file the user had there stays.
                std::error_code ec;
                if (!existed) fs::remove(chosen, ec);
                Message(failed);
            }
        }
        std::error_code ec;
        // Reached after success and failure alike, so the temporary file is always asked to go; a
        // failed removal is ignored.
        fs::remove(temporary, ec);
    } else if (platform::io::EqualsNoCase(parts.ext, web ? ".htm" : ".exe")) {
        Output(settings_.format, chosen);
    }
}

void CMsgMainCnt::Send() {
    if (!CheckData(settings_.format)) {
        Message(5111);
        return;
    }
    // Every button is off while the mail goes out. With no export control, nothing is sent and no
    // message is shown.
    EnableAllButton(0);
    if (pack_) {
        ExportRun run(*this);
        ExportProperties();
        pack_->SetPackType(1);
        if (!pack_->SendMail(short(settings_.format))) Message(5053);
    }
    EnableAllButton(1);
    // Turning all buttons back on also enabled Frame, so for web formats it is switched off again.
    if (WebFormat(settings_.format)) EnableCommand(messenger::kCmdFrame, false);
}

void CMsgMainCnt::ExportEnded() {
    // Each end lowers busy_; only the one that brings it to zero or below releases the host or
    // posts a held page switch.
    if (--busy_ > 0) return;
    if (releaseExportHost_) {
        releaseExportHost_ = false;
        // A release flagged during the export is carried out here, dropping the control pointer
        // together with its host window.
        pack_ = nullptr;
        packWnd_.reset();
    }
    // Posted, not switched here: the code that ran the call still goes on after it. Should
    // another call have started by the time the message is taken, the switch is held again.
    if (const int held = std::exchange(heldPage_, -1); held >= 0)
        if (win::HWND main = GetMainHWND()) win::PostMessage(main, kQVZOGotoPageMessage, win::WPARAM(held), 0);
}

// ---- The settings file ------------------------------------------------------------------------

card::settings::CardFolders CMsgMainCnt::SettingsFolders() const {
    // Either album folder may be empty when it cannot be made; the reason has then been printed.
    return card::settings::CardFolders{ProgramFolder(), UserAlbum(modules::AlbumRoot::Model),
                                       UserAlbum(modules::AlbumRoot::Script)};
}

int CMsgMainCnt::GetDefaultIni() {
    const card::settings::CardFolders folders = SettingsFolders();
    bool ok = false;
    const std::string settingsFile = SettingsFile(ProgramFolder());
    // Without a settings file the loader is not run and ok stays false, so the page ends in the
    // no-frame state.
    ms::FrameState state = settingsFile.empty() ? ms::FrameState{}
                                                : ms::LoadFrameState(folders, settingsFile, fromOutside_, ok);
    if (state.availability == ms::FrameAvailability::NoFrame || !ok) {
        dataState_ = kNoFrame;
        return 0;
    }
    // A page opened from outside keeps the model and script it was given rather than the saved
    // ones.
    if (fromOutside_) {
        state.settings.modelPath = settings_.modelPath;
        state.settings.scriptPath = settings_.scriptPath;
    }
    settings_ = state.settings;
    dataState_ = state.availability == ms::FrameAvailability::NoModel    ? kNoModel
                 : state.availability == ms::FrameAvailability::NoScript ? kNoScript
                                                                          : kDataReady;
    return 1;
}

int CMsgMainCnt::SetDefaultIni() {
    // Without a player there are no edit values to take, so nothing is written and 0 is returned.
    if (!player_) return 0;
    settings_.edit = messenger::FromPlayer(player_->GetEditInfo());
    std::string error;
    const std::string settingsFile = SettingsFile(ProgramFolder());
    const int written = settingsFile.empty() ? ms::kWriteError : ms::WriteFrameSettings(settingsFile, settings_, SettingsFolders(), &error);
    if (settingsFile.empty()) error = "the user config folder cannot be made";
    // Only a writer result of 0 counts as saved and returns 1.
    if (written == 0) return 1;
    // The generic write error shows the text in a box and records the code in messages_; any other
    // code is a message number for Message.
    if (written == ms::kWriteError) {
        messages_.push_back(ms::kWriteError);
        CntMessageBox(error.c_str(), nullptr, win::MB_OK, messagePreload_);
    } else {
        Message(written);
    }
    return 0;
}

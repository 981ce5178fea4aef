/*
 * Checks that every file a card needs is on disk, then packs the generated card page and its
 * staged parts into an MHT archive, wrapped in a cabinet when saving as .cab or sending by mail.
 * The page source supplies the inputs and takes numbered messages. The generator refreshes the
 * page, lists its staged parts and gives the temporary folder. The optional exporter packs
 * cabinets. Save and Send run CheckData, then MakeMhtFile, then cabinet packing, and Send ends by
 * attaching the cabinet to a MAPI mail.
 */
#include "modules/card/mht/CardArchive.h"

#include "modules/card/mht/MhtWriter.h"
#include "modules/card/page/CardMessages.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"

#include "exportcontrol/mail/MapiMail.h"
#include "platform/io/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace card::mht {
namespace {

using page::PartRole;

// True only for an existing regular file; an empty path is false without calling stat.
bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Maps the role of a part that was not staged to its message number; Face falls through to the
// general encoding message.
int MissingMessage(PartRole role) {
    switch (role) {
    case PartRole::Background: return kMsgMhtBackground;
    case PartRole::Music: return kMsgMhtMusic;
    case PartRole::Pause: return kMsgMhtPause;
    case PartRole::Play: return kMsgMhtPlay;
    case PartRole::Stop: return kMsgMhtStop;
    case PartRole::PauseDown: return kMsgMhtPauseDown;
    case PartRole::PauseOver: return kMsgMhtPauseOver;
    case PartRole::PlayDown: return kMsgMhtPlayDown;
    case PartRole::PlayOver: return kMsgMhtPlayOver;
    case PartRole::StopDown: return kMsgMhtStopDown;
    case PartRole::StopOver: return kMsgMhtStopOver;
    case PartRole::Loading: return kMsgMhtLoading;
    case PartRole::EffectPicture: return kMsgMhtEffectPicture;
    case PartRole::Face: break;  // made with the page, never missing
    }
    return kMsgEncodeMht;
}

// Extension with its dot, taken from the last path component: "a/b.card.cab" gives ".cab", and a
// name without a dot gives an empty string.
std::string ExtensionOf(const std::string& path) {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Name without its last extension: "a/b.card.cab" gives "b.card", and "a/readme" gives "readme".
std::string TitleOf(const std::string& path) {
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

CardArchive::CardArchive(page::CardPageSource& source, page::CardPageGenerator& generator,
                         page::CardExporter* exporter)
    : source_(source), generator_(generator), exporter_(exporter) {}

// Reports no message, only false. It checks a positive size, the content file, nine button
// pictures named after the content's base name in its folder, loading.gif, the template and
// background, the model and script when set, the music unless it is "None" in any case, and the
// effect's script and pictures.
bool CardArchive::CheckData() const {
    const page::CardPageInputs in = source_.Inputs();
    if (in.width <= 0 || in.height <= 0 || !IsFile(in.contentPath)) return false;
    const std::string folder = settings::FolderOf(in.contentPath), name = settings::BaseNameOf(in.contentPath);
    for (const char* s : {"_play.jpg", "_play_o.jpg", "_play_d.jpg", "_pause.jpg", "_pause_o.jpg", "_pause_d.jpg",
                          "_stop.jpg", "_stop_o.jpg", "_stop_d.jpg"})
        if (settings::FindPlainFile(folder, name + s).empty()) return false;
    if (settings::FindPlainFile(in.programFolder, "loading.gif").empty()) return false;
    if (!IsFile(in.templatePath) || !IsFile(in.backgroundPath)) return false;
    if (!in.player.modelPath.empty() && !IsFile(in.player.modelPath)) return false;
    if (!in.player.scriptPath.empty() && !IsFile(in.player.scriptPath)) return false;
    if (in.musicChosen && !platform::io::EqualsNoCase(in.musicPath, "None") && !IsFile(in.musicPath)) return false;
    if (in.effectChosen) {
        if (!IsFile(in.effect.scriptPath)) return false;
        if (!in.effect.pictures.empty()) {
            std::vector<std::string> names;
            // When the list cannot be split on "||", the whole string is taken as one picture
            // name.
            if (!settings::SplitString(in.effect.pictures, "||", names)) names = {in.effect.pictures};
            for (const std::string& n : names)
                if (settings::FindPlainFile(in.effectFolder, n).empty()) return false;
        }
    }
    return true;
}

bool CardArchive::MakeMhtFile(const std::string& outPath) {
    if (outPath.empty()) return false;
    // The page is refreshed first, and PagePath(true) then names the page file that goes into the
    // archive.
    if (!generator_.RefreshBrowse(true)) return false;
    const std::string pagePath = generator_.PagePath(true);
    // Deletes the generated page file on every return after this point, whether the archive was
    // written or not.
    struct Cleanup {
        std::string path;
        ~Cleanup() { ::unlink(path.c_str()); }
    } cleanup{pagePath};
    if (!IsFile(pagePath)) {
        source_.Message(kMsgMhtPage);
        return false;
    }
    std::vector<MhtPart> parts;
    for (const page::StagedPart& p : generator_.parts().parts) {
        // An empty staged path means the part's file was missing, and the part's role picks the
        // message.
        if (p.staged.empty()) {
            source_.Message(MissingMessage(p.role));
            return false;
        }
        // Located by its own name: the folder it was staged in is this user's private one.
        parts.push_back({p.staged, p.staged.substr(p.staged.find_last_of('/') + 1), p.contentId});
    }
    // The header is looked up in the program folder and passed to WriteMht even when the lookup
    // returns an empty path.
    const std::string header = settings::FindPlainFile(source_.Inputs().programFolder, "header.ini");
    if (!WriteMht(header, pagePath, parts, outPath)) {
        source_.Message(kMsgEncodeMht);
        return false;
    }
    return true;
}

bool CardArchive::Save(const std::string& chosenPath) {
    if (!CheckData()) {
        source_.Message(kMsgLostData);
        return false;
    }
    const std::string ext = ExtensionOf(chosenPath);
    // An .mht is written straight to the chosen path; any extension other than .mht or .cab
    // returns false without a message.
    if (platform::io::EqualsNoCase(ext, ".mht")) return MakeMhtFile(chosenPath);
    if (!platform::io::EqualsNoCase(ext, ".cab")) return false;
    const std::string title = TitleOf(chosenPath);
    if (!settings::IsPlainName(title + ".mht")) return false;
    // The MHT is first built under the cabinet's title in the generator's temporary folder and
    // packed from there.
    const std::string temp = generator_.tempFolder() + "/" + title + ".mht";
    bool ok = MakeMhtFile(temp);
    if (ok && exporter_) {
        // A cabinet that could not be written is said, not passed over: the user would take
        // the card for saved.
        ok = exporter_->PackCab(temp, title + ".mht", chosenPath);
        if (!ok) source_.Message(kMsgPackCabinet);
    } else if (ok) {
        ok = false;
    }
    ::unlink(temp.c_str());
    return ok;
}

bool CardArchive::Send() {
    if (!CheckData()) {
        source_.Message(kMsgLostData);
        return false;
    }
    const std::string archive = generator_.tempFolder() + "/" + kSendArchiveName;
    const std::string cabinet = generator_.tempFolder() + "/" + kSendCabinetName;
    if (!MakeMhtFile(archive) || !exporter_) return false;
    // A packing failure and a mailing failure both report the same attachment message.
    if (!exporter_->PackCab(archive, kSendArchiveName, cabinet) || !SendAttachMail(cabinet)) {
        source_.Message(kMsgSendAttachment);
        return false;
    }
    return true;
}

bool CardArchive::SendAttachMail(const std::string& path) {
    if (path.empty()) return false;
    exportcontrol::mail::CMapiMail mail(true);
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    // The MAPI steps run in this order, and the first one that fails ends the chain with false.
    if (!mail.Logon(nullptr, 0x31) || !mail.OpenDefaultStore(nullptr) || !mail.OpenOutbox() ||
        !mail.GetSentMailEntryId() || !mail.CreateMessage() || !mail.SetPlainBody(" ") ||
        !mail.AddAttachment(name, path) || !mail.ShowMessage(nullptr))
        return false;
    // A notice is shown when the mail reports a saved mail; the result of Logoff is the method's
    // result.
    if (!mail.savedMail().empty()) exportcontrol::mail::ShowSavedMailNotice(nullptr, mail.savedMail());
    return mail.Logoff(nullptr);
}

}  // namespace card::mht

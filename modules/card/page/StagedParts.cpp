/*
 * Copies each file a card page shows into a work folder under numbered names and records its role,
 * source, staged path, file URL and Content-ID. StageParts first deletes earlier copies, then
 * gathers sources in a fixed order (background, music, nine buttons, loading picture, effect
 * pictures), numbers them in that order, and finally adds a JPEG of the model's photo. Find and
 * EffectPictures then serve the page generator. A part whose source is missing still gets a URL
 * and Content-ID but no staged file.
 */
#include "modules/card/page/StagedParts.h"

#include "modules/card/page/PageEscape.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"

#include "album/data/ThumbnailExtractor.h"
#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>

namespace card::page {
namespace {

constexpr const char* kStagedPrefix = "part";

// The lower-case extension of a source when it is a plain one, else ".bin".
std::string ExtensionOf(const std::string& path) {
    // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // An extension IsImageType rejects, or none at all, becomes ".bin", so a staged name never
    // takes an arbitrary suffix from its source.
    if (!settings::IsImageType(ext)) return ".bin";
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

void RemoveEarlierCopies(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::string(e->d_name).rfind(kStagedPrefix, 0) == 0) names.push_back(e->d_name);
    ::closedir(d);
    // Names are gathered first, so the directory is not changed while it is being read.
    for (const std::string& n : names) ::unlink((folder + "/" + n).c_str());
}

bool WriteInto(const std::vector<uint8_t>& bytes, const std::string& target, std::string* error) {
    // CreateNewFile refuses an existing target, which is why earlier copies are removed before
    // staging.
    const int fd = platform::io::CreateNewFile(target, error);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            if (error) *error = target + ": write failed";
            return false;
        }
        done += size_t(n);
    }
    // A failed close also makes the copy fail.
    return ::close(fd) == 0;
}

bool CopyInto(const std::string& source, const std::string& target, std::string* error) {
    std::vector<uint8_t> bytes;
    return platform::io::ReadFileBytes(source, bytes, error) && WriteInto(bytes, target, error);
}

// The model's photo as the player shows it at rest, fitted into a box of `width` x `height`
// (its longer side at most 1024), as a JPEG; empty when the model holds no readable photo.
std::vector<uint8_t> FacePicture(const std::string& model, int width, int height) {
    // Example: a player of 300 x 500 asks for side 500; 0 x 0 gives 256 and 2000 x 10 gives 1024.
    int side = width > height ? width : height;
    if (side <= 0) side = 256;
    if (side > 1024) side = 1024;
    const std::optional<album::DeviceBitmap> face = album::CThumbnailExtractor(side).ModelThumbnail(model);
    std::vector<uint8_t> jpeg;
    if (!face || face->Empty()) return jpeg;
    const std::vector<uint8_t> rgb = face->ToRgb();
    if (!platform::image::EncodePicture(rgb.data(), face->width, face->height, "RGB", platform::image::PictureFormat::Jpeg,
                                        jpeg, nullptr, 90))
        jpeg.clear();
    return jpeg;
}

// Here a file is any path the process can read, not only a regular file.
bool IsFile(const std::string& path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }

}  // namespace

const char* ButtonSuffix(PartRole role) {
    switch (role) {
    case PartRole::Pause: return "_pause.jpg";
    case PartRole::Play: return "_play.jpg";
    case PartRole::Stop: return "_stop.jpg";
    case PartRole::PauseDown: return "_pause_d.jpg";
    case PartRole::PauseOver: return "_pause_o.jpg";
    case PartRole::PlayDown: return "_play_d.jpg";
    case PartRole::PlayOver: return "_play_o.jpg";
    case PartRole::StopDown: return "_stop_d.jpg";
    case PartRole::StopOver: return "_stop_o.jpg";
    // Roles without a button picture give an empty suffix.
    default: return "";
    }
}

const StagedPart* StagedParts::Find(PartRole role) const {
    // The first part with the role is returned; only effect pictures can occur more than once.
    for (const StagedPart& p : parts)
        if (p.role == role) return &p;
    return nullptr;
}

std::vector<const StagedPart*> StagedParts::EffectPictures() const {
    std::vector<const StagedPart*> out;
    for (const StagedPart& p : parts)
        if (p.role == PartRole::EffectPicture) out.push_back(&p);
    return out;
}

bool StageParts(const CardPageInputs& in, const std::string& workFolder, StagedParts& out, std::string* error) {
    out.parts.clear();
    // Old copies go first because the new ones reuse the same numbered names.
    RemoveEarlierCopies(workFolder);
    std::vector<std::pair<PartRole, std::string>> sources;
    sources.emplace_back(PartRole::Background, in.backgroundPath);
    // Music is staged only when chosen and not "None" in any case.
    if (in.musicChosen && !platform::io::EqualsNoCase(in.musicPath, "None"))
        sources.emplace_back(PartRole::Music, in.musicPath);
    const std::string cardFolder = settings::FolderOf(in.contentPath), cardName = settings::BaseNameOf(in.contentPath);
    for (PartRole r : {PartRole::Pause, PartRole::Play, PartRole::Stop, PartRole::PauseDown, PartRole::PauseOver,
                       PartRole::PlayDown, PartRole::PlayOver, PartRole::StopDown, PartRole::StopOver})
        sources.emplace_back(r, settings::FindPlainFile(cardFolder, cardName + ButtonSuffix(r)));
    sources.emplace_back(PartRole::Loading, settings::FindPlainFile(in.programFolder, "loading.gif"));
    if (in.effectChosen && !in.effect.pictures.empty()) {
        std::vector<std::string> names;
        // When SplitString fails, the whole list string is used as one picture name.
        if (!settings::SplitString(in.effect.pictures, "||", names)) names = {in.effect.pictures};
        for (const std::string& n : names)
            sources.emplace_back(PartRole::EffectPicture, settings::FindPlainFile(in.effectFolder, n));
    }
    // Serials follow the order of sources, so the same inputs give the same names: the background
    // is part01, and the first button is part03 with music or part02 without.
    int serial = 0;
    for (const auto& [role, source] : sources) {
        // A missing or unreadable source leaves `source` empty, but the part keeps its slot and
        // serial.
        StagedPart part{role, IsFile(source) ? source : std::string(), {}, {}, {}};
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", kStagedPrefix, ++serial);
        const std::string staged = workFolder + "/" + name + ExtensionOf(source);
        part.url = FileUrl(staged);
        // Example: a ".jpg" background gets Content-ID "part01.jpg@card".
        part.contentId = std::string(name) + ExtensionOf(source) + "@card";
        if (!part.source.empty()) {
            // A failed copy ends staging; the parts already pushed stay in `out`.
            if (!CopyInto(part.source, staged, error)) return false;
            part.staged = staged;
        }
        out.parts.push_back(part);
    }
    // The face needs a readable model with a photo; its serial follows the last source.
    if (IsFile(in.player.modelPath)) {
        const std::vector<uint8_t> face = FacePicture(in.player.modelPath, in.player.width, in.player.height);
        if (!face.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.jpg", kStagedPrefix, ++serial);
            // The face's names carry ".jpg" because its picture is always encoded as JPEG.
            StagedPart part{PartRole::Face, in.player.modelPath, workFolder + "/" + name, {}, std::string(name) + "@card"};
            part.url = FileUrl(part.staged);
            if (!WriteInto(face, part.staged, error)) return false;
            out.parts.push_back(part);
        }
    }
    return true;
}

}  // namespace card::page

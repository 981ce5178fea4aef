/*
 * Maps each album root to its folder name, and finds or makes that root's folder under the user
 * data folder. A missing root is built in a staging folder beside it and then renamed into place.
 * The staging folder is filled by CopyTree from the install folder of the same name when one
 * exists, and is left empty otherwise. CopyTree recurses through folders, skips links and makes
 * each copied file writable by its owner. AlbumRootFile adds a name to AlbumRootFolder's result,
 * so every call to either may seed the root.
 */
#include "modules/common/AlbumRoots.h"

#include <unistd.h>

#include <filesystem>

#include "platform/io/UserFolders.h"

namespace modules {

namespace fs = std::filesystem;

const char* AlbumRootName(AlbumRoot root) {
    switch (root) {
    case AlbumRoot::Card: return "card";
    case AlbumRoot::Model: return "tjm";
    case AlbumRoot::Script: return "tps";
    case AlbumRoot::Frame: return "frame";
    case AlbumRoot::Music: return "music";
    case AlbumRoot::Effect: return "effect";
    }
    // A value outside the six enumerators ends up here and gets an empty name.
    return "";
}

namespace {

// Copies files and folders of `from` into `to` (made here); links are left out. The copies
// are the user's to change: a read-only install's modes do not come with them.
bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        if (error) *error = "cannot make " + to.string() + ": " + ec.message();
        return false;
    }
    // When the folder cannot be opened, the loop runs no times and ec stays set, which the check
    // after the loop reports.
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const fs::path target = to / entry.path().filename();
        // This test has to come first: is_directory and is_regular_file follow links, so a link to
        // a folder would otherwise be copied as the folder it points to.
        if (entry.is_symlink(ec)) continue;
        if (entry.is_directory(ec)) {
            if (!CopyTree(entry.path(), target, error)) return false;
        } else if (entry.is_regular_file(ec)) {
            // With copy_options::none the copy fails if the target exists; staging was removed
            // beforehand, so every target is new.
            if (!fs::copy_file(entry.path(), target, fs::copy_options::none, ec)) {
                if (error) *error = "cannot copy " + entry.path().string() + ": " + ec.message();
                return false;
            }
            // perm_options::add keeps the mode bits that were copied and only adds owner read and
            // write.
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            if (ec) {
                if (error) *error = "cannot make " + target.string() + " writable: " + ec.message();
                return false;
            }
        }
    }
    if (ec) {
        if (error) *error = "cannot read " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

std::string AlbumRootFolder(AlbumRoot root, std::string* error) {
    const std::string name = AlbumRootName(root);
    const fs::path folder = fs::path(platform::io::UserFolder(platform::io::UserFolderKind::Data)) / name;
    std::error_code ec;
    // A folder that already exists is returned as it stands and is never seeded again.
    if (fs::is_directory(folder, ec)) return folder.string();
    // The parent is made first so that staging and the root sit in the same folder, and the rename
    // only moves an entry within it.
    fs::create_directories(folder.parent_path(), ec);
    if (ec) {
        if (error) *error = "cannot make " + folder.parent_path().string() + ": " + ec.message();
        return {};
    }
    // Seeded under a temporary name beside it, then renamed into place.
    const fs::path staging = folder.parent_path() / ("." + name + ".seed-" + std::to_string(::getpid()));
    // Clears what a failed run under the same process id left behind; an error here is ignored.
    fs::remove_all(staging, ec);
    const std::string source = platform::io::FindInstallFile(name);
    bool ok = true;
    if (!source.empty() && fs::is_directory(source, ec)) {
        ok = CopyTree(source, staging, error);
    } else {
        fs::create_directories(staging, ec);
        if (ec) {
            if (error) *error = "cannot make " + staging.string() + ": " + ec.message();
            ok = false;
        }
    }
    if (ok) {
        fs::rename(staging, folder, ec);
        // Another process may have seeded it meanwhile: its root stands.
        if (ec && !fs::is_directory(folder)) {
            if (error) *error = "cannot make " + folder.string() + ": " + ec.message();
            ok = false;
        }
    }
    // Runs in every case: after a successful rename nothing is left to remove, and otherwise this
    // deletes the partial copy.
    fs::remove_all(staging, ec);
    return ok ? folder.string() : std::string();
}

std::string AlbumRootFile(AlbumRoot root, const std::string& name, std::string* error) {
    const std::string folder = AlbumRootFolder(root, error);
    // For example, AlbumRootFile(Card, "root.ini") gives "<data>/card/root.ini", or an empty
    // string with AlbumRootFolder's reason in error.
    return folder.empty() ? folder : folder + "/" + name;
}

}  // namespace modules

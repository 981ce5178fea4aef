#pragma once
// The hidden folder a set of files is staged in while it is put in place in a category (see
// CFileOperation::PlaceSet), and the checks that tell one of ours from anything else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "album/data/FileOperation.h"

namespace album {

// What tells one file from another, and from itself once changed: its device and inode, its
// size and the time of its last change.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, modifiedNs = 0;
    // The identity of a regular file (never through a link); false for anything else.
    static bool Of(const std::string& path, FileIdentity& out);
    bool SameObject(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
    bool operator==(const FileIdentity&) const = default;
};

// "<category>/.album-place-XXXXXX" holds "new" (the files to put in place), "old" (what they
// replace) and, once every new file is staged, "placing". The record of the set (for each file
// whether it is moved, its source as it was when the paste began, and its name; the folder
// and the sources by their absolute paths, whatever the paste was given) is kept in
// the user's state folder, named after the staging folder's device and inode: nothing in a
// category can make a staging folder pass for one of this user's pastes. Locked (flock) while
// a placing uses it; removed when empty, with its record. A placing that was killed leaves
// both for the next start to finish or undo (CFileOperation::RecoverPlacements); one killed
// before its record was kept leaves the folder with nothing staged, which that start removes.
class PlaceStaging {
public:
    static constexpr const char* kPrefix = ".album-place-";

    struct Entry {
        bool move = false;
        std::string from, name;
        FileIdentity source;  // the source when the paste began
    };

    PlaceStaging() = default;
    ~PlaceStaging();
    PlaceStaging(const PlaceStaging&) = delete;
    PlaceStaging& operator=(const PlaceStaging&) = delete;

    // A new staging folder in `folder`, locked.
    bool Make(const std::string& folder, std::string& error);
    // An existing staging folder (to recover), locked; false when it is not a folder of
    // this user's or another process holds it (`busy`).
    bool Take(const std::string& path, bool& busy);

    // Records the set; every source must be a regular file.
    bool WriteRecord(const std::vector<PlacedFile>& files, bool move, std::string& error);
    // The recorded set of this staging folder in `category`, checked: a record of this user's
    // names this very folder and category, the folders beside it are this user's own (no
    // links), each name is a plain name, and each source a file in another category of the
    // same album. False, with the reason, for anything else.
    bool ReadSoundRecord(const std::string& category, std::vector<Entry>& entries, std::string& why) const;
    bool MarkPlacing(std::string& error);
    // The folder stays as it is, and its record: nothing of it is removed when this object goes.
    void Leave() { path_.clear(); }
    bool IsPlacing() const;

    const std::string& path() const { return path_; }
    std::string New() const { return path_ + "/new"; }
    std::string Old() const { return path_ + "/old"; }

private:
    // The record's name in the user's state folder.
    std::string RecordName() const;
    std::string Placing() const { return path_ + "/placing"; }
    std::string path_;
    uint64_t device_ = 0, inode_ = 0;
    int lock_ = -1;
};

// Paths as the album writes them: the folder and the name of a path.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);
// Whether `path` is this user's own: a regular file (`folder` false) or a folder, never a
// link. A missing path is not.
bool OwnedByUser(const std::string& path, bool folder);

}  // namespace album

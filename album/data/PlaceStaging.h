#pragma once
// The hidden folder a set of files is staged in while it is put in place in a category (see
// CFileOperation::PlaceSet), and the checks that tell one of ours from anything else.
#include <cstddef>
#include <string>
#include <vector>

#include "album/data/FileOperation.h"

namespace album {

// "<category>/.album-place-XXXXXX" holds "new" (the files to put in place), "old" (what they
// replace), "set" (the record of the set: for each file whether it is moved, its source and
// its name, each ended by a zero byte) and, once every new file is staged, "placing". Locked
// (flock) while a placing uses it; removed when empty. A placing that was killed leaves it
// for the next start to finish or undo (CFileOperation::RecoverPlacements).
class PlaceStaging {
public:
    static constexpr const char* kPrefix = ".album-place-";

    struct Entry {
        bool move = false;
        std::string from, name;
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

    bool WriteRecord(const std::vector<PlacedFile>& files, bool move, std::string& error);
    // The recorded set, checked as a paste of this user's into `category` writes it: the
    // record and the folders beside it are this user's own files and folders (no links), each
    // name is a plain name, and each source a file in another category of the same album.
    // False, with the reason, for anything else.
    bool ReadSoundRecord(const std::string& category, std::vector<Entry>& entries, std::string& why) const;
    bool MarkPlacing(std::string& error);
    // The folder stays as it is: nothing of it is removed when this object goes.
    void Leave() { path_.clear(); }
    bool IsPlacing() const;

    const std::string& path() const { return path_; }
    std::string New() const { return path_ + "/new"; }
    std::string Old() const { return path_ + "/old"; }

private:
    std::string Record() const { return path_ + "/set"; }
    std::string Placing() const { return path_ + "/placing"; }
    std::string path_;
    int lock_ = -1;
};

// Paths as the album writes them: the folder and the name of a path.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);
// Whether `path` is this user's own: a regular file (`folder` false) or a folder, never a
// link. A missing path is not.
bool OwnedByUser(const std::string& path, bool folder);

}  // namespace album

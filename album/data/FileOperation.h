#pragma once
// The album's file commands, made safe: nothing is deleted for good (replaced and deleted
// files go to the trash), copies are made under a temporary name in the target folder and
// renamed into place, renames never replace a file.
#include <cstddef>
#include <string>
#include <vector>

#include "album/data/Trash.h"

namespace album {

enum class FileOpStatus {
    Ok,
    BadName,        // the new name is not a valid name
    Exists,         // the target exists and is not replaced
    SameFolder,     // source and target folders are the same
    NoTrash,        // a file would have to be replaced or deleted and no trash is available
    Failed,         // the file system refused; the reason says why
};

struct FileOpResult {
    FileOpStatus status = FileOpStatus::Ok;
    std::string error;                // one line: what and where
    std::vector<std::string> failed;  // paths that could not be copied, moved or trashed
    bool ok() const { return status == FileOpStatus::Ok; }
};

// One file of a set put in place together: the source and its path in the target folder.
struct PlacedFile {
    std::string from, to;
};

class CFileOperation {
public:
    explicit CFileOperation(Trash& trash) : trash_(trash) {}

    // Copies a regular file to `to`, which must not exist.
    FileOpResult Copy(const std::string& from, const std::string& to);
    // Copies a regular file over `to`: the copy is made beside it, the old file goes to the
    // trash, the copy takes its place. A failure keeps the old file.
    FileOpResult CopyReplacing(const std::string& from, const std::string& to);
    // Copies a file into its own folder as "stem (2).ext" (or the first free number); the
    // new path in `newPath`.
    FileOpResult CopyBeside(const std::string& from, std::string* newPath = nullptr);
    // Moves a file to `to` (must not exist): a rename, or across file systems a copy that is
    // flushed before the source is removed.
    FileOpResult Move(const std::string& from, const std::string& to);
    // Moves over `to`: the file is moved beside it first, then takes its place; the old
    // file goes to the trash after that. A failure keeps the old file and the source.
    FileOpResult MoveReplacing(const std::string& from, const std::string& to);
    // Puts a set of files into one folder as a whole (the files of an item): every new file
    // is first made in a hidden staging folder beside the targets (copied, or for `move`
    // moved; across file systems a flushed copy). Only when all are there are the files they
    // replace, and the `retired` ones of the target folder, set aside and the new ones
    // renamed into their places; what was set aside then goes to the trash. A failure before
    // that leaves the target folder and the sources as they were. The sources of a move
    // across file systems are removed last.
    FileOpResult PlaceSet(const std::vector<PlacedFile>& files, const std::vector<std::string>& retired, bool move);
    // The sets of the category `folder` whose placing was killed half-way are dealt with: one
    // killed while its files were staged is undone (the sources moved into the staging folder
    // go back, the copies made there go), one killed while the files were put in place is
    // finished (the rest goes in place, what it replaced to the trash, and the source of a copy
    // made for a move goes when it is still the very file the paste began with). Only a
    // staging folder of which the user's state folder holds the record of this user's paste is
    // touched, and only the files its record may name: files of this category, of its own
    // staging folder and, for the sources, of the other categories of the same album. Sets
    // still at work are left alone; any other staging folder too, with the reason. `report`
    // gets a line for each staging folder dealt with or left alone: what was done, or why
    // not. Answers how many were dealt with.
    static int RecoverPlacements(const std::string& folder, Trash& trash, std::vector<std::string>* report = nullptr);
    // What category pastes into the album `root` left when they were killed while copying:
    // their hidden copy folders (`kCopyPrefix`, this user's, holding nothing but files) and
    // the new categories they had made for the copies (a folder "COPYOF<n>" of this user's
    // that is empty or holds only an info file that names no category) are removed. Any other
    // copy folder is left alone, with the reason added to `leftAlone`. Answers how many were
    // removed.
    static int RecoverCategoryCopies(const std::string& root, std::vector<std::string>* leftAlone = nullptr);
    static constexpr const char* kCopyPrefix = ".album-copy-";
    // The folder names a category paste makes: COPYOF0, COPYOF1, ...
    static constexpr const char* kCategoryCopyPrefix = "COPYOF";
    // Renames a file inside its folder to `newName`: the name is checked first and an
    // existing file of that name is never replaced.
    FileOpResult Rename(const std::string& from, const std::string& newName);
    // Puts files or folders in the trash; the ones that stay are listed in `failed`.
    FileOpResult MoveToTrash(const std::vector<std::string>& paths);
    // Copies the regular files of folder `from` (not its sub-folders, not links) into the empty
    // folder `to`, as a whole: a failure leaves `to` empty and names the file and the reason.
    FileOpResult CopyFolderFiles(const std::string& from, const std::string& to);

    // Makes the first free folder parent/prefix0, prefix1, ... and answers its path; empty
    // (with the reason) when none can be made.
    static std::string UniqueFolder(const std::string& prefix, const std::string& parent, std::string* error = nullptr);
    // Whether two paths name the same existing folder or file (device and inode).
    static bool SameObject(const std::string& a, const std::string& b);
    static bool Exists(const std::string& path);

private:
    Trash& trash_;
};

}  // namespace album

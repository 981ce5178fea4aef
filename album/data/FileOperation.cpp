/*
 * Copies, moves, renames and trashes album files without ever overwriting one by accident. Each
 * new file is written to a flushed temporary file and put in place by RenameNoReplace, so a name
 * that appears meanwhile makes the call fail instead of being lost. Replacing goes through
 * PlaceSet, which gathers the new files in a PlaceStaging folder, records the set, sets aside what
 * it replaces and sends that to trash_ only after every file is in place. CopyFolderFiles fills a
 * hidden folder that a single rename then puts in place of an empty target.
 */
#include "album/data/FileOperation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <algorithm>
#include <filesystem>

#include "album/data/NameCheck.h"
#include "album/data/PlaceStaging.h"
#include "album/data/RenameNoReplace.h"
#include "platform/io/CopyFileBytes.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/TempName.h"

namespace album {

namespace {

// The path, when given, becomes the one entry of failed.
FileOpResult Fail(FileOpStatus status, const std::string& error, const std::string& path = {}) {
    FileOpResult r;
    r.status = status;
    r.error = error;
    if (!path.empty()) r.failed.push_back(path);
    return r;
}

// Gives "path: what: reason", with the reason taken from the error number.
std::string Why(const std::string& path, const char* what, int err) {
    return path + ": " + what + ": " + std::strerror(err);
}

// Owns one descriptor and closes it when it goes out of scope; with copying deleted, it is closed
// exactly once.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Copies `from` into a new temporary file beside `to`, flushed, with the source's mode and
// times; answers its path, or empty with the reason.
std::string CopyToTemporary(const std::string& from, const std::string& to, std::string& error) {
    // O_NOFOLLOW makes a source that is a symbolic link fail to open.
    const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0) {
        error = Why(from, "cannot open", errno);
        return {};
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = from + ": not a regular file";
        return {};
    }
    // The temporary file is made beside the target, so the rename that puts it in place never has
    // to cross a file system.
    std::string temp = platform::io::TempTemplateBeside(to, ".", ".");
    const Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        error = Why(FolderOfPath(to), "cannot write in the folder", errno);
        return {};
    }
    // Every failure after the temporary file exists removes it, so no half-written copy is left.
    auto abandon = [&](const char* what, int err) {
        error = Why(to, what, err);
        ::unlink(temp.c_str());
        return std::string();
    };
    if (const int err = platform::io::CopyFileBytes(in.get(), out.get(), st.st_size)) return abandon("cannot copy", err);
    ::fchmod(out.get(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    // The data reaches the disk before the caller renames it into place.
    if (::fsync(out.get()) != 0) return abandon("cannot flush", errno);
    return temp;
}

}  // namespace

bool CFileOperation::Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as an existing file.
    return ::lstat(path.c_str(), &st) == 0;
}

bool CFileOperation::SameObject(const std::string& a, const std::string& b) { return platform::io::SameFile(a, b); }

FileOpResult CFileOperation::Copy(const std::string& from, const std::string& to) {
    // This early test only saves the copying; RenameNoReplace below is what refuses a target made
    // meanwhile, and EEXIST from it gives the same Exists status.
    if (Exists(to)) return Fail(FileOpStatus::Exists, to + ": exists", from);
    std::string error;
    const std::string temp = CopyToTemporary(from, to, error);
    if (temp.empty()) return Fail(FileOpStatus::Failed, error, from);
    if (const int err = RenameNoReplace(temp, to)) {
        ::unlink(temp.c_str());
        return Fail(err == EEXIST ? FileOpStatus::Exists : FileOpStatus::Failed, Why(to, "cannot put in place", err),
                    from);
    }
    return {};
}

FileOpResult CFileOperation::CopyReplacing(const std::string& from, const std::string& to) {
    // An absent target is a plain copy; an existing one goes through PlaceSet so that the old file
    // reaches the trash.
    if (!Exists(to)) return Copy(from, to);
    return PlaceSet({{from, to}}, {}, false);
}

FileOpResult CFileOperation::CopyBeside(const std::string& from, std::string* newPath) {
    const std::string folder = FolderOfPath(from), name = NameOfPath(from);
    const size_t dot = name.rfind('.');
    // A leading dot is not an extension: ".cfg" gives ".cfg (2)", while "a.tjm" gives "a (2).tjm",
    // then "a (3).tjm", ...
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = stem.size() == name.size() ? std::string() : name.substr(dot);
    for (int n = 2; n < 100000; ++n) {
        const std::string to = folder + "/" + stem + " (" + std::to_string(n) + ")" + ext;
        FileOpResult r = Copy(from, to);
        // Only a taken name moves on to the next number; any other failure ends the search.
        if (r.status == FileOpStatus::Exists) continue;
        if (r.ok() && newPath) *newPath = to;
        return r;
    }
    return Fail(FileOpStatus::Failed, from + ": no free name for a copy", from);
}

FileOpResult CFileOperation::Move(const std::string& from, const std::string& to) {
    const int err = RenameNoReplace(from, to);
    if (err == 0) return {};
    // ENOTEMPTY is what a rename onto a non-empty folder reports.
    if (err == EEXIST || err == ENOTEMPTY) return Fail(FileOpStatus::Exists, to + ": exists", from);
    if (err != EXDEV) return Fail(FileOpStatus::Failed, Why(from, "cannot move", err), from);
    // Another file system: a flushed copy under its name first, then the source goes.
    FileOpResult r = Copy(from, to);
    if (!r.ok()) return r;
    std::string why;
    // If the copy cannot be flushed it is removed, and the source stays where it was.
    if (!platform::io::SyncWrittenFiles(std::span<const std::string>(&to, 1), &why)) {
        ::unlink(to.c_str());
        return Fail(FileOpStatus::Failed, to + ": " + why, from);
    }
    // The copy stays in place when its source cannot be removed, so the file then exists twice.
    if (::unlink(from.c_str()) != 0) return Fail(FileOpStatus::Failed, Why(from, "copied but cannot remove", errno), from);
    return {};
}

FileOpResult CFileOperation::MoveReplacing(const std::string& from, const std::string& to) {
    if (!Exists(to)) return Move(from, to);
    return PlaceSet({{from, to}}, {}, true);
}

FileOpResult CFileOperation::PlaceSet(const std::vector<PlacedFile>& files, const std::vector<std::string>& retired,
                                      bool move) {
    // Every target must share the first target's folder, since one staging folder serves them all.
    if (files.empty()) return {};
    const std::string folder = FolderOfPath(files.front().to);
    bool replaces = !retired.empty();
    for (const PlacedFile& f : files) {
        if (FolderOfPath(f.to) != folder) return Fail(FileOpStatus::Failed, f.to + ": not in " + folder, f.from);
        if (!Exists(f.to)) continue;
        // Replacing a file with itself would set aside the very file that is being placed.
        if (SameObject(f.from, f.to)) return Fail(FileOpStatus::SameFolder, f.to + ": is the source itself", f.from);
        replaces = true;
    }
    std::string why;
    // The trash is checked before anything moves, so a missing trash changes nothing on the disk.
    if (replaces && !trash_.Available(&why)) return Fail(FileOpStatus::NoTrash, folder + ": " + why);
    PlaceStaging staging;
    if (!staging.Make(folder, why) || !staging.WriteRecord(files, move, why))
        return Fail(FileOpStatus::Failed, why, files.front().from);

    // 1. Every new file into the staging folder; the target folder is not touched yet.
    struct Staged {
        std::string path;
        bool copied = false;  // a copy (the source stays until the end)
    };
    // staged[i] always belongs to files[i], which the undo and the placing loop below rely on.
    std::vector<Staged> staged;
    auto unstage = [&] {
        // Undone newest first: copies are deleted and moved files are renamed back to their
        // sources.
        for (size_t i = staged.size(); i-- > 0;) {
            if (staged[i].copied) ::unlink(staged[i].path.c_str());
            else RenameNoReplace(staged[i].path, files[i].from);
        }
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = staging.New() + "/" + NameOfPath(files[i].to);
        if (move) {
            // A move tries a rename first; only EXDEV falls back to a copy, and its source is then
            // deleted in step 3.
            const int err = RenameNoReplace(files[i].from, path);
            if (err == 0) {
                staged.push_back({path, false});
                continue;
            }
            if (err != EXDEV) {
                unstage();
                return Fail(FileOpStatus::Failed, Why(files[i].from, "cannot move", err), files[i].from);
            }
        }
        FileOpResult r = Copy(files[i].from, path);
        if (!r.ok()) {
            unstage();
            return r;
        }
        staged.push_back({path, true});
    }
    // A move deletes its sources at the end: the copies it made stand for them on the disk first.
    std::vector<std::string> copies;
    for (const Staged& s : staged)
        if (s.copied) copies.push_back(s.path);
    // Only a move needs this, because its copies are the one remaining version once the sources
    // are gone.
    if (move && !copies.empty() && !platform::io::SyncWrittenFiles(copies, &why)) {
        unstage();
        return Fail(FileOpStatus::Failed, folder + ": " + why, files.front().from);
    }
    // From here on a placing that is killed is finished at the next start, not undone.
    if (!staging.MarkPlacing(why)) {
        unstage();
        return Fail(FileOpStatus::Failed, why, files.front().from);
    }

    // 2. What is replaced is set aside, the new files take their places; undone on a failure.
    struct Step {
        std::string from, to;
    };
    std::vector<Step> done;
    // Each successful rename is recorded so that undo can reverse it.
    auto step = [&](const std::string& from, const std::string& to) {
        const int err = RenameNoReplace(from, to);
        if (err == 0) done.push_back({from, to});
        return err;
    };
    auto undo = [&] {
        // The renames are reversed newest first, putting the replaced files back before the staged
        // files return to their sources.
        for (size_t i = done.size(); i-- > 0;) RenameNoReplace(done[i].to, done[i].from);
        unstage();
    };
    // Retired files that are already gone are skipped.
    for (const std::string& old : retired) {
        if (!Exists(old)) continue;
        if (const int err = step(old, staging.Old() + "/" + NameOfPath(old))) {
            undo();
            return Fail(FileOpStatus::Failed, Why(old, "cannot set aside", err), old);
        }
    }
    // For each file the old one is set aside before the staged one takes its name, so
    // RenameNoReplace never finds the target occupied.
    for (size_t i = 0; i < files.size(); ++i) {
        if (Exists(files[i].to)) {
            if (const int err = step(files[i].to, staging.Old() + "/" + NameOfPath(files[i].to))) {
                undo();
                return Fail(FileOpStatus::Failed, Why(files[i].to, "cannot set aside", err), files[i].to);
            }
        }
        if (const int err = step(staged[i].path, files[i].to)) {
            undo();
            return Fail(FileOpStatus::Failed, Why(files[i].to, "cannot put in place", err), files[i].from);
        }
    }

    // 3. The sources of copies made for a move go, and what was replaced goes to the trash.
    FileOpResult result;
    // Failures from here on keep everything placed; the result is still Failed, keeps the first
    // error and lists every path concerned.
    auto failed = [&](const std::string& path, const std::string& error) {
        result.status = FileOpStatus::Failed;
        if (result.error.empty()) result.error = error;
        result.failed.push_back(path);
    };
    if (move)
        for (size_t i = 0; i < files.size(); ++i)
            if (staged[i].copied && ::unlink(files[i].from.c_str()) != 0)
                failed(files[i].from, Why(files[i].from, "copied but cannot remove", errno));
    for (const Step& s : done) {
        // The steps into the Old folder are exactly the set-aside files; the new files' steps lead
        // out of the staging folder.
        if (FolderOfPath(s.to) != staging.Old()) continue;
        // Restored from the trash, it goes back to its place in the category.
        std::string error;
        if (!trash_.MoveToTrash(s.to, &error, s.from)) failed(s.to, error + " (the replaced file is kept there)");
    }
    return result;
}

FileOpResult CFileOperation::Rename(const std::string& from, const std::string& newName) {
    // The name is checked before anything is touched; the target stays in the source's folder.
    if (!IsValidItemName(newName)) return Fail(FileOpStatus::BadName, "\"" + newName + "\" is not a valid name", from);
    const std::string to = FolderOfPath(from) + "/" + newName;
    const int err = RenameNoReplace(from, to);
    if (err == 0) return {};
    if (err == EEXIST || err == ENOTEMPTY) return Fail(FileOpStatus::Exists, to + ": exists", from);
    return Fail(FileOpStatus::Failed, Why(from, "cannot rename", err), from);
}

FileOpResult CFileOperation::MoveToTrash(const std::vector<std::string>& paths) {
    std::string why;
    // The trash is checked once; then every path is tried even after one fails, and the first
    // error is the one reported.
    if (!trash_.Available(&why)) return Fail(FileOpStatus::NoTrash, why);
    FileOpResult result;
    for (const std::string& path : paths) {
        std::string error;
        if (!trash_.MoveToTrash(path, &error)) {
            result.status = FileOpStatus::Failed;
            if (result.error.empty()) result.error = error;
            result.failed.push_back(path);
        }
    }
    return result;
}

FileOpResult CFileOperation::CopyFolderFiles(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    struct stat made {};
    // err is errno when stat fails, ENOTDIR when the target is not a folder, and 0 otherwise.
    if (const int err = ::stat(to.c_str(), &made) != 0 ? errno : S_ISDIR(made.st_mode) ? 0 : ENOTDIR)
        return Fail(FileOpStatus::Failed, Why(to, "cannot use the folder", err), from);
    // The copies are made in a hidden folder beside `to`, which takes its place when all are there.
    std::string staging = FolderOfPath(to) + "/" + kCopyPrefix + "XXXXXX";
    // mkdtemp replaces the "XXXXXX" and makes the folder, so two copies at the same time never
    // share it.
    if (!::mkdtemp(staging.data()))
        return Fail(FileOpStatus::Failed, Why(FolderOfPath(to), "cannot write in the folder", errno), from);
    // Locked while it is used: the recovery of another album leaves it alone meanwhile.
    const Fd lock(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The lock lasts until lock closes at the return, after the rename below.
    if (lock.get() >= 0) ::flock(lock.get(), LOCK_EX);
    // Any failure removes the hidden folder with every copy made so far.
    auto abandon = [&](FileOpResult r) {
        platform::io::RemoveTree(staging);
        return r;
    };
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) return abandon(Fail(FileOpStatus::Failed, from + ": cannot list: " + ec.message(), from));
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Links and anything but regular files are left out; sub-folders are not copied.
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        FileOpResult r = Copy(from + "/" + name, staging + "/" + name);
        if (!r.ok()) return abandon(r);
    }
    // A listing error part way through is caught after the loop and discards the copies.
    if (ec) return abandon(Fail(FileOpStatus::Failed, from + ": cannot list: " + ec.message(), from));
    ::chmod(staging.c_str(), made.st_mode & 07777);
    // An empty folder is replaced by a rename; one that has files meanwhile is not.
    if (::rename(staging.c_str(), to.c_str()) != 0)
        return abandon(Fail(FileOpStatus::Failed, Why(to, "cannot put the copies in place", errno), from));
    return {};
}

// Tries prefix0, prefix1, ...; mkdir both tests and claims a name in one step, so two callers
// never get the same folder.
std::string CFileOperation::UniqueFolder(const std::string& prefix, const std::string& parent, std::string* error) {
    std::string base = parent;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    for (int n = 0; n < 1000000; ++n) {
        const std::string path = base + "/" + prefix + std::to_string(n);
        if (::mkdir(path.c_str(), 0755) == 0) return path;
        // Only a taken name tries the next number; any other error stops at once.
        if (errno != EEXIST) {
            if (error) *error = Why(path, "cannot make the folder", errno);
            return {};
        }
    }
    if (error) *error = base + ": no free folder name";
    return {};
}

}  // namespace album

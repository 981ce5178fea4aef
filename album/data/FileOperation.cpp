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
#include "album/data/RenameNoReplace.h"
#include "platform/io/CopyFileBytes.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/TempName.h"

namespace album {

namespace {

FileOpResult Fail(FileOpStatus status, const std::string& error, const std::string& path = {}) {
    FileOpResult r;
    r.status = status;
    r.error = error;
    if (!path.empty()) r.failed.push_back(path);
    return r;
}

std::string Why(const std::string& path, const char* what, int err) {
    return path + ": " + what + ": " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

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
    std::string temp = platform::io::TempTemplateBeside(to, ".", ".");
    const Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        error = Why(FolderOf(to), "cannot write in the folder", errno);
        return {};
    }
    auto abandon = [&](const char* what, int err) {
        error = Why(to, what, err);
        ::unlink(temp.c_str());
        return std::string();
    };
    if (const int err = platform::io::CopyFileBytes(in.get(), out.get(), st.st_size)) return abandon("cannot copy", err);
    ::fchmod(out.get(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.get(), times);
    if (::fsync(out.get()) != 0) return abandon("cannot flush", errno);
    return temp;
}

}  // namespace

bool CFileOperation::Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool CFileOperation::SameObject(const std::string& a, const std::string& b) { return platform::io::SameFile(a, b); }

FileOpResult CFileOperation::Copy(const std::string& from, const std::string& to) {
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
    if (!Exists(to)) return Copy(from, to);
    return PlaceSet({{from, to}}, {}, false);
}

FileOpResult CFileOperation::CopyBeside(const std::string& from, std::string* newPath) {
    const std::string folder = FolderOf(from), name = NameOf(from);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string ext = stem.size() == name.size() ? std::string() : name.substr(dot);
    for (int n = 2; n < 100000; ++n) {
        const std::string to = folder + "/" + stem + " (" + std::to_string(n) + ")" + ext;
        FileOpResult r = Copy(from, to);
        if (r.status == FileOpStatus::Exists) continue;
        if (r.ok() && newPath) *newPath = to;
        return r;
    }
    return Fail(FileOpStatus::Failed, from + ": no free name for a copy", from);
}

FileOpResult CFileOperation::Move(const std::string& from, const std::string& to) {
    const int err = RenameNoReplace(from, to);
    if (err == 0) return {};
    if (err == EEXIST || err == ENOTEMPTY) return Fail(FileOpStatus::Exists, to + ": exists", from);
    if (err != EXDEV) return Fail(FileOpStatus::Failed, Why(from, "cannot move", err), from);
    // Another file system: a flushed copy under its name first, then the source goes.
    FileOpResult r = Copy(from, to);
    if (!r.ok()) return r;
    std::string why;
    if (!platform::io::SyncWrittenFiles(std::span<const std::string>(&to, 1), &why)) {
        ::unlink(to.c_str());
        return Fail(FileOpStatus::Failed, to + ": " + why, from);
    }
    if (::unlink(from.c_str()) != 0) return Fail(FileOpStatus::Failed, Why(from, "copied but cannot remove", errno), from);
    return {};
}

FileOpResult CFileOperation::MoveReplacing(const std::string& from, const std::string& to) {
    if (!Exists(to)) return Move(from, to);
    return PlaceSet({{from, to}}, {}, true);
}

namespace {

constexpr const char* kPlacePrefix = ".album-place-";

// The hidden folder a set is staged in, with "new" (the files to put in place), "old" (what
// they replace), "set" (the record of the set: for each file whether it is moved, its source
// and its name, each ended by a zero byte) and, once every new file is staged, "placing".
// Locked (flock) while a placing uses it; removed when empty. A placing that was killed
// leaves it for the next start to finish or undo (CFileOperation::RecoverPlacements).
class StagingFolder {
public:
    StagingFolder() = default;
    // An existing staging folder (to recover), locked; false when another holds it.
    bool Take(const std::string& path) {
        lock_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0) return false;
        path_ = path;
        return true;
    }
    bool Make(const std::string& folder, std::string& error) {
        std::string name = folder + "/" + kPlacePrefix + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            error = Why(folder, "cannot write in the folder", errno);
            return false;
        }
        path_ = name;
        lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0 || ::mkdir(New().c_str(), 0700) != 0 ||
            ::mkdir(Old().c_str(), 0700) != 0) {
            error = Why(path_, "cannot make the folder", errno);
            return false;
        }
        return true;
    }
    ~StagingFolder() {
        if (!path_.empty()) {
            ::rmdir(New().c_str());
            ::rmdir(Old().c_str());
            if (!CFileOperation::Exists(New()) && !CFileOperation::Exists(Old())) {
                ::unlink(Record().c_str());
                ::unlink(Placing().c_str());
                ::rmdir(path_.c_str());
            }
        }
        if (lock_ >= 0) ::close(lock_);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool WriteRecord(const std::vector<PlacedFile>& files, bool move, std::string& error) {
        std::string text;
        for (const PlacedFile& f : files)
            text += std::string(move ? "m" : "c") + '\0' + f.from + '\0' + NameOf(f.to) + '\0';
        return platform::io::WriteFileAtomically(Record(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                                  &error);
    }
    struct Entry {
        bool move = false;
        std::string from, name;
    };
    // The recorded set; false when there is none or it is damaged.
    bool ReadRecord(std::vector<Entry>& entries) const {
        std::vector<uint8_t> bytes;
        if (!platform::io::ReadFileBytes(Record(), bytes, nullptr, uint64_t(1) << 24)) return false;
        std::vector<std::string> fields(1);
        for (uint8_t b : bytes) {
            if (b) fields.back() += char(b);
            else fields.emplace_back();
        }
        fields.pop_back();
        if (fields.size() % 3) return false;
        for (size_t i = 0; i < fields.size(); i += 3) {
            const std::string& name = fields[i + 2];
            if ((fields[i] != "m" && fields[i] != "c") || name.empty() || name.find('/') != std::string::npos ||
                name == "." || name == "..")
                return false;
            entries.push_back({fields[i] == "m", fields[i + 1], name});
        }
        return true;
    }
    bool MarkPlacing(std::string& error) { return platform::io::WriteFileAtomically(Placing(), {}, &error); }
    bool IsPlacing() const { return CFileOperation::Exists(Placing()); }

    std::string New() const { return path_ + "/new"; }
    std::string Old() const { return path_ + "/old"; }

private:
    std::string Record() const { return path_ + "/set"; }
    std::string Placing() const { return path_ + "/placing"; }
    std::string path_;
    int lock_ = -1;
};

}  // namespace

FileOpResult CFileOperation::PlaceSet(const std::vector<PlacedFile>& files, const std::vector<std::string>& retired,
                                      bool move) {
    if (files.empty()) return {};
    const std::string folder = FolderOf(files.front().to);
    bool replaces = !retired.empty();
    for (const PlacedFile& f : files) {
        if (FolderOf(f.to) != folder) return Fail(FileOpStatus::Failed, f.to + ": not in " + folder, f.from);
        if (!Exists(f.to)) continue;
        if (SameObject(f.from, f.to)) return Fail(FileOpStatus::SameFolder, f.to + ": is the source itself", f.from);
        replaces = true;
    }
    std::string why;
    if (replaces && !trash_.Available(&why)) return Fail(FileOpStatus::NoTrash, folder + ": " + why);
    StagingFolder staging;
    if (!staging.Make(folder, why) || !staging.WriteRecord(files, move, why))
        return Fail(FileOpStatus::Failed, why, files.front().from);

    // 1. Every new file into the staging folder; the target folder is not touched yet.
    struct Staged {
        std::string path;
        bool copied = false;  // a copy (the source stays until the end)
    };
    std::vector<Staged> staged;
    auto unstage = [&] {
        for (size_t i = staged.size(); i-- > 0;) {
            if (staged[i].copied) ::unlink(staged[i].path.c_str());
            else RenameNoReplace(staged[i].path, files[i].from);
        }
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = staging.New() + "/" + NameOf(files[i].to);
        if (move) {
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
    auto step = [&](const std::string& from, const std::string& to) {
        const int err = RenameNoReplace(from, to);
        if (err == 0) done.push_back({from, to});
        return err;
    };
    auto undo = [&] {
        for (size_t i = done.size(); i-- > 0;) RenameNoReplace(done[i].to, done[i].from);
        unstage();
    };
    for (const std::string& old : retired) {
        if (!Exists(old)) continue;
        if (const int err = step(old, staging.Old() + "/" + NameOf(old))) {
            undo();
            return Fail(FileOpStatus::Failed, Why(old, "cannot set aside", err), old);
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (Exists(files[i].to)) {
            if (const int err = step(files[i].to, staging.Old() + "/" + NameOf(files[i].to))) {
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
        if (FolderOf(s.to) != staging.Old()) continue;
        std::string error;
        if (!trash_.MoveToTrash(s.to, &error)) failed(s.to, error + " (the replaced file is kept there)");
    }
    return result;
}

int CFileOperation::RecoverPlacements(const std::string& folder, Trash& trash) {
    std::vector<std::string> found;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::strncmp(e->d_name, kPlacePrefix, std::strlen(kPlacePrefix)) == 0) found.push_back(e->d_name);
        ::closedir(dir);
    }
    int dealt = 0;
    for (const std::string& name : found) {
        StagingFolder staging;
        std::vector<StagingFolder::Entry> entries;
        // A placing still at work holds its folder; a folder without a sound record is left.
        if (!staging.Take(folder + "/" + name) || !staging.ReadRecord(entries)) continue;
        if (!staging.IsPlacing()) {
            // Killed while staging: the staged files go back where they came from.
            for (const auto& e : entries) {
                const std::string staged = staging.New() + "/" + e.name;
                if (!Exists(staged)) continue;
                if (e.move) RenameNoReplace(staged, e.from);
                else ::unlink(staged.c_str());
            }
        } else {
            // Killed while putting the set in place: the rest of it goes in place, what it
            // replaces goes to the trash (when there is none, the next start does it).
            if (!trash.Available()) continue;
            for (const auto& e : entries) {
                const std::string staged = staging.New() + "/" + e.name, target = folder + "/" + e.name;
                if (Exists(staged) && (!Exists(target) || RenameNoReplace(target, staging.Old() + "/" + e.name) == 0))
                    RenameNoReplace(staged, target);
                // The source of a copy made for a move goes once its copy is in place.
                if (e.move && !Exists(staged) && Exists(target) && Exists(e.from) && !SameObject(e.from, target))
                    ::unlink(e.from.c_str());
            }
            std::vector<std::string> old;
            if (DIR* dir = ::opendir(staging.Old().c_str())) {
                while (dirent* e = ::readdir(dir))
                    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) old.push_back(e->d_name);
                ::closedir(dir);
            }
            for (const std::string& file : old) trash.MoveToTrash(staging.Old() + "/" + file);
        }
        ++dealt;
    }
    return dealt;
}

FileOpResult CFileOperation::Rename(const std::string& from, const std::string& newName) {
    if (!IsValidItemName(newName)) return Fail(FileOpStatus::BadName, "\"" + newName + "\" is not a valid name", from);
    const std::string to = FolderOf(from) + "/" + newName;
    const int err = RenameNoReplace(from, to);
    if (err == 0) return {};
    if (err == EEXIST || err == ENOTEMPTY) return Fail(FileOpStatus::Exists, to + ": exists", from);
    return Fail(FileOpStatus::Failed, Why(from, "cannot rename", err), from);
}

FileOpResult CFileOperation::MoveToTrash(const std::vector<std::string>& paths) {
    std::string why;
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
    if (const int err = ::stat(to.c_str(), &made) != 0 ? errno : S_ISDIR(made.st_mode) ? 0 : ENOTDIR)
        return Fail(FileOpStatus::Failed, Why(to, "cannot use the folder", err), from);
    // The copies are made in a hidden folder beside `to`, which takes its place when all are there.
    std::string staging = FolderOf(to) + "/.album-copy-XXXXXX";
    if (!::mkdtemp(staging.data()))
        return Fail(FileOpStatus::Failed, Why(FolderOf(to), "cannot write in the folder", errno), from);
    auto abandon = [&](FileOpResult r) {
        platform::io::RemoveTree(staging);
        return r;
    };
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) return abandon(Fail(FileOpStatus::Failed, from + ": cannot list: " + ec.message(), from));
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        FileOpResult r = Copy(from + "/" + name, staging + "/" + name);
        if (!r.ok()) return abandon(r);
    }
    if (ec) return abandon(Fail(FileOpStatus::Failed, from + ": cannot list: " + ec.message(), from));
    ::chmod(staging.c_str(), made.st_mode & 07777);
    // An empty folder is replaced by a rename; one that has files meanwhile is not.
    if (::rename(staging.c_str(), to.c_str()) != 0)
        return abandon(Fail(FileOpStatus::Failed, Why(to, "cannot put the copies in place", errno), from));
    return {};
}

std::string CFileOperation::UniqueFolder(const std::string& prefix, const std::string& parent, std::string* error) {
    std::string base = parent;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    for (int n = 0; n < 1000000; ++n) {
        const std::string path = base + "/" + prefix + std::to_string(n);
        if (::mkdir(path.c_str(), 0755) == 0) return path;
        if (errno != EEXIST) {
            if (error) *error = Why(path, "cannot make the folder", errno);
            return {};
        }
    }
    if (error) *error = base + ": no free folder name";
    return {};
}

}  // namespace album

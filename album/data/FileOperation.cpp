#include "album/data/FileOperation.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "album/data/NameCheck.h"
#include "album/data/RenameNoReplace.h"
#include "platform/io/CopyFileBytes.h"
#include "platform/io/FileIO.h"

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
    std::string temp = FolderOf(to) + "/." + NameOf(to) + ".XXXXXX";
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
    if (SameObject(from, to)) return Fail(FileOpStatus::SameFolder, to + ": is the source itself", from);
    std::string why;
    if (!trash_.Available(&why)) return Fail(FileOpStatus::NoTrash, to + ": " + why, from);
    std::string error;
    const std::string temp = CopyToTemporary(from, to, error);
    if (temp.empty()) return Fail(FileOpStatus::Failed, error, from);
    if (!trash_.MoveToTrash(to, &error)) {
        ::unlink(temp.c_str());
        return Fail(FileOpStatus::Failed, error, to);
    }
    if (const int err = RenameNoReplace(temp, to)) {
        ::unlink(temp.c_str());
        return Fail(FileOpStatus::Failed, Why(to, "cannot put in place", err), from);
    }
    return {};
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
    if (SameObject(from, to)) return Fail(FileOpStatus::SameFolder, to + ": is the source itself", from);
    std::string why;
    if (!trash_.Available(&why)) return Fail(FileOpStatus::NoTrash, to + ": " + why, from);
    if (!trash_.MoveToTrash(to, &why)) return Fail(FileOpStatus::Failed, why, to);
    return Move(from, to);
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
    FileOpResult result;
    std::error_code ec;
    fs::directory_iterator it(from, ec), end;
    if (ec) return Fail(FileOpStatus::Failed, from + ": cannot list: " + ec.message(), from);
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        const FileOpResult r = Copy(from + "/" + name, to + "/" + name);
        if (!r.ok()) {
            result.status = FileOpStatus::Failed;
            if (result.error.empty()) result.error = r.error;
            result.failed.push_back(from + "/" + name);
        }
    }
    return result;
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

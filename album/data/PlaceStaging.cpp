/*
 * Manages a paste's staging folder inside a category: a folder with a random suffix that holds
 * "new" and "old" subfolders and a placing marker, locked with flock on its directory descriptor
 * while it is held. Make (for a new paste) or Take (for recovery) locks the folder and records its
 * device and inode. WriteRecord then writes a record into the user's state folder, named after
 * that device and inode, and MarkPlacing switches the paste from staging to placing.
 * ReadSoundRecord checks the record and its entries before recovery acts on them. The destructor
 * removes the folder when it is empty, then its record, and then releases the lock.
 */
#include "album/data/PlaceStaging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/io/FileIO.h"
#include "platform/io/UserFolders.h"

namespace album {

// "a" gives ".", "/a" gives "/", and "/x/a" gives "/x".
std::string FolderOfPath(const std::string& path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NameOfPath(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// lstat is used, so a link never counts, even one that points at a folder or file of this user's.
bool OwnedByUser(const std::string& path, bool folder) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// A file keeps the same identity only while its device, inode, size and modification time all stay
// the same; a file rewritten in place changes its size or time.
bool FileIdentity::Of(const std::string& path, FileIdentity& out) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    out.size = int64_t(st.st_size);
    // For example, 5 s and 7 ns give 5000000007.
    out.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

namespace {

// The first field of a record: what it is and the form of what follows.
constexpr const char* kRecordTag = "album-paste 1";
// Where the records are kept in the user's state folder.
constexpr const char* kRecordFolder = "album-pastes";
// The fields of an entry, in order: kind, absolute source path, name, device, inode, size and
// modification time.
constexpr size_t kEntryFields = 7;

// A single path component; a leading dot is still allowed here.
bool IsRecordedName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The whole text must be a number: "12x" and the empty string both fail.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

// A source as a paste writes it: a file directly in another category of the album that
// holds `category` (a real folder of this user's beside it, not a hidden one).
bool IsSourceInAlbum(const std::string& from, const std::string& category) {
    // The source's folder must be a visible, single-component name whose parent is the same folder
    // as the category's parent.
    const std::string folder = FolderOfPath(from), folderName = NameOfPath(folder);
    if (from.empty() || from[0] != '/' || !IsRecordedName(NameOfPath(from)) || !IsRecordedName(folderName) ||
        folderName[0] == '.')
        return false;
    // SameFile compares the folders themselves, so different spellings of one parent folder still
    // match.
    if (!platform::io::SameFile(FolderOfPath(folder), FolderOfPath(category))) return false;
    // (a category deleted since then is no longer there)
    return !CFileOperation::Exists(folder) ||
           (OwnedByUser(folder, true) && !platform::io::SameFile(folder, category));
}

}  // namespace

// rmdir succeeds only on empty folders, so anything still staged keeps both the folder and its
// record for the next recovery.
PlaceStaging::~PlaceStaging() {
    if (!path_.empty()) {
        ::rmdir(New().c_str());
        ::rmdir(Old().c_str());
        if (!CFileOperation::Exists(New()) && !CFileOperation::Exists(Old())) {
            ::unlink(Placing().c_str());
            // The record goes with its folder, never before it.
            if (::rmdir(path_.c_str()) == 0 || errno == ENOENT) {
                const std::string record =
                    platform::io::UserFolder(platform::io::UserFolderKind::State) + "/" + RecordName();
                ::unlink(record.c_str());
            }
        }
    }
    // The lock is released last, after the cleanup above, so recovery cannot take a folder that is
    // half removed.
    if (lock_ >= 0) ::close(lock_);
}

std::string PlaceStaging::RecordName() const {
    char name[64];
    // For example, device 0x803 and inode 0x1a2 give "album-pastes/803-1a2".
    std::snprintf(name, sizeof name, "%" PRIx64 "-%" PRIx64, device_, inode_);
    return std::string(kRecordFolder) + "/" + name;
}

bool PlaceStaging::Make(const std::string& folder, std::string& error) {
    std::string name = folder + "/" + kPrefix + "XXXXXX";
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder.
    if (!::mkdtemp(name.data())) {
        error = folder + ": cannot write in the folder: " + std::strerror(errno);
        return false;
    }
    // The record names the folder wherever the recovery runs: by its absolute path.
    std::error_code ec;
    path_ = std::filesystem::absolute(name, ec).string();
    if (ec) path_ = name;
    // From here on path_ is set, so if a later step fails the destructor still tries to remove
    // whatever was made.
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    // The blocking exclusive lock is taken before "new" and "old" exist, so a recovery's
    // non-blocking Take sees the paste as busy from the start.
    if (lock_ < 0 || ::fstat(lock_, &st) != 0 || ::flock(lock_, LOCK_EX) != 0 || ::mkdir(New().c_str(), 0700) != 0 ||
        ::mkdir(Old().c_str(), 0700) != 0) {
        error = path_ + ": cannot make the folder: " + std::strerror(errno);
        return false;
    }
    device_ = uint64_t(st.st_dev);
    inode_ = uint64_t(st.st_ino);
    return true;
}

// path_ is set only once the lock is held, so after a failed Take the destructor removes nothing.
bool PlaceStaging::Take(const std::string& path, bool& busy) {
    busy = false;
    lock_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (lock_ < 0 || ::fstat(lock_, &st) != 0 || st.st_uid != ::geteuid()) return false;
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        busy = true;
        return false;
    }
    path_ = path;
    device_ = uint64_t(st.st_dev);
    inode_ = uint64_t(st.st_ino);
    return true;
}

bool PlaceStaging::WriteRecord(const std::vector<PlacedFile>& files, bool move, std::string& error) {
    // Fields are separated by NUL bytes, so a path can hold any other byte; the header gives the
    // folder's parent and its name.
    std::string text = std::string(kRecordTag) + '\0' + FolderOfPath(path_) + '\0' + NameOfPath(path_) + '\0';
    for (const PlacedFile& f : files) {
        FileIdentity id;
        std::error_code ec;
        const std::string from = std::filesystem::absolute(f.from, ec).string();
        // Each source is identified at the time the record is written; recovery compares against
        // these values to tell whether the source has changed since.
        if (ec || !FileIdentity::Of(from, id)) {
            error = f.from + ": not a file";
            return false;
        }
        for (const std::string& field :
             {std::string(move ? "m" : "c"), from, NameOfPath(f.to), std::to_string(id.device),
              std::to_string(id.inode), std::to_string(id.size), std::to_string(id.modifiedNs)})
            text += field + '\0';
    }
    std::string why;
    const std::string record = platform::io::UserFilePath(platform::io::UserFolderKind::State, RecordName(), &why);
    if (record.empty() ||
        !platform::io::WriteFileAtomically(record, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &why)) {
        error = "cannot keep the record of the paste in the user's state folder: " + why;
        return false;
    }
    return true;
}

bool PlaceStaging::ReadSoundRecord(const std::string& category, std::vector<Entry>& entries, std::string& why) const {
    const std::string record = platform::io::UserFolder(platform::io::UserFolderKind::State) + "/" + RecordName();
    std::vector<uint8_t> bytes;
    // Records larger than 16 MiB (1 << 24 bytes) are refused.
    if (!OwnedByUser(record, false) || !platform::io::ReadFileBytes(record, bytes, nullptr, uint64_t(1) << 24)) {
        why = "no paste of this user's made it (there is no record of one in " + FolderOfPath(record) + ")";
        return false;
    }
    // Every NUL starts a new field, and the trailing NUL leaves an empty last field that is
    // popped: "a\0b\0" gives "a" and "b".
    std::vector<std::string> fields(1);
    for (uint8_t b : bytes) {
        if (b) fields.back() += char(b);
        else fields.emplace_back();
    }
    fields.pop_back();
    // After the three header fields, the count must be a positive multiple of seven: 10 fields is
    // one entry, while 3 or 11 fields are refused.
    if (fields.size() < 3 || fields[0] != kRecordTag || (fields.size() - 3) % kEntryFields || fields.size() == 3) {
        why = "its record " + record + " is damaged";
        return false;
    }
    // The record names this folder by its device and inode; its name and category must be
    // this folder's too (a number the system gave another folder since is not taken for it).
    if (fields[2] != NameOfPath(path_) || !platform::io::SameFile(fields[1], category)) {
        why = "no paste of this user's made it (the record of one in " + FolderOfPath(record) + " names " + fields[1] +
              "/" + fields[2] + ")";
        return false;
    }
    // "new" and "old" may be missing, but when they exist they must be this user's real folders.
    for (const std::string& part : {New(), Old()})
        if (CFileOperation::Exists(part) && !OwnedByUser(part, true)) {
            why = part + " is not a folder of this user's";
            return false;
        }
    if (CFileOperation::Exists(Placing()) && !OwnedByUser(Placing(), false)) {
        why = Placing() + " is not a file of this user's";
        return false;
    }
    for (size_t i = 3; i < fields.size(); i += kEntryFields) {
        const std::string &kind = fields[i], &from = fields[i + 1], &name = fields[i + 2];
        Entry e;
        e.move = kind == "m";
        e.from = from;
        e.name = name;
        // An unknown kind, a name with a slash, or any number that does not parse fully refuses
        // the whole record.
        if ((kind != "m" && kind != "c") || !IsRecordedName(name) || !ParseNumber(fields[i + 3], e.source.device) ||
            !ParseNumber(fields[i + 4], e.source.inode) || !ParseNumber(fields[i + 5], e.source.size) ||
            !ParseNumber(fields[i + 6], e.source.modifiedNs)) {
            why = "its record " + record + " is damaged";
            return false;
        }
        // A source outside a sibling category refuses the record, so recovery never moves or
        // deletes a file elsewhere.
        if (!IsSourceInAlbum(from, category)) {
            why = "its record names " + from + ", which is not a file of another category of this album";
            return false;
        }
        entries.push_back(std::move(e));
    }
    return true;
}

// The marker is an empty file written atomically; it either exists or does not, and its existence
// alone tells recovery whether to finish the paste or undo it.
bool PlaceStaging::MarkPlacing(std::string& error) { return platform::io::WriteFileAtomically(Placing(), {}, &error); }

bool PlaceStaging::IsPlacing() const { return CFileOperation::Exists(Placing()); }

}  // namespace album

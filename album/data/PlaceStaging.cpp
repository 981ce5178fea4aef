#include "album/data/PlaceStaging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/io/FileIO.h"

namespace album {

std::string FolderOfPath(const std::string& path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NameOfPath(const std::string& path) {
    const size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool OwnedByUser(const std::string& path, bool folder) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

namespace {

bool IsRecordedName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// A source as a paste writes it: a file directly in another category of the album that
// holds `category` (a real folder of this user's beside it, not a hidden one).
bool IsSourceInAlbum(const std::string& from, const std::string& category) {
    const std::string folder = FolderOfPath(from), folderName = NameOfPath(folder);
    if (from.empty() || from[0] != '/' || !IsRecordedName(NameOfPath(from)) || !IsRecordedName(folderName) ||
        folderName[0] == '.')
        return false;
    if (!platform::io::SameFile(FolderOfPath(folder), FolderOfPath(category))) return false;
    // (a category deleted since then is no longer there)
    return !CFileOperation::Exists(folder) ||
           (OwnedByUser(folder, true) && !platform::io::SameFile(folder, category));
}

}  // namespace

PlaceStaging::~PlaceStaging() {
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

bool PlaceStaging::Make(const std::string& folder, std::string& error) {
    std::string name = folder + "/" + kPrefix + "XXXXXX";
    if (!::mkdtemp(name.data())) {
        error = folder + ": cannot write in the folder: " + std::strerror(errno);
        return false;
    }
    path_ = name;
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0 || ::mkdir(New().c_str(), 0700) != 0 ||
        ::mkdir(Old().c_str(), 0700) != 0) {
        error = path_ + ": cannot make the folder: " + std::strerror(errno);
        return false;
    }
    return true;
}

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
    return true;
}

bool PlaceStaging::WriteRecord(const std::vector<PlacedFile>& files, bool move, std::string& error) {
    std::string text;
    for (const PlacedFile& f : files)
        text += std::string(move ? "m" : "c") + '\0' + f.from + '\0' + NameOfPath(f.to) + '\0';
    return platform::io::WriteFileAtomically(Record(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                              &error);
}

bool PlaceStaging::ReadSoundRecord(const std::string& category, std::vector<Entry>& entries, std::string& why) const {
    if (!OwnedByUser(Record(), false)) {
        why = "it holds no record of a paste of this user's";
        return false;
    }
    for (const std::string& part : {New(), Old()})
        if (CFileOperation::Exists(part) && !OwnedByUser(part, true)) {
            why = part + " is not a folder of this user's";
            return false;
        }
    if (CFileOperation::Exists(Placing()) && !OwnedByUser(Placing(), false)) {
        why = Placing() + " is not a file of this user's";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(Record(), bytes, nullptr, uint64_t(1) << 24)) {
        why = "its record cannot be read";
        return false;
    }
    std::vector<std::string> fields(1);
    for (uint8_t b : bytes) {
        if (b) fields.back() += char(b);
        else fields.emplace_back();
    }
    fields.pop_back();
    if (fields.empty() || fields.size() % 3) {
        why = "its record is damaged";
        return false;
    }
    for (size_t i = 0; i < fields.size(); i += 3) {
        const std::string &kind = fields[i], &from = fields[i + 1], &name = fields[i + 2];
        if ((kind != "m" && kind != "c") || !IsRecordedName(name)) {
            why = "its record is damaged";
            return false;
        }
        if (!IsSourceInAlbum(from, category)) {
            why = "its record names " + from + ", which is not a file of another category of this album";
            return false;
        }
        entries.push_back({kind == "m", from, name});
    }
    return true;
}

bool PlaceStaging::MarkPlacing(std::string& error) { return platform::io::WriteFileAtomically(Placing(), {}, &error); }

bool PlaceStaging::IsPlacing() const { return CFileOperation::Exists(Placing()); }

}  // namespace album

// What pastes killed half-way leave in an album, finished, undone or removed at the next
// start; only what a paste of this user's made there is touched, and what was done is told.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "album/data/CategoryInfo.h"
#include "album/data/FileOperation.h"
#include "album/data/PlaceStaging.h"
#include "album/data/RenameNoReplace.h"
#include "platform/io/IniFile.h"

namespace album {

namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether two regular files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
    const int fa = ::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool same = false;
    struct stat sa {}, sb {};
    if (fa >= 0 && fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) &&
        S_ISREG(sb.st_mode) && sa.st_size == sb.st_size) {
        std::vector<char> x(1 << 16), y(1 << 16);
        same = true;
        for (off_t at = 0; same && at < sa.st_size;) {
            const ssize_t n = ::pread(fa, x.data(), x.size(), at);
            same = n > 0 && ::pread(fb, y.data(), size_t(n), at) == n && std::memcmp(x.data(), y.data(), size_t(n)) == 0;
            at += n > 0 ? n : 0;
        }
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// A file's reason to stay, or empty when the recovery may act on it: what it stages, what it
// replaces and what it set aside are plain files (no folders, no links).
std::string Unfit(const PlaceStaging& staging, const std::vector<PlaceStaging::Entry>& entries,
                  const std::string& category) {
    for (const auto& e : entries) {
        for (const std::string& path : {staging.New() + "/" + e.name, category + "/" + e.name})
            if (CFileOperation::Exists(path) && !IsRegularFile(path)) return path + " is not a file";
    }
    for (const std::string& name : Names(staging.Old()))
        if (!IsRegularFile(staging.Old() + "/" + name)) return staging.Old() + "/" + name + " is not a file";
    return {};
}

// A staging folder (taken, so locked) that a paste killed before it kept its record leaves:
// nothing in it but its empty "new" and "old" folders, or not even those. Removed, and true,
// when it is so.
bool RemoveIfNothingStaged(PlaceStaging& staging) {
    for (const std::string& name : Names(staging.path()))
        if (name != "new" && name != "old") return false;
    for (const std::string& part : {staging.New(), staging.Old()})
        if (CFileOperation::Exists(part) && (!OwnedByUser(part, true) || !Names(part).empty())) return false;
    for (const std::string& part : {staging.New(), staging.Old()})
        if (::rmdir(part.c_str()) != 0 && errno != ENOENT) return false;
    if (::rmdir(staging.path().c_str()) != 0) return false;
    staging.Leave();
    return true;
}

}  // namespace

int CFileOperation::RecoverPlacements(const std::string& folder, Trash& trash, std::vector<std::string>* report) {
    int dealt = 0;
    for (const std::string& name : Names(folder)) {
        if (!StartsWith(name, PlaceStaging::kPrefix)) continue;
        const std::string path = folder + "/" + name;
        auto say = [&](const std::string& what) {
            if (report) report->push_back(path + ": " + what);
        };
        auto leave = [&](const std::string& why) { say("left as it is: " + why); };
        PlaceStaging staging;
        bool busy = false;
        std::vector<PlaceStaging::Entry> entries;
        std::string why;
        // A placing still at work holds its folder.
        if (!staging.Take(path, busy)) {
            if (!busy) leave("it is not a folder of this user's");
            continue;
        }
        const bool recorded = staging.ReadSoundRecord(folder, entries, why);
        if (!recorded && RemoveIfNothingStaged(staging)) {
            say("removed: a paste killed before it kept its record left it with nothing staged");
            ++dealt;
            continue;
        }
        if (!recorded || !(why = Unfit(staging, entries, folder)).empty()) {
            staging.Leave();
            leave(why);
            continue;
        }
        std::vector<std::string> done, kept;
        if (!staging.IsPlacing()) {
            // Killed while staging: the sources moved into the staging folder go back where
            // they came from, the copies made there go.
            for (const auto& e : entries) {
                const std::string staged = staging.New() + "/" + e.name;
                FileIdentity now, source;
                if (!FileIdentity::Of(staged, now)) continue;
                if (e.move && now.SameObject(e.source)) {
                    if (RenameNoReplace(staged, e.from) == 0) done.push_back(e.from + " moved back");
                    else kept.push_back(staged + " (" + e.from + " is taken)");
                } else if (!e.move || (FileIdentity::Of(e.from, source) && source == e.source)) {
                    // A copy; the one made for a move goes only while its source is as it was.
                    if (::unlink(staged.c_str()) == 0) done.push_back("the copy of " + e.from + " removed");
                } else {
                    kept.push_back(staged + " (the copy of " + e.from + ", which changed or went since)");
                }
            }
            for (const std::string& left : Names(staging.New()))
                if (left[0] == '.' && IsRegularFile(staging.New() + "/" + left)) ::unlink((staging.New() + "/" + left).c_str());
        } else {
            // Killed while putting the set in place: the rest of it goes in place, what it
            // replaces goes to the trash (when there is none, the next start does it).
            if (!trash.Available(&why)) {
                staging.Leave();
                leave("a paste killed half-way is finished once there is a trash: " + why);
                continue;
            }
            for (const auto& e : entries) {
                const std::string staged = staging.New() + "/" + e.name, target = folder + "/" + e.name;
                if (Exists(staged) && (!Exists(target) || RenameNoReplace(target, staging.Old() + "/" + e.name) == 0) &&
                    RenameNoReplace(staged, target) == 0)
                    done.push_back(e.name + " put in place");
                // The source of a copy made for a move goes once its copy is in place: only
                // the very file the paste began with, unchanged, and only when the file in
                // place holds its bytes and is another file.
                FileIdentity source;
                if (e.move && !Exists(staged) && FileIdentity::Of(e.from, source) && source == e.source &&
                    !SameObject(e.from, target) && SameBytes(e.from, target) && ::unlink(e.from.c_str()) == 0)
                    done.push_back(e.from + " removed (moved here)");
            }
            for (const std::string& file : Names(staging.Old())) {
                std::string error;
                if (trash.MoveToTrash(staging.Old() + "/" + file, &error, folder + "/" + file))
                    done.push_back("the replaced " + file + " put in the trash");
                else
                    kept.push_back(staging.Old() + "/" + file + " (" + error + ")");
            }
        }
        std::string text = staging.IsPlacing() ? "a paste killed half-way was finished" : "a paste killed half-way was undone";
        for (size_t i = 0; i < done.size(); ++i) text += (i ? "; " : ": ") + done[i];
        if (!kept.empty()) {
            text += "; kept here:";
            for (const std::string& k : kept) text += " " + k;
            staging.Leave();
        }
        say(text);
        ++dealt;
    }
    return dealt;
}

int CFileOperation::RecoverCategoryCopies(const std::string& root, std::vector<std::string>* leftAlone) {
    int removed = 0;
    for (const std::string& name : Names(root)) {
        const std::string path = root + "/" + name;
        if (StartsWith(name, kCopyPrefix)) {
            auto leave = [&](const std::string& why) {
                if (leftAlone) leftAlone->push_back(path + ": left as it is: " + why);
            };
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
                leave("it is not a folder of this user's");
            } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // else a paste is copying into it
                const std::vector<std::string> files = Names(path);
                bool plain = true;
                for (const std::string& file : files) plain = plain && IsRegularFile(path + "/" + file);
                if (!plain) {
                    leave("it holds more than files");
                } else {
                    for (const std::string& file : files) ::unlinkat(fd, file.c_str(), 0);
                    if (::rmdir(path.c_str()) == 0) ++removed;
                }
            }
            if (fd >= 0) ::close(fd);
        } else if (StartsWith(name, kCategoryCopyPrefix) && name.size() > std::strlen(kCategoryCopyPrefix) &&
                   name.find_first_not_of("0123456789", std::strlen(kCategoryCopyPrefix)) == std::string::npos &&
                   OwnedByUser(path, true)) {
            // A paste names its category in the info file once the copies are in; before that
            // the folder is empty, or holds only the info file a start wrote for it.
            const std::vector<std::string> files = Names(path);
            const std::string info = CCategoryInfo::InfoFilePath(path);
            bool unnamed = files.empty();
            if (files.size() == 1 && files[0] == CCategoryInfo::kInfoFileName && OwnedByUser(info, false)) {
                platform::io::IniFile ini;
                const std::string named = ini.Load(info) ? ini.GetString(CCategoryInfo::kSection, "Name") : "?";
                unnamed = named.empty() || named == name;
            }
            if (unnamed && (files.empty() || ::unlink(info.c_str()) == 0) && ::rmdir(path.c_str()) == 0) ++removed;
        }
    }
    return removed;
}

}  // namespace album

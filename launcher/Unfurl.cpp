/*
 * Runs a package from its own file. ReadPackageIndex checks the index through FdBytes, and then a
 * new "_pok" folder is made under the temporary parent. Before any entry is written, the stored
 * sizes are checked, and with a player the stored arguments too. Entries are then written one by
 * one under names from MakeUniqueExeName: cabinets through ExtractCabinet, every other kind as raw
 * bytes by CopyRaw. The launch program, or the player's program, runs in that folder through
 * RunAndWait, which passes termination signals on to it through gChild, and the folder is removed
 * on every path that made it.
 */
#include "launcher/Unfurl.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "launcher/CabinetExtractor.h"
#include "launcher/PackageIndex.h"
#include "common/PackageRecords.h"
#include "platform/io/TempDir.h"
#include "platform/text/CommandLine.h"

extern char** environ;

namespace launcher {

namespace {

constexpr size_t kChunk = 1 << 16;

// A PackageBytes over an open descriptor, with the size taken once by the caller. Reads use pread,
// so the descriptor's own offset is neither used nor moved.
class FdBytes final : public PackageBytes {
public:
    FdBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override {
        size_t done = 0;
        while (done < n) {
            const ssize_t r = pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
            // EINTR retries the same read, and a short read continues at offset + done; end of
            // file before n bytes gives false.
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            done += static_cast<size_t>(r);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

bool EndsWithExe(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (auto& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".exe";
}

bool Exists(int dirFd, const std::string& name) {
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW, a dangling link counts as existing, so a name held by any link is
    // passed over.
    return fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A size in bytes, with MiB or GiB where it is a whole number of them.
std::string SizeText(uint64_t n) {
    // For example, 536870912 gives "536870912 bytes (512 MiB)", while 2147418112 and 999999 are
    // not whole MiB and get no suffix.
    std::string text = std::to_string(n) + " bytes";
    if (n >= (uint64_t(1) << 30) && n % (uint64_t(1) << 30) == 0)
        text += " (" + std::to_string(n >> 30) + " GiB)";
    else if (n >= (uint64_t(1) << 20) && n % (uint64_t(1) << 20) == 0)
        text += " (" + std::to_string(n >> 20) + " MiB)";
    return text;
}

// What every entry unpacks to, checked against the limits and the free space of the folder
// before anything is written; false with the reason.
bool CheckUnpackedSizes(int packageFd, const PackageIndex& index, int dirFd, const UnpackLimits& limits,
                        std::string& error) {
    uint64_t total = 0;
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const auto& entry = index.entries[i];
        const std::string which = "entry " + std::to_string(i) + " '" + entry.name + "'";
        // A raw entry unpacks to its payload size; a cabinet unpacks to the file size its header
        // states, read without decompressing.
        uint64_t bytes = entry.payloadSize;
        if (entry.kind == kPackageKindCabinet) {
            std::string why;
            if (!CabinetFileSize(packageFd, entry.payloadOffset, entry.payloadSize, bytes, why))
                return error = which + ": " + why, false;
        }
        if (bytes > limits.entryBytes)
            return error = which + " unpacks to " + SizeText(bytes) + ", more than the limit of " +
                           SizeText(limits.entryBytes) + " an entry; nothing is unpacked",
                   false;
        total += bytes;  // at most 256 entries of at most 4 GiB: no overflow
    }
    // The total counts every entry, the launch program included.
    if (total > limits.packageBytes)
        return error = "the package unpacks to " + SizeText(total) + ", more than the limit of " +
                       SizeText(limits.packageBytes) + " a package; nothing is unpacked",
               false;
    struct statvfs fs {};
    // When fstatvfs fails, the free-space check is skipped and only the limits hold; f_bavail
    // counts the blocks free to an unprivileged user.
    if (fstatvfs(dirFd, &fs) == 0) {
        const uint64_t free = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
        if (total > free)
            return error = "the package unpacks to " + SizeText(total) + ", more than the " + std::to_string(free) +
                           " bytes free in the temporary folder; nothing is unpacked",
                   false;
    }
    return true;
}

// The player's arguments from the package's stored ones: the switches /p and /l, then "--"
// and file names that are entries of the package. False with the reason for anything else.
bool PlayerArguments(const PackageIndex& index, std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> switches, names;
    for (auto& a : platform::text::SplitWindowsArguments(index.launchArgs)) {
        // Switches keep the case they were stored in ("/P" stays "/P"), and all of them go before
        // "--", wherever they stood.
        if (EqualsNoCase(a, "/p") || EqualsNoCase(a, "/l")) {
            switches.push_back(std::move(a));
            continue;
        }
        bool entry = false;
        // A name must equal an entry's name exactly, case included; "../m.tjm", "/m/tmp/" and
        // "--capture" match none and refuse the package.
        for (const auto& e : index.entries) entry = entry || (IsPlainFileName(a) && e.name == a);
        if (!entry)
            return error = "the launch argument '" + a + "' is not the name of a file in the package; nothing is run",
                   false;
        names.push_back(std::move(a));
    }
    args = std::move(switches);
    args.push_back("--");
    for (auto& n : names) args.push_back(std::move(n));
    return true;
}

bool CopyRaw(int packageFd, const PackageEntryInfo& entry, int dirFd, const std::string& name, std::string& error) {
    // O_EXCL with O_NOFOLLOW fails on any existing name or link, so a second raw entry of the same
    // non-".exe" name fails here instead of overwriting the first. Raw copies are created with
    // mode 0600.
    const int out = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        error = std::string("cannot create it: ") + std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(kChunk);
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < entry.payloadSize) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), entry.payloadSize - done));
        const ssize_t r = pread(packageFd, chunk.data(), n, static_cast<off_t>(entry.payloadOffset + done));
        // EINTR retries without advancing; any other read failure, or an early end of the package,
        // stops the copy.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error = "cannot read its bytes";
            ok = false;
            break;
        }
        // The write loops until the whole chunk is out, since write may take fewer bytes than
        // asked.
        for (ssize_t w = 0; ok && w < r;) {
            const ssize_t k = ::write(out, chunk.data() + w, static_cast<size_t>(r - w));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) {
                error = std::string("cannot write it: ") + std::strerror(errno);
                ok = false;
            } else {
                w += k;
            }
        }
        done += static_cast<uint64_t>(r);
    }
    ::close(out);
    // A failed copy removes its partial file, and the caller then stops extracting.
    if (!ok) unlinkat(dirFd, name.c_str(), 0);
    return ok;
}

// The running child's pid, read by ForwardSignal; it is 0 while no child runs, so a signal then is
// not passed on.
std::atomic<pid_t> gChild{0};

// Runs as a signal handler and does no more than load an atomic and call kill.
void ForwardSignal(int sig) {
    const pid_t child = gChild.load();
    if (child > 0) kill(child, sig);
}

// Runs the program and waits for it; its exit status, 128 + signal, or kExitCannotLaunch.
int RunAndWait(const std::vector<std::string>& argv, const std::string& cwd, const NoticeSink& notice) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in `cwd`; posix_spawn takes argv[0] as a path, with no PATH search.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored dispositions survive exec, so without this reset the child would also ignore the
    // SIGINT and SIGQUIT that this process ignores below.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    // While the program runs, a terminal's interrupt reaches it directly and a termination
    // is passed on to it, so this process stays to clean up.
    struct sigaction ignore {}, forward {}, oldInt {}, oldQuit {}, oldTerm {}, oldHup {};
    ignore.sa_handler = SIG_IGN;
    forward.sa_handler = ForwardSignal;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    sigaction(SIGTERM, &forward, &oldTerm);
    sigaction(SIGHUP, &forward, &oldHup);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    int result = kExitCannotLaunch;
    if (rc != 0) {
        notice("cannot start '" + argv[0] + "': " + std::strerror(rc));
    } else {
        gChild = pid;
        int status = 0;
        pid_t w;
        // Retries only on EINTR, since a forwarded SIGTERM or SIGHUP interrupts the wait; any
        // other failure leaves w != pid and the result at kExitCannotLaunch.
        while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        gChild = 0;
        // For example, exit(7) gives 7 and death by SIGKILL gives 137; any other status gives 1.
        if (w == pid) result = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    }
    // The old dispositions come back whether or not the child started.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    return result;
}

}  // namespace

std::string MakeUniqueExeName(int dirFd, const std::string& name) {
    // Names that do not end in ".exe", or are not yet present, are kept, so only programs are
    // renumbered.
    if (!EndsWithExe(name) || !Exists(dirFd, name)) return name;
    const size_t dot = name.find_last_of('.');
    // The extension keeps its case: "Setup.EXE" becomes "Setup0.EXE", then "Setup1.EXE", with no
    // upper bound on n.
    const std::string stem = name.substr(0, dot), ext = name.substr(dot);
    for (unsigned n = 0;; ++n) {
        const std::string candidate = stem + std::to_string(n) + ext;
        if (!Exists(dirFd, candidate)) return candidate;
    }
}

int Unfurl(const std::string& packagePath, const std::string& tempParent, const NoticeSink& notice,
           const PlayerChoice& player, const UnpackLimits& limits) {
    const int fd = open(packagePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        notice("Missing package data: cannot open \"" + packagePath + "\": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return kExitMissingData;
    }
    PackageIndex index;
    std::string error;
    // The size is fixed here from fstat, and every offset in the index is checked to lie within
    // it.
    const IndexResult read = ReadPackageIndex(FdBytes(fd, static_cast<uint64_t>(st.st_size)), index, error);
    if (read != IndexResult::kOk) {
        ::close(fd);
        notice((read == IndexResult::kMissing ? "Missing package data in \"" : "Damaged package \"") + packagePath +
               "\": " + error);
        return read == IndexResult::kMissing ? kExitMissingData : kExitBadPackage;
    }

    // By default in this process's own temporary folder: what a run that is killed leaves
    // there goes with the next sweep.
    std::string parent = tempParent;
    // A tempParent that is given is used as it is; only an empty one asks ProcessTempPath.
    if (parent.empty() && (parent = platform::io::ProcessTempPath(&error)).empty()) {
        ::close(fd);
        notice("cannot make a temporary folder: " + error);
        return kExitBadPackage;
    }
    std::string folder = parent + "/_pokXXXXXX";
    // mkdtemp replaces the six X's in place, so from here on `folder` holds the path it made, and
    // every later outcome ends in RemoveTree of it.
    if (!mkdtemp(folder.data())) {
        ::close(fd);
        notice("cannot make a folder in \"" + parent + "\": " + std::strerror(errno));
        return kExitBadPackage;
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int result = kExitBadPackage;
    if (dirFd < 0) {
        notice("cannot open \"" + folder + "\": " + std::strerror(errno));
    } else {
        std::string launchName;
        std::vector<std::string> playerArgs;
        bool allExtracted = true;
        // The arguments are checked only when there is a player, and before the sizes. Either
        // refusal leaves allExtracted false, so nothing is written, nothing runs and the result
        // stays kExitBadPackage.
        if (player && !PlayerArguments(index, playerArgs, error)) {
            notice("Refused package \"" + packagePath + "\": " + error);
            allExtracted = false;
        } else if (!CheckUnpackedSizes(fd, index, dirFd, limits, error)) {
            notice("Refused package \"" + packagePath + "\": " + error);
            allExtracted = false;
        }
        // Extraction stops at the first entry that fails; the entries written before it stay until
        // the folder is removed.
        for (size_t i = 0; i < index.entries.size() && allExtracted; ++i) {
            const auto& entry = index.entries[i];
            const std::string name = MakeUniqueExeName(dirFd, entry.name);
            std::string why;
            const bool ok = entry.kind == kPackageKindCabinet
                                ? ExtractCabinet(fd, entry.payloadOffset, entry.payloadSize, dirFd, name, limits.entryBytes, why)
                                : CopyRaw(fd, entry, dirFd, name, why);
            if (!ok) {
                notice("Damaged package \"" + packagePath + "\": entry " + std::to_string(i) + " '" + entry.name + "': " + why);
                allExtracted = false;
            }
            // Matched on the stored name, so when two entries carry the launch name the last one
            // wins, for example "setup.exe" and then its renumbered "setup0.exe".
            if (EqualsNoCase(entry.name, index.launchName)) launchName = name;
        }
        std::string program = folder + "/" + launchName;
        if (allExtracted && player) {
            // The player is asked by the stored launch name; the carried copy is left as extracted
            // and is never made runnable.
            program = player(index.launchName);
            if (program.empty()) {
                notice("the package's program '" + index.launchName + "' is not a player of this installation; it is not run");
                result = kExitCannotLaunch;
                allExtracted = false;
            }
        } else if (allExtracted) {
            struct stat ls {};
            // A copy with its owner-write bit becomes 0700. One stored read-only, or one fstatat
            // cannot find (which leaves st_mode at 0), becomes 0500.
            fstatat(dirFd, launchName.c_str(), &ls, AT_SYMLINK_NOFOLLOW);
            fchmodat(dirFd, launchName.c_str(), (ls.st_mode & S_IWUSR) ? 0700 : 0500, 0);
        }
        if (allExtracted && player) {
            std::vector<std::string> argv = {program};
            argv.insert(argv.end(), playerArgs.begin(), playerArgs.end());
            result = RunAndWait(argv, folder, notice);
        } else if (allExtracted) {
            std::vector<std::string> argv = {program};
            for (auto& a : platform::text::SplitWindowsArguments(index.launchArgs)) argv.push_back(std::move(a));
            const size_t slash = packagePath.find_last_of('/');
            // For example, "/x/Mail folder/talk.exe" gives "/m/x/Mail folder/", and a path without
            // a slash gives "/m./".
            argv.push_back("/m" + (slash == std::string::npos ? std::string(".") : packagePath.substr(0, slash)) + "/");
            result = RunAndWait(argv, folder, notice);
        }
        ::close(dirFd);
    }
    ::close(fd);
    std::string removeError;
    // Removal runs on every path once the folder exists, a failed launch included; a failure to
    // remove is only reported and leaves the result as it was.
    if (!platform::io::RemoveTree(folder, &removeError)) notice("cannot remove \"" + folder + "\": " + removeError);
    return result;
}

}  // namespace launcher

#include "launcher/Unfurl.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "launcher/CabinetExtractor.h"
#include "launcher/PackageIndex.h"
#include "platform/io/TempDir.h"
#include "platform/text/CommandLine.h"

extern char** environ;

namespace launcher {

namespace {

constexpr size_t kChunk = 1 << 16;

class FdBytes final : public PackageBytes {
public:
    FdBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* out, size_t n) const override {
        size_t done = 0;
        while (done < n) {
            const ssize_t r = pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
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
    return fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool CopyRaw(int packageFd, const PackageEntryInfo& entry, int dirFd, const std::string& name, std::string& error) {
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
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            error = "cannot read its bytes";
            ok = false;
            break;
        }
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
    if (!ok) unlinkat(dirFd, name.c_str(), 0);
    return ok;
}

std::atomic<pid_t> gChild{0};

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
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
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
        while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        gChild = 0;
        if (w == pid) result = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    return result;
}

}  // namespace

std::string MakeUniqueExeName(int dirFd, const std::string& name) {
    if (!EndsWithExe(name) || !Exists(dirFd, name)) return name;
    const size_t dot = name.find_last_of('.');
    const std::string stem = name.substr(0, dot), ext = name.substr(dot);
    for (unsigned n = 0;; ++n) {
        const std::string candidate = stem + std::to_string(n) + ext;
        if (!Exists(dirFd, candidate)) return candidate;
    }
}

int Unfurl(const std::string& packagePath, const std::string& tempParent, const NoticeSink& notice,
           const PlayerChoice& player) {
    const int fd = open(packagePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        notice("Missing package data: cannot open \"" + packagePath + "\": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return kExitMissingData;
    }
    PackageIndex index;
    std::string error;
    const IndexResult read = ReadPackageIndex(FdBytes(fd, static_cast<uint64_t>(st.st_size)), index, error);
    if (read != IndexResult::kOk) {
        ::close(fd);
        notice((read == IndexResult::kMissing ? "Missing package data in \"" : "Damaged package \"") + packagePath +
               "\": " + error);
        return read == IndexResult::kMissing ? kExitMissingData : kExitBadPackage;
    }

    std::string folder = (tempParent.empty() ? platform::io::SystemTempPath() : tempParent) + "/_pokXXXXXX";
    if (!mkdtemp(folder.data())) {
        ::close(fd);
        notice("cannot make a folder in \"" + tempParent + "\": " + std::strerror(errno));
        return kExitBadPackage;
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int result = kExitBadPackage;
    if (dirFd < 0) {
        notice("cannot open \"" + folder + "\": " + std::strerror(errno));
    } else {
        std::string launchName;
        bool allExtracted = true;
        for (size_t i = 0; i < index.entries.size() && allExtracted; ++i) {
            const auto& entry = index.entries[i];
            const std::string name = MakeUniqueExeName(dirFd, entry.name);
            std::string why;
            const bool ok = entry.kind == 1 ? ExtractCabinet(fd, entry.payloadOffset, entry.payloadSize, dirFd, name, why)
                                            : CopyRaw(fd, entry, dirFd, name, why);
            if (!ok) {
                notice("Damaged package \"" + packagePath + "\": entry " + std::to_string(i) + " '" + entry.name + "': " + why);
                allExtracted = false;
            }
            if (EqualsNoCase(entry.name, index.launchName)) launchName = name;
        }
        std::string program = folder + "/" + launchName;
        if (allExtracted && player) {
            program = player(index.launchName);
            if (program.empty()) {
                notice("the package's program '" + index.launchName + "' is not a player of this installation; it is not run");
                result = kExitCannotLaunch;
                allExtracted = false;
            }
        } else if (allExtracted) {
            struct stat ls {};
            fstatat(dirFd, launchName.c_str(), &ls, AT_SYMLINK_NOFOLLOW);
            fchmodat(dirFd, launchName.c_str(), (ls.st_mode & S_IWUSR) ? 0700 : 0500, 0);
        }
        if (allExtracted) {
            std::vector<std::string> argv = {program};
            for (auto& a : platform::text::SplitWindowsArguments(index.launchArgs)) argv.push_back(std::move(a));
            const size_t slash = packagePath.find_last_of('/');
            argv.push_back("/m" + (slash == std::string::npos ? std::string(".") : packagePath.substr(0, slash)) + "/");
            result = RunAndWait(argv, folder, notice);
        }
        ::close(dirFd);
    }
    ::close(fd);
    std::string removeError;
    if (!platform::io::RemoveTree(folder, &removeError)) notice("cannot remove \"" + folder + "\": " + removeError);
    return result;
}

}  // namespace launcher

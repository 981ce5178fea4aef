/*
 * Starts programs from an argument vector with posix_spawn, searching PATH here instead of through
 * a shell. A single process-wide launcher sits in g_launcher, guarded by g_m. ActiveLauncher
 * creates a SpawnLauncher on first use, and SetProcessLauncher swaps in another one, such as a
 * RecordingLauncher that only stores requests. StartProcess always goes through ActiveLauncher,
 * and WaitProcess reaps a child that the real launcher started.
 */
#include "platform/win/process/ProcessLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// Passed to posix_spawn so each child inherits this process's environment.
extern char** environ;

namespace platform::win {

namespace {

// Guards g_launcher only; launching itself runs outside the lock.
std::mutex g_m;
std::unique_ptr<ProcessLauncher> g_launcher;

// Only regular files with execute permission count, so a directory named like the program is
// skipped.
bool Executable(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// A name containing '/' is used as given, relative to the current folder. An unset or empty PATH
// falls back to three system folders. With PATH "/usr/bin::bin", only "/usr/bin" is tried, because
// the empty and relative entries are skipped. The `<=` lets the text after the last ':' form an
// entry.
std::string Lookup(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string all = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {  // relative PATH entries are not trusted
            std::string cand = dir + "/" + name;
            if (Executable(cand)) return cand;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

// Fails with a message for an empty argv or a program not found. Otherwise the child runs the
// resolved path, with argv[0] kept as the caller wrote it.
bool SpawnLauncher::start(const LaunchRequest& request, int* pid, std::string* error) {
    if (request.argv.empty() || request.argv[0].empty()) {
        if (error) *error = "no program given";
        return false;
    }
    std::string program = Lookup(request.argv[0]);
    if (program.empty()) {
        if (error) *error = request.argv[0] + ": not found";
        return false;
    }
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers. The strings belong to `request`, which outlives
    // the call.
    for (const auto& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The working directory change happens in the child, so this process keeps its own.
    if (!request.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workingDir.c_str());
    pid_t child = 0;
    int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns the error number instead of setting errno, which is why rc goes to
        // strerror.
        if (error) *error = program + ": " + std::strerror(rc);
        return false;
    }
    if (pid) *pid = int(child);
    return true;
}

// Every request is recorded, even one that is made to fail. A failure set by failNext applies to
// the next start only and is then cleared.
bool RecordingLauncher::start(const LaunchRequest& request, int* pid, std::string* error) {
    std::lock_guard lock(m_);
    requests_.push_back(request);
    if (pid) *pid = 0;
    if (!failure_.empty()) {
        if (error) *error = failure_;
        failure_.clear();
        return false;
    }
    return true;
}

std::vector<LaunchRequest> RecordingLauncher::requests() const {
    std::lock_guard lock(m_);
    return requests_;
}

void RecordingLauncher::failNext(const std::string& reason) {
    std::lock_guard lock(m_);
    failure_ = reason;
}

// The returned reference stays valid only until SetProcessLauncher replaces the launcher.
ProcessLauncher& ActiveLauncher() {
    std::lock_guard lock(g_m);
    if (!g_launcher) g_launcher = std::make_unique<SpawnLauncher>();
    return *g_launcher;
}

// Passing null makes the next ActiveLauncher call create a fresh SpawnLauncher.
void SetProcessLauncher(std::unique_ptr<ProcessLauncher> launcher) {
    std::lock_guard lock(g_m);
    g_launcher = std::move(launcher);
}

bool StartProcess(const LaunchRequest& request, int* pid, std::string* error) {
    return ActiveLauncher().start(request, pid, error);
}

// Retries when a signal interrupts the wait. A child that did not exit normally, for example one
// killed by a signal, gives -1, as do a pid of 0 or below and any other wait error.
int WaitProcess(int pid) {
    if (pid <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_t(pid), &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::win

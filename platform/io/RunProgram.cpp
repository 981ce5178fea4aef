/*
 * Runs a helper program without a shell and waits for it to finish. Standard input comes from
 * /dev/null, and both output streams go to a truncated log file. When the program fails to start,
 * cannot be waited for, or does not exit with status 0, the result is false, and the reason quotes
 * the start of that log as read by LogStart.
 */
#include "platform/io/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/io/FileIO.h"

// The child receives this process's current environment.
extern char** environ;

namespace platform::io {

namespace {

// The first 300 bytes of the log on one line.
std::string LogStart(const std::string& logPath) {
    std::vector<uint8_t> log;
    ReadFileBytes(logPath, log, nullptr, 4096);
    // Only the first 300 of the bytes read are kept, so the reason stays short.
    std::string text(log.begin(), log.begin() + static_cast<long>(std::min<size_t>(log.size(), 300)));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

bool RunProgramLogged(const std::vector<std::string>& args, const std::string& logPath, std::string* error,
                      const std::string& name) {
    if (args.empty()) {
        if (error) *error = "no program to run";
        return false;
    }
    const std::string& label = name.empty() ? args[0] : name;
    std::vector<char*> argv;
    // posix_spawnp needs non-const char pointers; the strings in `args` outlive the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The log is opened for descriptor 1 first, and descriptor 2 is then duplicated from it, so
    // errors land in the same file.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        if (error) *error = "cannot run " + args[0] + ": " + std::strerror(spawned);
        return false;
    }
    int status = 0;
    // An interrupted wait is retried; any other failure ends the call.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            if (error) *error = "waiting for " + label + ": " + std::strerror(errno);
            return false;
        }
    // Death by a signal counts as failure just like a nonzero exit status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error) *error = label + " failed: " + LogStart(logPath);
        return false;
    }
    return true;
}

}  // namespace platform::io

// Runs a shell command under this process's watch and holds it at its first open of one file:
// the program waits at the entry of that open until Release(), as a program waits for a slow
// disk. A test uses it to act on a program that is half-way through its work.
#pragma once

#include <sys/types.h>

#include <string>

namespace qvexporttest {

class OpenHold {
public:
    OpenHold() = default;
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;
    ~OpenHold() { Release(); }

    // Starts `command` with /bin/sh and follows it until it opens `path` (named as the
    // program names it). Its process id, or -1 when it cannot be watched here (`why` says
    // why) or ended before it opened the file.
    pid_t Start(const std::string& command, const std::string& path, std::string* why);
    // Lets the held program go on, unwatched; a signal sent meanwhile reaches it now.
    void Release();
    // True when the last Start failed because no process may be watched here.
    bool Refused() const { return refused_; }

private:
    pid_t pid_ = -1;
    bool refused_ = false;
};

}  // namespace qvexporttest

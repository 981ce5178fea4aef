#pragma once
// Starting other programs: an argument vector handed to posix_spawn, never to a shell,
// behind an interface that tests replace with a recorder.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::win {

struct LaunchRequest {
    std::vector<std::string> argv;  // argv[0]: a path, or a name looked up in PATH
    std::string workingDir;         // empty: the current one
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program; its process id in `pid` (0 when the launcher has none).
    virtual bool start(const LaunchRequest& request, int* pid, std::string* error) = 0;
};

// The real one: posix_spawn with PATH looked up here.
class SpawnLauncher : public ProcessLauncher {
public:
    bool start(const LaunchRequest& request, int* pid, std::string* error) override;
};

// Keeps every request and starts nothing.
class RecordingLauncher : public ProcessLauncher {
public:
    bool start(const LaunchRequest& request, int* pid, std::string* error) override;
    std::vector<LaunchRequest> requests() const;
    void failNext(const std::string& reason);

private:
    mutable std::mutex m_;
    std::vector<LaunchRequest> requests_;
    std::string failure_;
};

ProcessLauncher& ActiveLauncher();
// NULL puts the real launcher back.
void SetProcessLauncher(std::unique_ptr<ProcessLauncher> launcher);

bool StartProcess(const LaunchRequest& request, int* pid = nullptr, std::string* error = nullptr);
// Waits for a started process; its exit status, or -1.
int WaitProcess(int pid);
// Documents, pages and web addresses: platform/win/process/Opener.h.

}  // namespace platform::win

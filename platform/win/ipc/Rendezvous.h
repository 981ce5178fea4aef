#pragma once
// Between processes of one user: a private rendezvous folder (mode 0700, owned by us, no
// symbolic link) holding one Unix socket per process that publishes windows, and lock
// files for single instance.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace platform::win::ipc {

// $QV_WIN_RENDEZVOUS, else $XDG_RUNTIME_DIR/qv-win, else /tmp/qv-win-<uid>. Created when
// missing; refused (empty, reason in `error`) when it is a link, not a folder, not ours or
// open to others.
std::string RendezvousFolder(std::string* error = nullptr);
bool CheckPrivateFolder(const std::string& path, std::string* error);

// Holds an exclusive lock on "<folder>/<name>.lock" for as long as the object lives; the
// system drops it when the process ends, so a crash never blocks the next start.
class SingleInstance {
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    bool first() const { return fd_ >= 0; }
    // Another process holds the lock (not first, and no other reason).
    bool held() const { return held_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    bool held_ = false;
    std::string error_;
};

// Publishes this process's top-level windows: peers may find them by class or title, hand
// them WM_COPYDATA and ask them to come to the front. Runs a listener thread; the messages
// reach the windows through SendMessage, so the window's thread must pump. The socket goes
// with StopWindowServer, at exit, and when a signal whose action the program left alone ends
// the process; sockets that processes now gone left behind are swept at the start.
bool StartWindowServer(std::string* error = nullptr);
void StopWindowServer();

struct RemoteWindow {
    int pid = 0;
    uint64_t handle = 0;  // the window's handle in that process
    std::string socket;
};

// Asks every live peer; the first window that matches (class and title compare as
// FindWindow does; NULL matches anything). Stale sockets are skipped.
bool FindRemoteWindow(const char* className, const char* title, RemoteWindow* out, int timeoutMs = 2000);
// WM_COPYDATA to a remote window; false when the peer cannot be reached in time.
bool SendRemoteCopyData(const RemoteWindow& to, uint64_t sender, ULONG_PTR dwData, const void* data, uint32_t size,
                        LRESULT* result, int timeoutMs = 5000);
// Restores the window when it is minimised and brings it to the front.
bool RestoreRemoteWindow(const RemoteWindow& to, int timeoutMs = 2000);

}  // namespace platform::win::ipc

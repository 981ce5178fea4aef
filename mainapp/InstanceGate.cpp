/*
 * Decides at start whether this process is the only running copy and, for a later copy, passes its
 * request on to the first one. The constructor takes the named single-instance lock; when the lock
 * is ours it still looks for another process's communication window and gives the lock back if one
 * answers. HandOver is static and needs no gate: it polls for that window, brings it forward and
 * sends one copy-data message whose code picks show, file manager or files.
 */
#include "mainapp/InstanceGate.h"

#include <chrono>
#include <thread>

namespace mainapp {

namespace ipc = platform::win::ipc;

InstanceGate::InstanceGate(const std::string& lockName) {
    lock_ = std::make_unique<ipc::SingleInstance>(lockName);
    error_ = lock_->error();
    // When another process already holds the lock, this start is a later copy and first_ stays
    // false; unusable_ is set only when the lock object does not hold the lock at all.
    if (!lock_->first()) {
        unusable_ = !lock_->held();
        return;
    }
    // The lock is ours; a window of the class published by another process still means a
    // copy runs (one started before locks were taken, or under another lock folder).
    ipc::RemoteWindow remote;
    first_ = !ipc::FindRemoteWindow(kCommuClass, nullptr, &remote, 300);
    // A later copy keeps no lock while it hands over.
    if (!first_) lock_.reset();
}

bool InstanceGate::HandOver(bool openFileManager, const std::string& model, const std::string& script,
                            std::string* error, int waitMs) {
    ipc::RemoteWindow remote;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Each lookup may wait up to 500 ms and a miss sleeps 100 ms, so the deadline is checked only
    // after a failed lookup; with waitMs 5000 the loop can run a little past 5 s, and the reason
    // then reads "5 s" (1500 would read "1 s").
    while (!ipc::FindRemoteWindow(kCommuClass, nullptr, &remote, 500)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (error) *error = "the running copy shows no window after " + std::to_string(waitMs / 1000) + " s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ipc::RestoreRemoteWindow(remote);
    platform::win::LRESULT result = 0;
    // Files go over only when the file manager is not asked for and at least one path is set; e.g.
    // model "a.tjm" with an empty script gives the bytes "a.tjm", NUL, NUL, size 7.
    const bool files = !openFileManager && (!model.empty() || !script.empty());
    const std::string bytes = model + '\0' + script + '\0';
    if (!ipc::SendRemoteCopyData(remote, 0, openFileManager ? kHandOverFileManager : files ? kHandOverFiles : kHandOverShow,
                                 files ? bytes.data() : nullptr, files ? uint32_t(bytes.size()) : 0, &result)) {
        if (error) *error = "the running copy does not answer";
        return false;
    }
    return true;
}

}  // namespace mainapp

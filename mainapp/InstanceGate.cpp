#include "mainapp/InstanceGate.h"

namespace mainapp {

namespace ipc = platform::win::ipc;

InstanceGate::InstanceGate(const std::string& lockName) {
    lock_ = std::make_unique<ipc::SingleInstance>(lockName);
    error_ = lock_->error();
    if (!lock_->first()) return;
    // The lock is ours; a window of the class published by another process still means a
    // copy runs (one started before locks were taken, or under another lock folder).
    ipc::RemoteWindow remote;
    first_ = !ipc::FindRemoteWindow(kCommuClass, nullptr, &remote, 300);
    if (!first_) lock_.reset();
}

bool InstanceGate::HandOver(bool openFileManager, std::string* error) {
    ipc::RemoteWindow remote;
    if (!ipc::FindRemoteWindow(kCommuClass, nullptr, &remote)) {
        if (error) *error = "the running copy's window cannot be found";
        return false;
    }
    ipc::RestoreRemoteWindow(remote);
    platform::win::LRESULT result = 0;
    if (!ipc::SendRemoteCopyData(remote, 0, openFileManager ? kHandOverFileManager : kHandOverShow, nullptr, 0,
                                 &result)) {
        if (error) *error = "the running copy does not answer";
        return false;
    }
    return true;
}

}  // namespace mainapp

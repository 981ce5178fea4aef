#pragma once
// One running copy of the program: the first start holds the "QVZOMain" lock; a later
// start finds the first one's "QVZOCommuClass" window, brings it to the front and hands
// it the request by copy-data (2: show, 3: open the file manager, 4: open a model and a
// script).
#include <memory>
#include <string>

#include "platform/win/ipc/Rendezvous.h"

namespace mainapp {

inline constexpr const char* kCommuClass = "QVZOCommuClass";
inline constexpr unsigned kHandOverShow = 2;
inline constexpr unsigned kHandOverFileManager = 3;
inline constexpr unsigned kHandOverFiles = 4;

class InstanceGate {
public:
    explicit InstanceGate(const std::string& lockName = "QVZOMain");
    // True when this process is the only copy (it holds the lock and no other window of
    // the class answers).
    bool first() const { return first_; }
    // Neither first nor second: the lock cannot be taken at all (a rendezvous folder that
    // is not ours, or open to others); error() says why.
    bool unusable() const { return unusable_; }
    const std::string& error() const { return error_; }

    // Hands the request to the running copy, waiting up to `waitMs` for its window (a copy
    // started a moment ago may not show it yet); false with a reason when it cannot be
    // reached. Files (full paths, either may be empty) go over when there are any.
    static bool HandOver(bool openFileManager, const std::string& model, const std::string& script,
                         std::string* error, int waitMs = 5000);

private:
    std::unique_ptr<platform::win::ipc::SingleInstance> lock_;
    bool first_ = false;
    bool unusable_ = false;
    std::string error_;
};

}  // namespace mainapp

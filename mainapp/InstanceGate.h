#pragma once
// One running copy of the program: the first start holds the "QVZOMain" lock; a later
// start finds the first one's "QVZOCommuClass" window, brings it to the front and hands
// it the request by copy-data (2: show, 3: open the file manager).
#include <memory>
#include <string>

#include "platform/win/ipc/Rendezvous.h"

namespace mainapp {

inline constexpr const char* kCommuClass = "QVZOCommuClass";
inline constexpr unsigned kHandOverShow = 2;
inline constexpr unsigned kHandOverFileManager = 3;

class InstanceGate {
public:
    explicit InstanceGate(const std::string& lockName = "QVZOMain");
    // True when this process is the only copy (it holds the lock and no other window of
    // the class answers).
    bool first() const { return first_; }
    const std::string& error() const { return error_; }

    // Hands the request to the running copy; false with a reason when it cannot be reached.
    static bool HandOver(bool openFileManager, std::string* error);

private:
    std::unique_ptr<platform::win::ipc::SingleInstance> lock_;
    bool first_ = false;
    std::string error_;
};

}  // namespace mainapp

#pragma once
// The file manager's resources: the resource bundle beside the program (loaded as the
// album loads it) over the module's own table, which the page sets.
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"

namespace album {
class CResourceDll;
}

namespace filemanager {

class CResourceDll {
public:
    CResourceDll();
    ~CResourceDll();
    CResourceDll(const CResourceDll&) = delete;
    CResourceDll& operator=(const CResourceDll&) = delete;

    // The bundle "qvzoresource" of programFolder; 1 when it loaded, else 0.
    int Load(const std::string& programFolder);
    void SetOwnResources(platform::win::HINSTANCE own) { own_ = own; }
    platform::win::HINSTANCE ownResources() const { return own_; }
    platform::win::HINSTANCE library() const;

    // The bundle's text, or the own one when the bundle has none, an empty one or one that
    // starts with "*"; 1 when the text put in buffer is not empty and does not start with "*", else 0
    // (buffer then holds what was found, cut to size).
    int LoadString(unsigned id, char* buffer, int size) const;
    std::string String(unsigned id) const;
    // The bundle's cursor when it has one, else the own one; null when neither has it.
    platform::win::HCURSOR LoadCursor(unsigned id) const;
    void Free();

private:
    std::unique_ptr<album::CResourceDll> library_;
    platform::win::HINSTANCE own_ = nullptr;
};

}  // namespace filemanager

#pragma once
// Where deleted and replaced album files go: never deleted for good.
#include <cstddef>
#include <string>

namespace album {

class Trash {
public:
    virtual ~Trash() = default;
    // Whether files can be put in the trash at all; the reason when not.
    virtual bool Available(std::string* why = nullptr) const = 0;
    // Moves a file or folder to the trash. False (with the reason) when it stays. The trash
    // records `restoreTo` (when given, else `path`) as the place it is restored to: a file
    // set aside before it goes is restored to where it was before.
    virtual bool MoveToTrash(const std::string& path, std::string* error = nullptr, const std::string& restoreTo = {}) = 0;
};

}  // namespace album

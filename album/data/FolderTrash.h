#pragma once
// A trash that is a plain folder: files are moved into it under their own names (a number
// is added when the name is taken). For tests and for tools given a trash folder.
#include <cstddef>
#include <string>
#include <vector>

#include "album/data/Trash.h"

namespace album {

class FolderTrash final : public Trash {
public:
    // An empty folder makes a trash that is not available.
    explicit FolderTrash(std::string folder) : folder_(std::move(folder)) {}

    bool Available(std::string* why = nullptr) const override;
    bool MoveToTrash(const std::string& path, std::string* error = nullptr, const std::string& restoreTo = {}) override;

    const std::string& Folder() const { return folder_; }
    // The paths moved in, in order, and the places they would be restored to.
    const std::vector<std::string>& Trashed() const { return trashed_; }
    const std::vector<std::string>& RestoredTo() const { return restoreTo_; }

private:
    std::string folder_;
    std::vector<std::string> trashed_, restoreTo_;
};

}  // namespace album

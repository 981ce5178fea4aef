#pragma once
// The user's trash of the desktop (the freedesktop.org trash through GIO).
#include <cstddef>
#include "album/data/Trash.h"

namespace album {

class GioTrash final : public Trash {
public:
    bool Available(std::string* why = nullptr) const override;
    bool MoveToTrash(const std::string& path, std::string* error = nullptr, const std::string& restoreTo = {}) override;
};

}  // namespace album

#pragma once
// The head player inside the photo-player control: the kernel's on-screen player whose
// events go to one callback.
#include <functional>

#include "kernel/player/HeadPlayer.h"

namespace photoplayer {

class PhotoFacePlayer final : public kernel::CHeadPlayer {
public:
    using EventHandler = std::function<void(int event, int value)>;
    explicit PhotoFacePlayer(EventHandler handler);
    int OnPlayerEvent(int event, int value) override;

private:
    EventHandler handler_;
};

}  // namespace photoplayer

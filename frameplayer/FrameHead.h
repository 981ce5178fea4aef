#pragma once
// The head of a frame player: the kernel's on-screen player whose events go to the frame
// player that owns it.
#include "kernel/player/HeadPlayer.h"

namespace frameplayer {

class CStillPlayer;

class FrameHead final : public kernel::CHeadPlayer {
public:
    explicit FrameHead(CStillPlayer& owner);
    int OnPlayerEvent(int event, int value) override;

private:
    CStillPlayer& owner_;
};

}  // namespace frameplayer

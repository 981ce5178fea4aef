/*
 * Passes every event of the kernel head player on to the owning frame player's HeadEvent and
 * always answers 1.
 */
#include "frameplayer/FrameHead.h"

#include "frameplayer/StillPlayer.h"
#include "kernel/player/FaceScene.h"

namespace frameplayer {

FrameHead::FrameHead(CStillPlayer& owner) : CHeadPlayer(kernel::MakeShowFaceScene()), owner_(owner) {}

int FrameHead::OnPlayerEvent(int event, int) {
    owner_.HeadEvent(event);
    return 1;
}

}  // namespace frameplayer

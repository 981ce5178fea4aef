/*
 * Builds the head player on the show-face scene, passes every player event to the stored callback
 * when one is set, and always returns 1.
 */
#include "photoplayer/PhotoFacePlayer.h"


namespace photoplayer {

PhotoFacePlayer::PhotoFacePlayer(EventHandler handler)
    : CHeadPlayer(kernel::MakeShowFaceScene()), handler_(std::move(handler)) {}

int PhotoFacePlayer::OnPlayerEvent(int event, int value) {
    if (handler_) handler_(event, value);
    return 1;
}

}  // namespace photoplayer

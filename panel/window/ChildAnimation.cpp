// Animations of image windows on timer 1: '$' loops, '*' loops while hovered, '~' plays
// once and hides its window at the end.
#include "panel/content/Content.h"
#include "panel/window/Repaint.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

void CContent::StartAnimation(int index, int frame) {
    CNTCHILD& c = m_children[index];
    c.currentFrame() = int16_t(frame);
    if (!c.hImage) return;
    ShowWindow(c.hImage, SW_SHOWNA);
    SetTimer(c.hImage, kAnimationTimer, UINT(m_timerPeriod), nullptr);
    c.timerRunning = 1;
    RepaintWindow(c.hImage);
}

void CContent::StopAnimation(int index) {
    CNTCHILD& c = m_children[index];
    c.currentFrame() = 0;
    if (c.hImage) KillTimer(c.hImage, kAnimationTimer);
    c.timerRunning = 0;
}

void CContent::AnimationTick(int index) {
    CNTCHILD* c = GetChild(index);
    // Without frames there is nothing to advance.
    if (!c || c->frames <= 0) return;
    const int shown = c->currentFrame() < 0 ? 0 : c->currentFrame();
    c->currentFrame() = int16_t((shown + 1) % c->frames);
    if (c->kind() == kKindOnce && c->currentFrame() == 0) {
        ShowWindow(c->hImage, SW_HIDE);
        KillTimer(c->hImage, kAnimationTimer);
        c->timerRunning = 0;
        return;
    }
    RepaintWindow(c->hImage);
}

}  // namespace panel

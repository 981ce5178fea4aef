/*
 * Turns raw messages into edit calls on the target: a left press starts a drag in the current
 * mode, and moves count only during that drag.
 */
#include "modules/messenger/subpages/FrameInputFilter.h"

namespace messenger::subpages {

void FrameInputFilter::OnMouseDown(unsigned flags, int x, int y) {
    if (!(flags & kLeftButton)) return;
    if (editMode_ >= 1 && editMode_ <= 3) target_.ShowEditCursor(editMode_);
    dragging_ = true;
    target_.MouseDown(editMode_, x, y);
}

void FrameInputFilter::OnMouseMove(unsigned flags, int x, int y) {
    if (!(flags & kLeftButton) || !dragging_) return;
    target_.MouseMove(x, y);
}

void FrameInputFilter::OnMouseUp(unsigned, int x, int y) {
    // Only the drag flag is checked, so releasing any button ends a left drag.
    if (!dragging_) return;
    target_.ShowArrowCursor();
    dragging_ = false;
    target_.MouseUp(x, y);
}

void FrameInputFilter::OnKeyDown(int key) { target_.KeyDown(editMode_, key); }

}  // namespace messenger::subpages

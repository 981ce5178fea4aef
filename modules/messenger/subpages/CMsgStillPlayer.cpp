/*
 * Connects the frame player to the messenger's input filter. Each mouse and key handler hands its
 * message to the filter and reports 1. The filter calls back through the private target methods,
 * which set the cursor or forward to the player's own Send calls. The filter is a member that
 * refers to the player, so the two share one lifetime.
 */
#include "modules/messenger/subpages/CMsgStillPlayer.h"

#include "modules/common/ModuleCursors.h"
#include "modules/messenger/subpages/MessengerCursors.h"
#include "platform/win/Cursor.h"

namespace messenger::subpages {

namespace win = platform::win;

CMsgStillPlayer::CMsgStillPlayer(const frameplayer::STILLPLAYERINFO* info, win::HINSTANCE instance,
                                 modules::ModuleCursors* cursors)
    : CStillPlayer(info, instance), cursors_(cursors) {}

CMsgStillPlayer::~CMsgStillPlayer() = default;

int CMsgStillPlayer::OnMouseUp(unsigned flags, int x, int y) {
    filter_.OnMouseUp(flags, x, y);
    return 1;
}

int CMsgStillPlayer::OnMouseDown(unsigned flags, int x, int y) {
    filter_.OnMouseDown(flags, x, y);
    return 1;
}

int CMsgStillPlayer::OnMouseMove(unsigned flags, int x, int y) {
    filter_.OnMouseMove(flags, x, y);
    return 1;
}

int CMsgStillPlayer::OnKeyDown(int key) {
    filter_.OnKeyDown(key);
    return 1;
}

void CMsgStillPlayer::ShowEditCursor(int mode) {
    const unsigned id = EditModeCursor(mode);
    // Mode 0 (home), or any mode the table does not know, maps to 0, so the cursor is left as it
    // is.
    if (!id) return;
    // Rotate gets the left-right arrows, move the four-way arrow and anything else (zoom) the
    // up-down arrows; this shape goes with the id to the module's cursors, or is loaded from the
    // system when there are none.
    const char* shape = id == kRotateCursor ? win::IDC_SIZEWE : id == kMoveCursor ? win::IDC_SIZEALL : win::IDC_SIZENS;
    win::SetCursor(cursors_ ? cursors_->Get(id, shape) : win::LoadCursor(nullptr, shape));
}

void CMsgStillPlayer::ShowArrowCursor() { win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW)); }

void CMsgStillPlayer::MouseDown(int mode, int x, int y) { SendMouseDown(mode, x, y); }
void CMsgStillPlayer::MouseMove(int x, int y) { SendMouseMove(x, y); }
void CMsgStillPlayer::MouseUp(int x, int y) { SendMouseUp(x, y); }
void CMsgStillPlayer::KeyDown(int mode, int key) { SendKeyDown(mode, key); }

}  // namespace messenger::subpages

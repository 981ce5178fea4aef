#include "modules/messenger/subpages/CMsgStillPlayer.h"

#include "platform/win/Cursor.h"

namespace messenger::subpages {

namespace win = platform::win;

CMsgStillPlayer::CMsgStillPlayer(const frameplayer::STILLPLAYERINFO* info, win::HINSTANCE resources)
    : CStillPlayer(info, resources), resources_(resources) {}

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
    const unsigned id = mode == 1 ? kRotateCursor : mode == 2 ? kMoveCursor : kZoomCursor;
    win::HCURSOR cursor = resources_ ? win::LoadCursor(resources_, win::MAKEINTRESOURCE(id)) : nullptr;
    if (!cursor) {
        const char* shape = mode == 1 ? win::IDC_SIZEWE : mode == 2 ? win::IDC_SIZEALL : win::IDC_SIZENS;
        cursor = win::LoadCursor(nullptr, shape);
    }
    win::SetCursor(cursor);
}

void CMsgStillPlayer::ShowArrowCursor() { win::SetCursor(win::LoadCursor(nullptr, win::IDC_ARROW)); }

void CMsgStillPlayer::MouseDown(int mode, int x, int y) { SendMouseDown(mode, x, y); }
void CMsgStillPlayer::MouseMove(int x, int y) { SendMouseMove(x, y); }
void CMsgStillPlayer::MouseUp(int x, int y) { SendMouseUp(x, y); }
void CMsgStillPlayer::KeyDown(int mode, int key) { SendKeyDown(mode, key); }

}  // namespace messenger::subpages

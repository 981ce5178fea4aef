// The base answers of the panel's call-backs.
#include "panel/content/CntAttachedObject.h"
#include "panel/content/Content.h"
#include "panel/extras/ComboExControl.h"
#include "platform/win/WinKeys.h"

namespace panel {

// These defaults do nothing and return 1. BeforeProc is the exception and returns 0.
int CContent::AdditionalDrawing() { return 1; }
// Returning 0 lets PanelProc go on with its own switch. A nonzero answer would send the message
// straight to PassOn and skip that handling.
DWORD CContent::BeforeProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
int CContent::Click() { return 1; }
int CContent::MouseDown(short, short, short) { return 1; }
int CContent::MouseUp(short, short, short) { return 1; }
int CContent::MouseMove(short, short, short) { return 1; }
int CContent::KeyDown(int, long) { return 1; }
int CContent::ChildFocus(int, const char*, UINT) { return 1; }
// A kCntControlPopupFocus child losing focus closes its combo popup without taking a result. The
// dynamic_cast leaves other attached objects alone, and a popup that is already closed is not
// touched.
int CContent::ChildKillFocus(int index, const char*, UINT) {
    const CNTCHILD* c = GetChild(index);
    if (c && c->control.kind == kCntControlPopupFocus)
        if (auto* popup = dynamic_cast<CCntComboExControl*>(c->control.object); popup && popup->IsOpen())
            popup->CloseWithoutResult();
    return 1;
}
// A click on a kCntControlPopupClick child toggles its popup. An open popup closes and keeps its
// result; a closed one opens.
int CContent::ChildClick(int index, const char*) {
    const CNTCHILD* c = GetChild(index);
    if (c && c->control.kind == kCntControlPopupClick) {
        if (auto* popup = dynamic_cast<CCntComboExControl*>(c->control.object)) {
            if (popup->IsOpen())
                popup->CloseWithResult();
            else
                popup->Open();
        }
    }
    return 1;
}
int CContent::ChildDblClick(int, const char*, UINT, short, short, short) { return 1; }
int CContent::ChildDrop(int, HDROP) { return 1; }
int CContent::ContentLoadCallBack(int, const char*) { return 1; }
// On a popup-focus child, Enter, Escape and Space act like losing focus: an open popup closes
// without a result. Other keys change nothing.
int CContent::ChildKeyDown(int index, const char*, int key, long) {
    const CNTCHILD* c = GetChild(index);
    if (c && c->control.kind == kCntControlPopupFocus &&
        (key == platform::win::VK_RETURN || key == platform::win::VK_ESCAPE || key == platform::win::VK_SPACE))
        if (auto* popup = dynamic_cast<CCntComboExControl*>(c->control.object); popup && popup->IsOpen())
            popup->CloseWithoutResult();
    return 1;
}
int CContent::ChildScroll(int, const char*, int) { return 1; }
int CContent::ChildChange(int, const char*, int) { return 1; }
int CContent::ChildSeqDone(int, const char*, int) { return 1; }
int CContent::ChildErase(int, const char*) { return 1; }

// The attached object (when there is one) answers first; nonzero from it means handled.
int CContent::ChildMouseDown(int index, const char* name, UINT keys, short button, short x, short y) {
    const CNTCHILD* c = GetChild(index);
    // Drop-down children never pass mouse-down to their attached object. The answer is inverted,
    // so a handled press gives 0 and anything else gives the default 1.
    if (c && c->attached && c->control.kind != kCntControlDropDown)
        return c->attached->MouseDown(index, name, keys, button, x, y) ? 0 : 1;
    return 1;
}

int CContent::ChildMouseMove(int index, const char* name, UINT keys, short x, short y) {
    const CNTCHILD* c = GetChild(index);
    // Unlike ChildMouseDown there is no kind check here, so drop-down children still pass moves,
    // mouse-ups and move-in/out to their attached object.
    return c && c->attached && c->attached->MouseMove(index, name, keys, x, y) ? 0 : 1;
}

int CContent::ChildMouseUp(int index, const char* name, UINT keys, short button, short x, short y) {
    const CNTCHILD* c = GetChild(index);
    return c && c->attached && c->attached->MouseUp(index, name, keys, button, x, y) ? 0 : 1;
}

int CContent::ChildMoveIn(int index, const char* name) {
    const CNTCHILD* c = GetChild(index);
    return c && c->attached && c->attached->MoveIn(index, name) ? 0 : 1;
}

int CContent::ChildMoveOut(int index, const char* name) {
    const CNTCHILD* c = GetChild(index);
    return c && c->attached && c->attached->MoveOut(index, name) ? 0 : 1;
}

int CContent::AfterChildPaint(int index, const char* name, HDC dc) {
    const CNTCHILD* c = GetChild(index);
    // The attached object paints after the child. This answer is always 1, whatever the attached
    // object did.
    if (c && c->attached) c->attached->AfterPaint(this, index, name, dc);
    return 1;
}

// A child with an attached object is always buffer-drawn; any other child is buffer-drawn only
// when it has text.
int CContent::IsChildBufferDraw(int index, const char* name) {
    const CNTCHILD* c = GetChild(index);
    if (c && c->attached) return 1;
    return IsChildText(index, name);
}

int CContent::IsChildText(int index, const char*) {
    const CNTCHILD* c = GetChild(index);
    if (!c) return 0;
    // An image child answers for the child its target points at. If that index gives no child, the
    // answer is 0.
    if (c->kind() == kKindImageChild) c = GetChild(c->target);
    return c && c->text ? 1 : 0;
}

}  // namespace panel

#pragma once
// An object attached to a child: it receives the child's mouse and paint call-backs and is
// deleted with the child. Each operation answers nonzero when it handled the event.
#include "platform/win/WinTypes.h"

namespace panel {

class CContent;

class CCntAttachedObject {
public:
    virtual ~CCntAttachedObject() = default;
    virtual int AfterPaint(CContent* owner, int index, const char* name, platform::win::HDC dc);
    virtual int MouseDown(int index, const char* name, platform::win::UINT keyFlags, short button, short x, short y);
    virtual int MouseMove(int index, const char* name, platform::win::UINT keyFlags, short x, short y);
    virtual int MouseUp(int index, const char* name, platform::win::UINT keyFlags, short button, short x, short y);
    virtual int MoveIn(int index, const char* name);
    virtual int MoveOut(int index, const char* name);
};

}  // namespace panel

/*
 * Each call-back of the attached-object base defaults to handling nothing and answering 0. A
 * subclass therefore overrides only the events it cares about.
 */
#include "panel/content/CntAttachedObject.h"

namespace panel {

using platform::win::HDC;
using platform::win::UINT;

int CCntAttachedObject::AfterPaint(CContent*, int, const char*, HDC) { return 0; }
int CCntAttachedObject::MouseDown(int, const char*, UINT, short, short, short) { return 0; }
int CCntAttachedObject::MouseMove(int, const char*, UINT, short, short) { return 0; }
int CCntAttachedObject::MouseUp(int, const char*, UINT, short, short, short) { return 0; }
int CCntAttachedObject::MoveIn(int, const char*) { return 0; }
int CCntAttachedObject::MoveOut(int, const char*) { return 0; }

}  // namespace panel

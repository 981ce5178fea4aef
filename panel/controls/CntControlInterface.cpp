/*
 * Gives every owner callback a do-nothing body. InitBackground ignores its bitmap and each message
 * hook answers 0, so an owner overrides only the hooks it needs and the router passes 0 back for
 * the rest.
 */
#include "panel/controls/CntControlInterface.h"

namespace panel {

using namespace platform::win;

void CCntControlInterface::InitBackground(int, HBITMAP) {}
int CCntControlInterface::OnCntDrawItem(CCntControl*, DRAWITEMSTRUCT**) { return 0; }
int CCntControlInterface::OnCntMeasureItem(CCntControl*, MEASUREITEMSTRUCT**) { return 0; }
int CCntControlInterface::OnCntCompareItem(CCntControl*, COMPAREITEMSTRUCT**) { return 0; }
int CCntControlInterface::OnCntDeleteItem(CCntControl*, DELETEITEMSTRUCT**) { return 0; }
int CCntControlInterface::OnCntMisc(CCntControl*, UINT, WPARAM, LPARAM) { return 0; }
int CCntControlInterface::OnCntCommand(CCntControl*, unsigned short, unsigned short, HWND) { return 0; }
int CCntControlInterface::OnCntNotify(CCntControl*, int, NMHDR*) { return 0; }

}  // namespace panel

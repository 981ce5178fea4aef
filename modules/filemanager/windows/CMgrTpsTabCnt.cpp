/*
 * Sends the script tab's button clicks to the page's ClickTPSToolbar.
 */
#include "modules/filemanager/windows/CMgrTpsTabCnt.h"

#include "modules/filemanager/CMgrInterface.h"

namespace filemanager {

void CMgrTpsTabCnt::Click(Button button) { page_->ClickTPSToolbar(button); }

}  // namespace filemanager

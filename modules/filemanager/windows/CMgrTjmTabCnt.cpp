/*
 * Sends the model tab's button clicks to the page's ClickTJMToolbar.
 */
#include "modules/filemanager/windows/CMgrTjmTabCnt.h"

#include "modules/filemanager/CMgrInterface.h"

namespace filemanager {

void CMgrTjmTabCnt::Click(Button button) { page_->ClickTJMToolbar(button); }

}  // namespace filemanager

#pragma once
// The script tab ("5b.cnt").
#include "modules/filemanager/windows/CMgrTabCnt.h"

namespace filemanager {

class CMgrTpsTabCnt final : public CMgrTabCnt {
protected:
    void Click(Button button) override;
    const char* EditName() const override { return "Edit"; }
};

}  // namespace filemanager

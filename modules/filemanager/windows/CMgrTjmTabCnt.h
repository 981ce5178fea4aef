#pragma once
// The model tab ("5a.cnt").
#include "modules/filemanager/windows/CMgrTabCnt.h"

namespace filemanager {

class CMgrTjmTabCnt final : public CMgrTabCnt {
protected:
    void Click(Button button) override;
    const char* EditName() const override { return "edit"; }
};

}  // namespace filemanager

#pragma once
// The messenger page as the owner of its choice pages: their choices and closings go to the
// page's call-backs, the create dialogs are the module kit's.
#include "modules/common/ChoicePageOwner.h"

class CMsgMainCnt;

namespace messenger {

class MsgChoiceOwner final : public modules::ChoicePageOwner {
public:
    explicit MsgChoiceOwner(CMsgMainCnt& page) : page_(page) {}
    int Selected(modules::ChoiceKind kind, char* item) override;
    void Cancelled(modules::ChoiceKind kind) override;
    void LaunchQV(int target, int type, char* path, char* category) override;
    void SetScriptPreview(int on) override;
    int CheckPreview() override;
    int RunCreateDialog(modules::ChoiceKind kind) override;

private:
    CMsgMainCnt& page_;
};

}  // namespace messenger

#pragma once
// A tab of the file manager's page ("5a.cnt" models, "5b.cnt" scripts): its "launch",
// "create" and "edit" buttons go to the page, with the hand cursor over its buttons.
#include "panel/content/Content.h"

class CMgrInterface;

namespace filemanager {

class CResourceDll;

class CMgrTabCnt : public panel::CContent {
public:
    enum Button { kLaunch = 0, kCreate = 1, kEdit = 2 };

    void SetInterface(CMgrInterface* page) { page_ = page; }
    void SetResources(const CResourceDll* resources) { resources_ = resources; }

    int ChildClick(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, platform::win::UINT keyFlags, short x, short y) override;
    // Enables or disables the tab's edit button.
    void EnableEdit(bool on);

protected:
    // The page's call-back for one of the tab's buttons.
    virtual void Click(Button button) = 0;
    // The name of the tab's edit button.
    virtual const char* EditName() const = 0;

    CMgrInterface* page_ = nullptr;
    const CResourceDll* resources_ = nullptr;
};

}  // namespace filemanager

#pragma once
// What the card page's sub-pages (the choice pages, the preview page, the message editing)
// ask of it. The void operations do nothing and the int ones answer 1 unless the page
// overrides them.
#include "modules/card/main/EditInfo.h"

class CCntInterface {
public:
    virtual ~CCntInterface() = default;
    virtual void SetScriptPreview(int /*on*/) {}
    virtual int CheckPreview() { return 1; }
    // kind 0 cards, 1 models, 2 scripts.
    virtual void GetSelectAlbumInfo(int /*kind*/, char* /*folder*/, char* /*path*/) {}
    // target 0 the fitting editor, 1 the script editor.
    virtual void LaunchQV(int /*target*/, int /*type*/, char* /*path*/, char* /*category*/) {}
    virtual void SetCardDefault() {}
    virtual int SelectedCard(char* /*itemInfo*/) { return 1; }
    virtual void CancelCard() {}
    virtual int SelectedTjm(char* /*path*/) { return 1; }
    virtual void CancelTjm() {}
    virtual int SelectedTps(char* /*path*/) { return 1; }
    virtual void CancelTps() {}
    virtual int EditedMessage(EditInfoStruct* /*texts*/) { return 1; }
    virtual void CancelEditMsg() {}
};

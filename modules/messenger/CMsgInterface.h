#pragma once
// What the messenger page's sub-pages (choose frame, model or script, the format dialog)
// report back to the page: a confirmed choice, the closing of a sub-page, the album
// selection to remember, editor requests and the script preview switch. Every operation
// has a harmless default; the messenger page overrides all of them.
#include "modules/messenger/MessengerExport.h"

class QVZO_MESSENGER_API CMsgInterface {
public:
    virtual ~CMsgInterface() = default;

    // The choose-script page's preview switch, kept by the page base between visits.
    virtual void SetScriptPreview(int /*on*/) {}
    virtual int CheckPreview() { return 1; }
    // Remembers the category folder and file chosen last in an album: kind 0 frames,
    // 1 models, 2 scripts.
    virtual void GetSelectAlbumInfo(int /*kind*/, const char* /*folder*/, const char* /*path*/) {}
    // An outside editor request: target 0 the fitting editor, 1 the script editor.
    virtual void LaunchQV(int /*target*/, int /*type*/, const char* /*path*/, const char* /*category*/) {}
    // A confirmed choice; non-zero when taken (the sub-page may then close).
    virtual int SelectedFormat(int /*format*/) { return 1; }
    virtual int SelectedFrame(const char* /*itemText*/) { return 1; }
    virtual int SelectedTjm(const char* /*path*/) { return 1; }
    virtual int SelectedTps(const char* /*path*/) { return 1; }
    // The sub-page is to close (after a confirmed choice too).
    virtual void CancelFormat() {}
    virtual void CancelFrame() {}
    virtual void CancelTjm() {}
    virtual void CancelTps() {}
};

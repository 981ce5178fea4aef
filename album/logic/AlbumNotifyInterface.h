#pragma once
// How the album tells its control what the user chose. The control implements it and
// fires its events; this base answers 1 everywhere and does nothing.
namespace album {

struct ALBUMCARDITEM;
struct ALBUMFRAMEITEM;

class CAlbumNotifyInterface {
public:
    virtual ~CAlbumNotifyInterface() = default;
    virtual int OnSelectItem(const char* path) { return (void)path, 1; }
    virtual int OnSelectCard(const ALBUMCARDITEM* record) { return (void)record, 1; }
    virtual int OnSelectFrame(const ALBUMFRAMEITEM* record) { return (void)record, 1; }
    virtual int OnSelectCategory(const char* path) { return (void)path, 1; }
    virtual int OnLaunchExpressionEditor() { return 1; }
    virtual int OnLaunchDovazozEditor() { return 1; }
    virtual int OnLaunchPageSmith() { return 1; }
    virtual int OnSendMail() { return 1; }
    virtual int OnGoToInternet() { return 1; }
    virtual int OnDoubleClickFrame(const ALBUMFRAMEITEM* record) { return (void)record, 1; }
    virtual int OnDoubleClickCard(const ALBUMCARDITEM* record) { return (void)record, 1; }
    virtual int OnDoubleClickItem(const char* path) { return (void)path, 1; }
    virtual int OnClickToolbar() { return 1; }
};

}  // namespace album

/*
 * Declares the album control class. It keeps the configuration strings hosts set until ShowContent
 * uses them, owns the resource module and the album content, and implements the content's notify
 * callbacks. The dispatch members are public methods that InvokeMember maps ids onto.
 * InvokeMember, WindowProc and the window class name override ControlBase hooks.
 */
#pragma once
// The album control: the album panel in the control's window, configured through _DAlbum
// and telling its host of the user's choices through _DAlbumEvents. It is the album's
// notify interface: each choice sets the selected-item text where it names one and fires
// its event.
#include <memory>
#include <string>

#include "album/control/AlbumIdentity.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "platform/dispatch/ControlBase.h"

namespace album {

class CAlbumContent;
class CResourceDll;

// ControlBase supplies dispatch, events and the window. CAlbumNotifyInterface receives the
// content's callbacks once ShowContent passes this to SetNotify.
class CAlbumCtrl final : public platform::dispatch::ControlBase, public CAlbumNotifyInterface {
public:
    CAlbumCtrl();
    ~CAlbumCtrl() override;

    // ---- The dispatch members ----------------------------------------------------------------
    bool ShowContent();
    void SetDisplayType(int type);
    bool SetCategoryINIFile(const std::string& path);
    bool SetAlbumContentPath(const std::string& path);
    bool SetAlbumContentFile(const std::string& file);
    bool SetAlbumContentImgExt(const std::string& ext);
    bool SetAlbumToolbarContentPath(const std::string& path);
    bool SetAlbumToolbarContentFile(const std::string& file);
    bool SetAlbumToolbarContentImgExt(const std::string& ext);
    // The text set by the last select or double-click handler. It is empty until one runs, and
    // again after a null record or path.
    const std::string& GetSelectedItemPath() const { return selected_; }
    bool SetCategoryBkImage(const std::string& path);
    bool SetThumbnailBkImage(const std::string& path);
    bool IsMultiSelected() const;
    bool DisableToolbarButton(const std::string& name);
    bool EnableToolbarButton(const std::string& name);
    void CloseAlbum() {}
    std::string GetCategoryPath() const;
    void SetPreSelectInfo(const std::string& category, const std::string& file);
    bool SetMessageBoxContent(const std::string& path, const std::string& file, const std::string& imagePath,
                              const std::string& ext);
    bool SetToolbarContent(const std::string& path, const std::string& file, const std::string& imagePath,
                           const std::string& ext);
    bool SetAlbumContent(const std::string& path, const std::string& file, const std::string& imagePath,
                         const std::string& ext);
    void RefreshAlbum();
    void RefreshThumbnail();
    void HideLaunchEditorItem();
    void AboutBox();

    // Borrowed pointer: the control owns the content and destroys it in its destructor.
    CAlbumContent* content() { return content_.get(); }

    // ---- CAlbumNotifyInterface -------------------------------------------------------------------
    int OnSelectItem(const char* path) override;
    int OnSelectCard(const ALBUMCARDITEM* record) override;
    int OnSelectFrame(const ALBUMFRAMEITEM* record) override;
    int OnSelectCategory(const char* path) override;
    int OnLaunchExpressionEditor() override;
    int OnLaunchDovazozEditor() override;
    int OnLaunchPageSmith() override;
    int OnSendMail() override;
    int OnGoToInternet() override;
    int OnDoubleClickFrame(const ALBUMFRAMEITEM* record) override;
    int OnDoubleClickCard(const ALBUMCARDITEM* record) override;
    int OnDoubleClickItem(const char* path) override;
    int OnClickToolbar() override;

    // Matches the miscStatus that AlbumClass registers, so the running object and its registration
    // agree.
    uint32_t MiscStatus() override { return 0x20191; }

protected:
    platform::dispatch::HRESULT InvokeMember(const platform::dispatch::DispatchMember& member,
                                             platform::dispatch::InvokeKind kind,
                                             std::vector<platform::dispatch::Variant>& args,
                                             platform::dispatch::Variant* result) override;
    platform::win::LRESULT WindowProc(platform::win::HWND hwnd, platform::win::UINT msg, platform::win::WPARAM w,
                                      platform::win::LPARAM l) override;
    // Names the window class ControlBase creates for this control.
    const char* WindowClassName() const override { return kAlbumWindowClass; }

private:
    void Fire(int id, const std::string& text);
    void Fire(int id);

    // Declared before content_ because content_ keeps a raw pointer to it: the content must be
    // built after it and destroyed before it.
    std::unique_ptr<CResourceDll> resources_;
    std::unique_ptr<CAlbumContent> content_;
    // Private copies of the last card and frame records reported. Each is null after a null
    // record.
    std::shared_ptr<const ALBUMCARDITEM> lastCard_;
    std::shared_ptr<const ALBUMFRAMEITEM> lastFrame_;
    // imageExt_ and toolbarExt_ default to .bmp, so hosts need only set a path and a file.
    std::string imageExt_ = ".bmp", imagePath_, contentFile_, contentPath_, categoryIni_, selected_;
    std::string toolbarPath_, toolbarFile_, toolbarExt_ = ".bmp";
    int displayType_ = 0;
};

}  // namespace album

#pragma once
// One album of the file manager (models or scripts): a hidden window "Album" holding the
// album control, set up for the file manager's skins, whose events become the page's
// call-backs and drive the preview player.
#include <span>
#include <string>

#include "modules/common/CAlbum.h"
#include "modules/common/ControlHostWindow.h"
#include "platform/win/WinTypes.h"

class CMgrInterface;
namespace photoplayer {
class QVPhotoPlayer;
}

namespace filemanager {

// Which files an album shows.
enum class AlbumKind : int { Models = 0, Scripts = 1 };

// A file to select when the album first shows.
struct AlbumPreselection {
    std::string folder;
    std::string file;
};

class CMgrAlbumWnd final : public modules::ControlHostWindow, private platform::dispatch::IEventSink {
public:
    static constexpr int kAlbumId = 11000;

    CMgrAlbumWnd() = default;
    ~CMgrAlbumWnd() override;

    // The hidden host "Album" (id 0) over parent's client area, then the hidden album control
    // over the host's client area (id 11000). programFolder ends with a separator. False with
    // a one-line reason when the host or the control cannot be made.
    bool Create(platform::win::HWND parent, AlbumKind kind, const std::string& programFolder,
                std::string* error = nullptr);
    // The album's skins (from the program folder's "content"), category file and display type, the preselection when there is
    // one, and the content shown.
    void SetUp(const AlbumPreselection* preselection);
    // Shows or hides the host and the control (a ShowWindow command).
    void Show(int command);

    void SetInterface(CMgrInterface* page) { page_ = page; }
    void SetPlayer(photoplayer::QVPhotoPlayer* player) { player_ = player; }
    void SetBusyCursor(platform::win::HCURSOR cursor) { busy_ = cursor; }

    modules::CAlbum& album() { return album_; }
    AlbumKind kind() const { return kind_; }
    const std::string& lastSelectedPath() const { return lastSelected_; }

    // One event of the album control, as it arrives on the UI thread.
    void OnAlbumEvent(int id, std::span<const platform::dispatch::Variant> args);

private:
    void SelectItem(const std::string& path);
    // Both the model and the script are loaded in the preview.
    bool PreviewReady() const;
    void StopPreview();

    platform::win::HWND HostedWindow() const override { return album_.Window(); }
    void ReleaseControl() override { album_.Release(); }

    platform::dispatch::HRESULT QueryInterface(const platform::dispatch::IID& iid, void** out) override;
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    void OnEvent(platform::dispatch::DISPID id, std::span<const platform::dispatch::Variant> args) override {
        OnAlbumEvent(int(id), args);
    }

    AlbumKind kind_ = AlbumKind::Models;
    std::string programFolder_;
    std::string lastSelected_;
    modules::CAlbum album_;
    photoplayer::QVPhotoPlayer* player_ = nullptr;
    CMgrInterface* page_ = nullptr;
    platform::win::HCURSOR busy_ = nullptr;
};

}  // namespace filemanager

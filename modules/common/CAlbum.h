#pragma once
// The album control's client wrapper: creates the control by class identifier and calls
// it by dispatch identifier.
#include <cstdint>
#include <span>
#include <string>

#include "album/control/AlbumIdentity.h"
#include "platform/dispatch/Interfaces.h"

namespace modules {

// The album's class, dispatch identifiers and events, as the control itself names them.
using ::album::kAlbumClsid;
namespace album_dispid = ::album::dispid;
namespace album_event = ::album::event;

// What SetDisplayType shows.
enum class AlbumDisplay : int16_t { Models = 0, Scripts = 1, Cards = 2, Frames = 3 };

class CAlbum {
public:
    CAlbum() = default;
    ~CAlbum();
    CAlbum(const CAlbum&) = delete;
    CAlbum& operator=(const CAlbum&) = delete;

    // Creates the registered control as a child of parent over rect; false with a one-line
    // reason in error (may be null).
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, std::string* error = nullptr);
    void Release();
    bool IsCreated() const { return control_ != nullptr; }
    platform::win::HWND Window() const;
    platform::dispatch::IControlObject* Control() const { return control_; }
    // Events go to sink until Release.
    bool Advise(platform::dispatch::IEventSink* sink);

    bool ShowContent();
    void SetDisplayType(AlbumDisplay type);
    bool SetCategoryINIFile(const std::string& path);
    bool SetAlbumContentPath(const std::string& path);
    bool SetAlbumContentFile(const std::string& name);
    bool SetAlbumContentImgExt(const std::string& ext);
    bool SetAlbumToolbarContentPath(const std::string& path);
    bool SetAlbumToolbarContentFile(const std::string& name);
    bool SetAlbumToolbarContentImgExt(const std::string& ext);
    std::string GetSelectedItemPath();
    bool SetCategoryBkImage(const std::string& path);
    bool SetThumbnailBkImage(const std::string& path);
    std::string GetCategoryPath();
    void SetPreSelectInfo(const std::string& folder, const std::string& file);
    void RefreshAlbum();
    void RefreshThumbnail();
    bool IsMultiSelected();
    // A toolbar button of the album, by its child name ("Web", ...).
    bool DisableToolbarButton(const std::string& name);
    bool EnableToolbarButton(const std::string& name);

private:
    platform::dispatch::Variant Call(int id, std::span<const platform::dispatch::Variant> args);
    bool CallString(int id, const std::string& value);

    platform::dispatch::IControlObject* control_ = nullptr;
    uint32_t cookie_ = 0;
};

}  // namespace modules

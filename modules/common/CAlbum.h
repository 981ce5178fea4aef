#pragma once
// The album control's client wrapper: creates the control by class identifier and calls
// it by dispatch identifier.
#include <cstdint>
#include <span>
#include <string>

#include "platform/dispatch/Interfaces.h"

namespace modules {

inline const platform::dispatch::CLSID kAlbumClsid =
    platform::dispatch::GuidFrom("{3242A4FC-20F3-4573-8340-9CAFB602EF74}");

// The album's dispatch identifiers (all methods) and events.
namespace album_dispid {
inline constexpr int kShowContent = 1;
inline constexpr int kSetDisplayType = 2;
inline constexpr int kSetCategoryINIFile = 3;
inline constexpr int kSetAlbumContentPath = 4;
inline constexpr int kSetAlbumContentFile = 5;
inline constexpr int kSetAlbumContentImgExt = 6;
inline constexpr int kSetAlbumToolbarContentPath = 7;
inline constexpr int kSetAlbumToolbarContentFile = 8;
inline constexpr int kSetAlbumToolbarContentImgExt = 9;
inline constexpr int kGetSelectedItemPath = 10;
inline constexpr int kSetCategoryBkImage = 11;
inline constexpr int kSetThumbnailBkImage = 12;
inline constexpr int kGetCategoryPath = 17;
inline constexpr int kSetPreSelectInfo = 18;
inline constexpr int kRefreshAlbum = 22;
}  // namespace album_dispid

namespace album_event {
inline constexpr int kItemSelected = 1;     // (string path); empty: nothing selected
inline constexpr int kLaunchScript = 2;
inline constexpr int kLaunchFitting = 3;
inline constexpr int kLaunchWeb = 4;
inline constexpr int kItemDoubleClicked = 6;  // (string path)
inline constexpr int kGoToInternet = 7;
inline constexpr int kCategorySelected = 8;   // (string category)
}  // namespace album_event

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

private:
    platform::dispatch::Variant Call(int id, std::span<const platform::dispatch::Variant> args);
    bool CallString(int id, const std::string& value);

    platform::dispatch::IControlObject* control_ = nullptr;
    uint32_t cookie_ = 0;
};

}  // namespace modules

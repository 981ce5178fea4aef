#pragma once
// Who the album control is: its class, type library and interfaces, the dispatch
// identifiers its hosts call and the events it fires.
#include "platform/dispatch/ServerRegistration.h"
#include "platform/win/WinMessages.h"

namespace album {

using platform::dispatch::GuidFrom;

inline const platform::dispatch::CLSID kAlbumClsid = GuidFrom("{3242A4FC-20F3-4573-8340-9CAFB602EF74}");
inline const platform::dispatch::GUID kAlbumLibid = GuidFrom("{D0BED77E-9CFB-4549-97D1-A867567730A4}");
inline const platform::dispatch::IID kAlbumDispatchIid = GuidFrom("{B13D4E13-18D2-49C9-BAB2-6F87BB4941F7}");
inline const platform::dispatch::IID kAlbumEventsIid = GuidFrom("{A67CBA05-0F0D-48BF-ACC8-A97215ABFEB7}");
inline constexpr const char* kAlbumProgId = "QVALBUM.AlbumCtrl.1";
// The control's window class.
inline constexpr const char* kAlbumWindowClass = "AlbumOcx";

// Asked of the control's window by whoever drives it like a user (lParam: the item's name,
// NUL-terminated): the item list's row of the first listed item of that shown name, stem or
// file name, -1 when none is listed (yet). The caller clicks the row itself.
inline constexpr platform::win::UINT kFindItemRowMessage = platform::win::WM_APP + 0x3A2;

namespace dispid {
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
inline constexpr int kIsMultiSelected = 13;
inline constexpr int kDisableToolbarButton = 14;
inline constexpr int kEnableToolbarButton = 15;
inline constexpr int kCloseAlbum = 16;
inline constexpr int kGetCategoryPath = 17;
inline constexpr int kSetPreSelectInfo = 18;
inline constexpr int kSetMessageBoxContent = 19;
inline constexpr int kSetToolbarContent = 20;
inline constexpr int kSetAlbumContent = 21;
inline constexpr int kRefreshAlbum = 22;
inline constexpr int kRefreshThumbnail = 23;
inline constexpr int kHideLaunchEditorItem = 24;
inline constexpr int kAboutBox = -552;
}  // namespace dispid

namespace event {
inline constexpr int kSelectItem = 1;               // (string path or joined record)
inline constexpr int kLaunchExpressionEditor = 2;
inline constexpr int kLaunchDovazozEditor = 3;
inline constexpr int kLaunchPageSmith = 4;
inline constexpr int kSendMail = 5;
inline constexpr int kDoubleClickItem = 6;          // (string)
inline constexpr int kGoToInternet = 7;
inline constexpr int kSelectCategory = 8;           // (string folder)
inline constexpr int kOnClickToolbar = 9;
}  // namespace event

platform::dispatch::TypeLibInfo AlbumTypeLib();
platform::dispatch::ClassInfo AlbumClass();

}  // namespace album

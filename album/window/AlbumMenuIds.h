/*
 * Names the resource id of the album's context menu and the command id of each of its entries;
 * these ids match the ones written into the album's built-in menu text in ResourceDll.cpp.
 */
#pragma once
// The album's context menu (menu 13024, one popup) and its commands.
namespace album::menu {

inline constexpr int kMenu = 13024;
inline constexpr unsigned kMoveUp = 53998;
inline constexpr unsigned kMoveDown = 53999;
inline constexpr unsigned kNewCategory = 53996;
inline constexpr unsigned kRename = 54000;
inline constexpr unsigned kCut = 53997;
inline constexpr unsigned kCopy = 53995;
inline constexpr unsigned kPaste = 53990;
inline constexpr unsigned kDelete = 53989;
inline constexpr unsigned kChangeDisplayMode = 53991;
inline constexpr unsigned kLaunchDovazoz = 53992;
inline constexpr unsigned kLaunchExpression = 53993;
inline constexpr unsigned kLaunchWeb = 53994;

}  // namespace album::menu

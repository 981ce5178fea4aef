/*
 * Builds the control's method table and event table, each once on first call, as function-local
 * statics that later calls return by reference. Each method entry pairs a dispatch id from
 * AlbumIdentity.h with the name hosts look up, a result type and its parameter types. InvokeMember
 * relies on these parameter lists when it reads arguments by position. The stock members of
 * ControlBase follow the album's own entries.
 */
#include "album/control/AlbumDispatch.h"

#include "album/control/AlbumIdentity.h"
#include "platform/dispatch/ControlBase.h"

namespace album {

using namespace platform::dispatch;

const DispatchTable& AlbumDispatchTable() {
    // Function-local static set by a lambda: C++ runs the initialiser once, even when the first
    // calls are concurrent.
    static const DispatchTable table = [] {
        constexpr VarType S = VarType::String, I = VarType::Short, B = VarType::Bool, V = VarType::Empty;
        auto method = [](DISPID id, const char* name, VarType result, std::vector<VarType> params) {
            return DispatchMember{id, name, MemberKind::Method, result, std::move(params)};
        };
        std::vector<DispatchMember> m = {
            method(dispid::kShowContent, "ShowContent", B, {}),
            method(dispid::kSetDisplayType, "SetDisplayType", V, {I}),
            method(dispid::kSetCategoryINIFile, "SetCategoryINIFile", B, {S}),
            method(dispid::kSetAlbumContentPath, "SetAlbumContentPath", B, {S}),
            method(dispid::kSetAlbumContentFile, "SetAlbumContentFile", B, {S}),
            method(dispid::kSetAlbumContentImgExt, "SetAlbumContentImgExt", B, {S}),
            method(dispid::kSetAlbumToolbarContentPath, "SetAlbumToolbarContentPath", B, {S}),
            method(dispid::kSetAlbumToolbarContentFile, "SetAlbumToolbarContentFile", B, {S}),
            method(dispid::kSetAlbumToolbarContentImgExt, "SetAlbumToolbarContentImgExt", B, {S}),
            method(dispid::kGetSelectedItemPath, "GetSelectedItemPath", S, {}),
            method(dispid::kSetCategoryBkImage, "SetCategoryBkImage", B, {S}),
            method(dispid::kSetThumbnailBkImage, "SetThumbnailBkImage", B, {S}),
            method(dispid::kIsMultiSelected, "IsMultiSelected", B, {}),
            method(dispid::kDisableToolbarButton, "DisableToolbarButton", B, {S}),
            method(dispid::kEnableToolbarButton, "EnableToolbarButton", B, {S}),
            method(dispid::kCloseAlbum, "CloseAlbum", V, {}),
            method(dispid::kGetCategoryPath, "GetCategoryPath", S, {}),
            method(dispid::kSetPreSelectInfo, "SetPreSelectInfo", V, {S, S}),
            method(dispid::kSetMessageBoxContent, "SetMessageBoxContent", B, {S, S, S, S}),
            method(dispid::kSetToolbarContent, "SetToolbarContent", B, {S, S, S, S}),
            method(dispid::kSetAlbumContent, "SetAlbumContent", B, {S, S, S, S}),
            method(dispid::kRefreshAlbum, "RefreshAlbum", V, {}),
            method(dispid::kRefreshThumbnail, "RefreshThumbnail", V, {}),
            method(dispid::kHideLaunchEditorItem, "HideLaunchEditorItem", V, {}),
            method(dispid::kAboutBox, "AboutBox", V, {}),
        };
        // Copied from ControlBase::StockMembers, after every album entry.
        for (auto& s : ControlBase::StockMembers()) m.push_back(s);
        return DispatchTable(std::move(m));
    }();
    return table;
}

const DispatchTable& AlbumEventTable() {
    // Every event is a method with no result. Only SelectItem, DoubleClickItem and SelectCategory
    // carry a string, matching the events that Fire passes text with.
    static const DispatchTable table = [] {
        constexpr VarType S = VarType::String, V = VarType::Empty;
        auto fired = [](DISPID id, const char* name, std::vector<VarType> params) {
            return DispatchMember{id, name, MemberKind::Method, V, std::move(params)};
        };
        return DispatchTable({fired(event::kSelectItem, "SelectItem", {S}),
                              fired(event::kLaunchExpressionEditor, "LaunchExpressionEditor", {}),
                              fired(event::kLaunchDovazozEditor, "LaunchDovazozEditor", {}),
                              fired(event::kLaunchPageSmith, "LaunchPageSmith", {}),
                              fired(event::kSendMail, "SendMail", {}),
                              fired(event::kDoubleClickItem, "DoubleClickItem", {S}),
                              fired(event::kGoToInternet, "GoToInternet", {}),
                              fired(event::kSelectCategory, "SelectCategory", {S}),
                              fired(event::kOnClickToolbar, "OnClickToolbar", {})});
    }();
    return table;
}

}  // namespace album

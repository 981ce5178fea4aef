/*
 * Drives the skinned album toolbar through its children's names. A display-type change loads the
 * profile texts, sets the Fit child's face and state, and disables the children that
 * ToolbarModeFor lists. A click first notifies the control, then runs the command mapped from the
 * name and type on the sink, and then falls through to the base panel's handling.
 */
#include "album/window/AlbumToolbar.h"

#include "album/logic/AlbumCommandSink.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "album/window/AboveRoot.h"
#include "album/window/ResourceDll.h"
#include "platform/win/User.h"

namespace album {

CAlbumToolbar::CAlbumToolbar(const CResourceDll& resources, CAlbumCommandSink& sink, CAlbumNotifyInterface& notify,
                             const std::string& root)
    : resources_(resources), root_(root), sink_(sink), notify_(notify) {}

// Copies the name into a std::string so GetChildByName receives a null-terminated string; a
// negative result means there is no such child.
int CAlbumToolbar::Find(std::string_view name) const { return GetChildByName(std::string(name).c_str()); }

void CAlbumToolbar::SetMode(DisplayType type) {
    type_ = type;
    // The profile comes from the folder above the root; when no file is found the section is not
    // loaded and the current texts stay.
    if (const std::string texts = FileAboveRoot(root_, "qvzoui.ini"); !texts.empty())
        LoadTextFromProfile(texts.c_str(), "AlbumToolbar");
    // (The face strips skingen draws stack a child's cells in a column: one column here.)
    const ToolbarMode mode = ToolbarModeFor(type);
    // Fit is the only child whose face and state follow the display type; a skin without it is
    // left as it is.
    if (const int fit = Find("fit"); fit >= 0) {
        SetChildFace(fit, mode.fitFace);
        SetChildButtonState(fit, mode.fitState);
    }
    for (const char* name : mode.disabled) EnableButton(name, false);
}

void CAlbumToolbar::SetInitialStates() {
    // Uses the type stored by the last SetMode, which is Models before any call; disabling runs
    // first, so a name in both lists would end up enabled.
    const ToolbarMode mode = ToolbarModeFor(type_);
    for (const char* name : mode.disabled) EnableButton(name, false);
    for (const char* name : mode.enabled) EnableButton(name, true);
}

bool CAlbumToolbar::EnableButton(std::string_view name, bool enable) {
    const int index = Find(name);
    if (index < 0) return false;
    EnableChild(index, enable ? 1 : 0);
    return true;
}

bool CAlbumToolbar::SetButtonState(std::string_view name, int state, int face) {
    const int index = Find(name);
    if (index < 0) return false;
    SetChildFace(index, face);
    SetChildButtonState(index, state);
    return true;
}

bool CAlbumToolbar::IsButtonEnabled(std::string_view name) const {
    const panel::CNTCHILD* c = GetChild(Find(name));
    return c && c->hResp && platform::win::IsWindowEnabled(c->hResp);
}

int CAlbumToolbar::ChildClick(int index, const char* name) {
    notify_.OnClickToolbar();
    // A null name is passed on as an empty string.
    RunSinkCommand(sink_, ToolbarCommand(name ? name : "", type_));
    return CContent::ChildClick(index, name);
}

}  // namespace album

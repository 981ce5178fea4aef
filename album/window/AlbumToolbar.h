#pragma once
// The album toolbar: a skinned panel whose children are found by name without regard to
// case and whose clicks, matched with their letter case, run the album's commands after
// telling the control a toolbar button was clicked.
#include <string>
#include <string_view>

#include "album/data/DisplayType.h"
#include "album/window/AlbumCommands.h"
#include "panel/content/Content.h"

namespace album {

class CAlbumCommandSink;
class CAlbumNotifyInterface;
class CResourceDll;

class CAlbumToolbar : public panel::CContent {
public:
    CAlbumToolbar(const CResourceDll& resources, CAlbumCommandSink& sink, CAlbumNotifyInterface& notify,
                  const std::string& root);

    // Texts and fonts from the profile in the folder above the root (section
    // "AlbumToolbar"), the "Fit" child's face and state, and the disabled children.
    void SetMode(DisplayType type);
    // Every child to its first state: the commands disabled, "View" enabled.
    void SetInitialStates();
    // false when there is no child of that name.
    bool EnableButton(std::string_view name, bool enable);
    bool SetButtonState(std::string_view name, int state, int face);
    // The child is enabled (false also when there is none).
    bool IsButtonEnabled(std::string_view name) const;
    DisplayType displayType() const { return type_; }

    int ChildClick(int index, const char* name) override;

private:
    int Find(std::string_view name) const;

    const CResourceDll& resources_;
    std::string root_;
    DisplayType type_ = DisplayType::Models;
    CAlbumCommandSink& sink_;
    CAlbumNotifyInterface& notify_;
};

}  // namespace album

#pragma once
// The messenger's frame player: the frame player with the page's edit mode, whose input
// goes through the messenger's filter (left-button drags edit the head in that mode, with
// the mode's cursor while held).
#include "frameplayer/StillPlayer.h"
#include "modules/messenger/subpages/FrameInputFilter.h"

namespace modules {
class ModuleCursors;
}

namespace messenger::subpages {

class CMsgStillPlayer final : public frameplayer::CStillPlayer, private FrameInputTarget {
public:
    // cursors: the module's (they outlive the player); null, or a cursor they lack, gives
    // the system's nearest shape.
    CMsgStillPlayer(const frameplayer::STILLPLAYERINFO* info, platform::win::HINSTANCE instance,
                    modules::ModuleCursors* cursors = nullptr);
    ~CMsgStillPlayer() override;

    // 0 home, 1 rotate, 2 move, 3 zoom (3 at creation).
    int editMode() const { return filter_.editMode(); }
    void setEditMode(int mode) { filter_.setEditMode(mode); }
    bool dragging() const { return filter_.dragging(); }

    int OnMouseUp(unsigned flags, int x, int y) override;
    int OnMouseDown(unsigned flags, int x, int y) override;
    int OnMouseMove(unsigned flags, int x, int y) override;
    int OnKeyDown(int key) override;

private:
    void ShowEditCursor(int mode) override;
    void ShowArrowCursor() override;
    void MouseDown(int mode, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;
    void KeyDown(int mode, int key) override;

    modules::ModuleCursors* cursors_;
    FrameInputFilter filter_{*this};
};

}  // namespace messenger::subpages

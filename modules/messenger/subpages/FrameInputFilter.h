#pragma once
// What the messenger lets through from the frame player's window to its placement editor:
// a left-button drag edits the head in the page's edit mode (1 rotate, 2 move, 3 zoom;
// 0 home), keys always go on. A right-button drag, or a release or move without a left
// press first, reaches nothing.
namespace messenger::subpages {

// Where the filtered input goes (the frame player, or a test's recorder).
class FrameInputTarget {
public:
    virtual ~FrameInputTarget() = default;
    // The cursor of an edit mode (1 to 3) while the head is held; back to the arrow after.
    virtual void ShowEditCursor(int mode) = 0;
    virtual void ShowArrowCursor() = 0;
    virtual void MouseDown(int mode, int x, int y) = 0;
    virtual void MouseMove(int x, int y) = 0;
    virtual void MouseUp(int x, int y) = 0;
    virtual void KeyDown(int mode, int key) = 0;
};

class FrameInputFilter {
public:
    // The mouse message's key flags: bit 0 is the left button.
    static constexpr unsigned kLeftButton = 0x1;

    explicit FrameInputFilter(FrameInputTarget& target) : target_(target) {}

    void OnMouseDown(unsigned flags, int x, int y);
    void OnMouseMove(unsigned flags, int x, int y);
    void OnMouseUp(unsigned flags, int x, int y);
    void OnKeyDown(int key);

    int editMode() const { return editMode_; }
    void setEditMode(int mode) { editMode_ = mode; }
    bool dragging() const { return dragging_; }

private:
    FrameInputTarget& target_;
    int editMode_ = 3;
    bool dragging_ = false;
};

}  // namespace messenger::subpages

#pragma once
// The head's placement under the user's hand: drags and arrow keys in one of the edit
// modes change the edit values. No windows: the frame player feeds it its input.
#include "frameplayer/FrameEditInfo.h"

namespace frameplayer {

enum EditMode : int { kEditHome = 0, kEditRotate = 1, kEditMove = 2, kEditZoom = 3 };

inline constexpr float kMinScale = 0.2f;
inline constexpr float kMaxScale = 5.0f;
inline constexpr float kDegreesPerPixel = 1.0f;   // a horizontal drag in rotate mode
inline constexpr float kZoomPixelsPerDouble = 100.0f;  // an upward drag this long doubles the size
inline constexpr float kRotateKeyStep = 1.0f;     // degrees
inline constexpr float kZoomKeyStep = 1.05f;      // factor

class CHeadEditor {
public:
    const FRAMEEDITINFO& Values() const { return values_; }
    // Takes the values; a scale outside 0.2-5 is brought inside, a value that is not a
    // number goes home.
    void SetValues(const FRAMEEDITINFO& values);
    void Reset();

    // A drag in `mode` (0 home does nothing); moves before a press are ignored.
    void Press(int mode, int x, int y);
    void Move(int x, int y);
    void Release(int x, int y);
    bool Dragging() const { return dragging_; }
    // Arrow keys step the value of `mode` (move: one pixel; rotate: left/right one degree;
    // zoom: up/down 5 %). True when the key changed something.
    bool Key(int mode, int key);

private:
    void Follow(int x, int y);

    FRAMEEDITINFO values_;
    FRAMEEDITINFO start_;
    int mode_ = kEditHome;
    int x0_ = 0, y0_ = 0;
    bool dragging_ = false;
};

}  // namespace frameplayer

#pragma once
// A child of a loaded content: the file record (its first 32 bytes) and the run-time state.
#include <cstddef>
#include <cstdint>

#include "panel/content/CntChildRecord.h"
#include "panel/content/CntControl.h"
#include "panel/content/CntRect16.h"
#include "platform/win/WinTypes.h"

namespace panel {

class CCntAttachedObject;
struct CntTextBlock;

// State flags of a child.
inline constexpr uint16_t kCntHover = 0x1;
inline constexpr uint16_t kCntPressed = 0x2;
inline constexpr uint16_t kCntDragging = 0x4;
inline constexpr uint16_t kCntChecked = 0x8;

struct CNTCHILD {
    // As read from the file.
    char name[10];            // trimmed, NUL terminated; name[0] is the kind
    CntRect16 resp;           // response rectangle
    CntRect16 image;          // image rectangle; its size is the cell size
    int16_t faceX, faceY;     // cell origin in the face strip; faceX < 0: no image window
    int16_t frames;           // frame count
    // Run-time state.
    platform::win::HWND hResp;   // class CntWinResp; none for '!', ';', '_'
    platform::win::HWND hImage;  // class CntWinImage
    int16_t imageLink;        // head of the chain of '_' children (0 = none); in a '_' child the next one
    int16_t target;           // own index; the target for '_'; -1 for '!' and ';'
    uint16_t state;           // kCntHover | kCntPressed | kCntDragging | kCntChecked
    int16_t timerRunning;     // 1 while the image window's animation timer runs
    int16_t faceSet;          // -1 at load
    int16_t buttonState;      // the cell a '_' child shows while this child is pressed
    int16_t insideImage;      // 1 when the response window is a child of the image window
    int16_t ringLink;         // '@': next member of the ring; animated kinds: the frame shown
    int32_t dblClick;         // double clicks enabled
    int32_t mappingCode;      // bound by PreprocessMapping; -1 when no row matched
    CCntAttachedObject* attached;
    CCntControl control;
    int32_t rangeLow, rangeHigh;  // slider range
    int32_t pageStep;
    int32_t position;
    int32_t dragOffset;
    CntTextBlock* text;
    platform::win::HRGN pendingRespRgn, pendingImageRgn;

    char kind() const { return name[0]; }
    // The current animation frame shares its field with the ring link.
    int16_t& currentFrame() { return ringLink; }
    int16_t currentFrame() const { return ringLink; }
};
static_assert(offsetof(CNTCHILD, frames) == 30);

// Copies the file record into the first fields of a child.
inline void AssignRecord(CNTCHILD& c, const CNTCHILDREC& r) {
    static_assert(sizeof(c.name) == sizeof(r.name));
    for (size_t i = 0; i < sizeof(c.name); ++i) c.name[i] = r.name[i];
    c.resp = r.resp;
    c.image = r.image;
    c.faceX = r.faceX;
    c.faceY = r.faceY;
    c.frames = r.frames;
}

// Kind characters.
inline constexpr char kKindSlider = '>';
inline constexpr char kKindTrack = '|';
inline constexpr char kKindRadio = '@';
inline constexpr char kKindLoop = '$';
inline constexpr char kKindOnce = '~';
inline constexpr char kKindHoverAnim = '*';
inline constexpr char kKindToggle = '%';
inline constexpr char kKindStatic = '#';
inline constexpr char kKindStatic2 = '^';
inline constexpr char kKindPlaceholder = '!';
inline constexpr char kKindPlaceholder2 = ';';
inline constexpr char kKindImageChild = '_';

inline bool IsPlaceholderKind(char k) { return k == kKindPlaceholder || k == kKindPlaceholder2; }
inline bool IsStaticKind(char k) { return k == kKindStatic || k == kKindStatic2 || k == kKindPlaceholder; }
inline bool IsSliderKind(char k) { return k == kKindSlider || k == kKindTrack; }

}  // namespace panel

#pragma once
// A skinned panel: one top window of class CntWindow showing a background bitmap, and per
// child a transparent hit window (CntWinResp, the response window) and an image window
// (CntWinImage) showing one cell of the face strip. Pages derive from it and override the
// call-backs they need; the object lives as long as its window.
#include <cstdint>
#include <span>
#include <string>

#include "panel/content/CntBlockHeader.h"
#include "panel/content/CntChild.h"
#include "panel/content/CntChildRecord.h"
#include "panel/content/CntFileHeader.h"
#include "panel/content/CntMapping.h"
#include "panel/content/CntPreload.h"
#include "panel/content/ContentError.h"
#include "panel/content/ControlPreload.h"
#include "panel/draw/ImageLook.h"
#include "platform/win/Drop.h"
#include "platform/win/WinTypes.h"

namespace panel {

class CCntControlInterface;
class CRegionProc;
class CCntMenuControl;
class CCntEditControl;
class CCntComboExControl;
enum ComboMode : int;
enum BTNMASKTYPE : int;
struct MSGBUTTONLIST;
class CCntWndControl;
struct SliderScale;

using platform::win::BOOL;
using platform::win::COLORREF;
using platform::win::DWORD;
using platform::win::HBITMAP;
using platform::win::HDC;
using platform::win::HFONT;
using platform::win::HICON;
using platform::win::HINSTANCE;
using platform::win::HRGN;
using platform::win::HWND;
using platform::win::LPARAM;
using platform::win::LRESULT;
using platform::win::RECT;
using platform::win::UINT;
using platform::win::WNDPROC;
using platform::win::WPARAM;
using platform::win::HDROP;

// Window class names.
inline constexpr const char* kPanelClass = "CntWindow";
inline constexpr const char* kResponseClass = "CntWinResp";
inline constexpr const char* kImageClass = "CntWinImage";

inline constexpr DWORD kNoWindowRegion = DWORD(-2);  // `flags` of Create and the preloads
inline constexpr int kContentFonts = 8;
inline constexpr int kAnimationTimer = 1;

class CContent {
public:
    CContent();
    virtual ~CContent();
    CContent(const CContent&) = delete;
    CContent& operator=(const CContent&) = delete;

    // ---- Call-backs (nonzero = go on) --------------------------------------------------
    virtual int AdditionalDrawing();
    virtual DWORD BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    virtual int Click();
    virtual int MouseDown(short button, short x, short y);
    virtual int MouseUp(short button, short x, short y);
    virtual int MouseMove(short keyFlags, short x, short y);
    virtual int KeyDown(int key, long flags);
    virtual int ChildFocus(int index, const char* name, UINT other);
    virtual int ChildKillFocus(int index, const char* name, UINT other);
    virtual int ChildClick(int index, const char* name);
    virtual int ChildDblClick(int index, const char* name, UINT keyFlags, short button, short x, short y);
    virtual int ChildDrop(int index, HDROP drop);
    virtual int ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y);
    virtual int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y);
    virtual int ChildMouseUp(int index, const char* name, UINT keyFlags, short button, short x, short y);
    virtual int ContentLoadCallBack(int index, const char* name);
    virtual int ChildMoveIn(int index, const char* name);
    virtual int ChildMoveOut(int index, const char* name);
    virtual int ChildKeyDown(int index, const char* name, int key, long flags);
    virtual int AfterChildPaint(int index, const char* name, HDC dc);
    virtual void ChildDrawText(int index, const char* name, HWND hwnd, HDC dc);
    virtual int ChildScroll(int index, const char* name, int value);
    virtual int ChildChange(int index, const char* name, int value);
    virtual int ChildSeqDone(int index, const char* name, int value);
    virtual int IsChildBufferDraw(int index, const char* name);
    virtual int IsChildText(int index, const char* name);
    virtual int ChildErase(int index, const char* name);

    // ---- Loading --------------------------------------------------------------------------
    // Loads `contentPath`\`contentFile` into a new CntWindow; NULL when the window cannot be
    // made or the load fails (lastError() says why).
    HWND Create(HWND parent, int x, int y, DWORD style, const char* contentPath, const char* contentFile,
                const char* imagePath, const char* imageExt, DWORD flags);
    CCntPreload* PreloadContent(HWND hwnd, const char* path, const char* file, const char* imagePath,
                                const char* imageExt, DWORD flags);
    CControlPreload* PreloadControlContent(const char* path, const char* file, const char* imagePath,
                                           const char* imageExt, DWORD flags);
    BOOL LoadControlContent(const char* path, const char* file, const char* imagePath, const char* imageExt,
                            DWORD flags);
    static void DestroyControlPreload(CControlPreload* skin);
    static void DestroyPreload(CCntPreload* preload);
    BOOL PreprocessMapping(CCntMapping* table, CCntPreload* preload);
    // Nonzero when the content file can be loaded (read without windows); `info` is unused.
    int CheckContent(const char* path, const char* file, const char* imagePath, const char* imageExt, void* info);
    int GetChildByName(const char* name, CCntPreload* preload = nullptr) const;
    // The code PreprocessMapping bound to the child; -1 for none or a bad index.
    int MappingCode(int index) const;
    // The child's response rectangle, and the panel's (its background's size at 0, 0), in
    // the panel window's client coordinates, of the loaded content or of `preload`. 0 for a
    // bad index or a missing rectangle, else 1.
    int GetChildRect(int index, RECT* rect, CCntPreload* preload = nullptr) const;
    int GetRect(RECT* rect, CCntPreload* preload = nullptr) const;
    // 1 when the child is a '%' toggle that is checked (as ChildClick reads it), else 0;
    // `state` (when given) gets the same.
    int GetChildButtonState(int index, int* state) const;
    // The cursor shown over the controls of the children and their list popups (null: each
    // window's own).
    void SetControlCursor(HICON cursor);
    HICON controlCursor() const { return controlCursor_; }
    // The code of the last failed load (0 after a good one).
    int lastError() const { return lastError_; }
    // One line saying what failed and where.
    const std::string& lastErrorDetail() const { return lastErrorDetail_; }

    // ---- Life cycle and children ------------------------------------------------------------
    int Close();
    void ShowContent(int cmdShow);
    void ClearInputMessage();
    int SetColumn(int columns);
    HWND GetChildResponseHWND(int index, CCntPreload* preload = nullptr) const;
    HWND GetChildImageHWND(int index, CCntPreload* preload = nullptr) const;
    CNTCHILD* GetChild(int index);
    const CNTCHILD* GetChild(int index) const;
    int AddChild(const CNTCHILDREC* record);
    int CreateChildWindows(HWND parent, int count);
    int CreateCustomImage(int index, int reparent);
    int SetChildButtonState(int index, int state);
    // Latches ('%' and '@' children) or releases a child as the program wants it, with the
    // look a click gives: checked shows its pressed image; a checked '@' child lets go of the
    // others of its ring. No click is reported. 0 for a bad index or another kind, else 1.
    int SetChildChecked(int index, int checked);
    // 1 while a '%' or '@' child is latched, else 0.
    int IsChildChecked(int index) const;
    int SetChildFace(int index, int face);
    int SetChildToolTips(int index, const char* text);

    // ---- Drawing, texts, fonts ---------------------------------------------------------------
    int LoadTextFromProfile(const char* iniFile, const char* section);
    int SetChildText(int index, const char* text);
    // Makes the child's text the field of a control: drawn in `font` (borrowed: the caller
    // keeps it alive while it is set, or sets null again) as one line centred vertically;
    // null goes back to the child's font number and alignment. 0 for a bad index or a child
    // without a text, else 1. It does not repaint.
    int SetChildTextFont(int index, HFONT font);
    HBITMAP GetRespBackground(int index, const RECT* part);
    HBITMAP GetRespFace(int index, const RECT* part, int cell);
    HBITMAP GetRespFaceCell(int index, const RECT* part, int cell);
    // What the child's image window shows in its present state (painting uses it; an
    // animated child's frame may be reset on the way, as painting does).
    ImageLook ChooseImageLook(int index);
    // The first '_' child of the child's chain whose kind is not '$', '*' or '~'; -1 when none.
    int LinkedImageChild(int index) const;
    // The origin of a child window in the panel window's client coordinates.
    platform::win::POINT ChildWindowOrigin(HWND hwnd) const;

    // ---- Children under the mouse, sliders, attaching windows -----------------------------
    int EnableChild(int index, int enable);
    // Shows (SW_SHOW) or hides (SW_HIDE) the windows of every child.
    void ShowAllButton(DWORD command);
    // One child, or every child when `index` is negative.
    void EnableDoubleClick(int index, int enable);
    int OptimizeContent(int unused);
    // Value of a '>' or track child, with ChildScroll; 0 when it did not change.
    int SetSliderValue(int index, int value);
    // The value at a thumb offset along the track; 0 when nothing changed.
    int SetSliderPixel(int index, int pixel);
    // Dialogs: take over an existing window, then size it and give it the panel's data.
    int AttachWindow(HWND hwnd);
    int CompleteAttach();

    // ---- Controls in children ------------------------------------------------------------
    CCntWndControl* AttachControl(int index, HWND control, BOOL withBackground, CCntControlInterface* owner);

    // ---- Region pass (from the load call-back of the last child) ---------------------------
    int BeginRegionProc(CRegionProc** proc, CCntPreload* preload);
    // Shapes the child's windows (mask 4: by the opaque pixels of its normal, else hover, cell).
    int CreateChildRegion(CRegionProc* proc, int index, BTNMASKTYPE mask, CCntPreload* preload);
    // Applies the pass and frees it; with no child named, the panel window gets its
    // background's region when it has none.
    void EndRegionProc(CRegionProc* proc);

    // ---- Edit fields in children --------------------------------------------------------------
    // An EDIT over the child's response window (`rect` in its client coordinates, NULL: all
    // of it); NULL when the child has no response window or already has a control.
    CCntEditControl* CreateEdit(int index, DWORD style, CCntControlInterface* owner, RECT* rect, int unused);

    // ---- Drop-downs --------------------------------------------------------------------------
    // A list popup opened by a click on child `anchor`, below child `below`, `height` pixels
    // of lines; NULL when the anchor has no response window or already has a control.
    CCntComboExControl* CreateComboEx(int anchor, int below, int height, int flags, ComboMode mode,
                                      CCntControlInterface* owner, RECT* rect, int unused, CControlPreload* skin);

    // ---- Drop menus ------------------------------------------------------------------------
    // A menu shown below child `anchor` (at the bottom of child `below` when that exists).
    CCntMenuControl* CreateDropMenu(int anchor, int below, CCntControlInterface* owner);
    int DestroyDropMenu(CCntMenuControl* menu);

    // ---- Message boxes -------------------------------------------------------------------
    // The ini file and section of message texts (the box's caption when none is given).
    void SetMessageProfile(const char* iniFile, const char* section);
    // Buttons by type & 7 (0 OK, 1 OK Cancel, 3 Yes No Cancel, 4 Yes No, others none);
    // answers 1, 6, 7 or 2 (Cancel, Escape or the close button).
    int CntMessageBox(const char* text, const char* caption, DWORD type, CControlPreload* skin = nullptr);
    // 1 to 5 caller rows (else 0 and nothing shown); answers the chosen row's id.
    int CntMessageBox(const char* text, const char* caption, const MSGBUTTONLIST* buttons, int count,
                      CControlPreload* skin = nullptr);

    // ---- Members (in the order the panel library keeps them) ------------------------------
    WNDPROC m_prevProc = nullptr;
    CNTFILEHEADER m_header{};
    CNTBTNBLOCK m_block{};
    CNTCHILD* m_children = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    CCntMapping* m_controlMapping = nullptr;
    CCntPreload* m_controlPreload = nullptr;
    int32_t m_skinBorrowed = 0;
    char m_messageProfile[260] = {};
    char m_messageSection[260] = {};
    HWND m_hwnd = nullptr;
    HBITMAP m_background = nullptr;
    HBITMAP m_face = nullptr;
    HRGN m_region = nullptr;
    int32_t m_faceBorrowed = 0;
    int32_t m_timerPeriod = 100;
    int32_t m_columns = 1;
    HFONT m_fonts[kContentFonts] = {};
    HWND m_tooltip = nullptr;
    // Where the background bitmap was read from (its folder and file name), the key of its
    // region cache.
    std::string m_backgroundFolder;
    std::string m_backgroundFile;
    // The face strip's file name in that folder (empty for a face from elsewhere), the key of
    // its cells' region caches.
    std::string m_faceFile;

    // The window procedures of the three classes.
    static LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    static LRESULT ResponseProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    static LRESULT ImageProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

protected:
    // The child set-up of one loaded child (windows, rings, sliders, '_' links).
    void SetUpChild(int index, HWND parent);
    // Deletes what a child owns (windows' tags, regions, control, attached object, text).
    void FreeChildParts(CNTCHILD& child, int index, bool destroyWindows);
    void DeleteFonts();
    void PaintImageWindow(int index, HWND hwnd);
    // Copies `w` x `h` pixels of a bitmap at (sx, sy) to (dx, dy), clipped to the bitmap.
    static void BlitClipped(HDC dc, int dx, int dy, int w, int h, HBITMAP source, int sx, int sy);
    // Copies cell `cell` of a child's face cells to (dx, dy).
    void BlitCell(HDC dc, int dx, int dy, const CNTCHILD& child, int cell) const;
    // Draws the face the child's linked image child shows, at that child's place.
    void PaintLinkedFace(int index, HDC dc, platform::win::POINT origin);

    // Input of the panel window and of response windows, and the child steps.
    void PanelInput(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    LRESULT ChildMessage(int index, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    LRESULT ControlMessage(int index, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    void RelayToTooltip(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
    bool CursorInside(HWND hwnd, platform::win::POINT client) const;
    int HoverStep(int index, HWND hwnd, platform::win::POINT client);
    int PressStep(int index, HWND hwnd, platform::win::POINT client);
    int ReleaseStep(int index, HWND hwnd, platform::win::POINT client);
    void LeaveStep(int index, HWND hwnd);
    void RepaintChildImages(int index, bool showLinked);
    SliderScale SliderScaleOf(int index) const;
    void StartAnimation(int index, int frame);
    void StopAnimation(int index);
    void AnimationTick(int index);

    int lastError_ = 0;
    std::string lastErrorDetail_;
    HICON controlCursor_ = nullptr;
};

// Registers CntWindow, CntWinResp and CntWinImage and remembers the instance for every
// later window; 1. Create calls it on first use.
int RegisterContentWindowClasses(HINSTANCE instance);
HINSTANCE ContentInstance();
bool ContentClassesRegistered();

}  // namespace panel

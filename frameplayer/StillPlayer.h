#pragma once
// The frame player: a talking head inside a picture frame. The frame's layout picture is
// the window, shaped by the frame's region; the head, posed and voiced by the kernel's
// on-screen player in an off-screen window of its own, is moved, turned and scaled by the
// edit values and shows through the frame where the mask is light; the layout's texts go
// on top in the set-up's font and colours. Drags and arrow keys edit the placement.
// Every operation is safe on a player without a usable frame: it does nothing (or
// answers 0).
#include <memory>
#include <string>

#include "frameplayer/FrameComposer.h"
#include "frameplayer/FrameEditInfo.h"
#include "frameplayer/FrameLayout.h"
#include "frameplayer/HeadEditor.h"
#include "frameplayer/StillPlayerInfo.h"
#include "platform/win/WinTypes.h"

namespace frameplayer {

class FrameHead;
class HeadCanvas;

class CStillPlayer {
public:
    CStillPlayer(const STILLPLAYERINFO* info, platform::win::HINSTANCE instance);
    virtual ~CStillPlayer();
    CStillPlayer(const CStillPlayer&) = delete;
    CStillPlayer& operator=(const CStillPlayer&) = delete;

    // Loads the frame and makes its window (a child of `parent` with `style`, else a
    // top-level popup) and the head's off-screen window. 1 done; 0 when the frame cannot be
    // used (LastError says why).
    int Create(platform::win::HWND parent, platform::win::DWORD style);
    void Show(int cmdShow);
    void Stop();
    // 1 loaded; 0 without a frame, or when the file cannot be read as a model (script).
    // With auto-play set, a loaded script starts playing.
    int LoadTJM(const char* path, int unused);
    int LoadTPS(const char* path, int unused);
    void GetEditInfo(FRAMEEDITINFO* info) const;
    void SetEditInfo(const FRAMEEDITINFO* info);
    void ResetEditInfo();
    // Editing the placement: mode 1 rotates with the horizontal drag, 2 moves with the
    // drag, 3 zooms with the vertical drag (up: larger); 0 does nothing.
    void SendMouseDown(int mode, int x, int y);
    void SendMouseMove(int x, int y);
    void SendMouseUp(int x, int y);
    void SendKeyDown(int mode, int key);

    // Playing state notifications (1: handled).
    virtual int OnStop() { return 1; }
    virtual int OnPlay() { return 1; }
    virtual int OnPause() { return 1; }
    virtual int OnEof() { return 1; }
    // Input in the frame's window (flags: the mouse message's key flags).
    virtual int OnMouseUp(unsigned flags, int x, int y);
    virtual int OnMouseDown(unsigned flags, int x, int y);
    virtual int OnMouseMove(unsigned flags, int x, int y);
    virtual int OnKeyDown(int key);

    // Playing the loaded script from the start (or on after a pause); 1 when it started.
    int Play();
    int Pause();
    bool IsPlaying() const;
    // The playing position: the time (ms) of the voice's last key, or the spoken word.
    int GetPosition() const;
    bool IsPaused() const { return paused_; }
    // True once the script played to its end (cleared by Play).
    bool ReachedEnd() const { return ended_; }

    // Off-screen: the frame as it shows with the head posed at `ms` of the loaded script, the
    // same picture on every run. 0 without a frame, model or script.
    int RenderFrameAt(int ms, PixelPlane& out);
    // The frame as last composed (picture, head, texts).
    const PixelPlane& Composed() const { return composed_; }
    bool Usable() const { return usable_; }
    bool ModelLoaded() const { return modelLoaded_; }
    platform::win::HWND Window() const { return window_; }
    const CFrameLayout& Layout() const { return layout_; }
    const std::string& LastError() const { return error_; }

    // Called by the head's player (its window's thread).
    void HeadDrawn(const PixelPlane& head);
    void HeadEvent(int event);

private:
    static platform::win::LRESULT WindowProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                             platform::win::LPARAM l);
    void Recompose();
    void PaintTo(platform::win::HDC dc);
    void DropWindows();

    STILLPLAYERINFO info_;
    platform::win::HINSTANCE instance_ = nullptr;
    CFrameLayout layout_;
    CHeadEditor editor_;
    std::unique_ptr<FrameHead> head_;
    PixelPlane lastHead_;
    PixelPlane composed_;
    platform::win::HWND window_ = nullptr;
    platform::win::HWND hidden_ = nullptr;
    platform::win::HDC canvasDc_ = nullptr;
    platform::win::HBITMAP canvas_ = nullptr;
    platform::win::HGDIOBJ canvasOld_ = nullptr;
    platform::win::HFONT font_ = nullptr;
    bool usable_ = false;
    bool modelLoaded_ = false;
    bool scriptLoaded_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool stopping_ = false;
    std::string error_;
};

}  // namespace frameplayer

/*
 * Shows a talking head inside a still frame. Create loads the layout and makes a visible frame
 * window, a hidden head window of the same size, a 32-bit canvas bitmap with a font, and the head
 * player. The head's HeadCanvas passes each drawn picture to HeadDrawn. Recompose blends the head
 * into the frame, paints the cells, draws the texts on the canvas and copies the canvas to the
 * window, and changes to the edit values recompose too. usable_ guards the calls until Create
 * succeeds, and play needs both a model and a script.
 */
#include "frameplayer/StillPlayer.h"

#include <algorithm>

#include "frameplayer/FrameHead.h"
#include "frameplayer/HeadCanvas.h"
#include "kernel/speech/TtsEngine.h"
#include "panel/draw/FontMaker.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "scriptfile/ScriptRecords.h"

namespace frameplayer {

namespace win = platform::win;

namespace {

// Registered by RegisterClasses: the frame class uses WindowProc, and the head class gets only
// default handling.
constexpr const char* kFrameClass = "QvStillPlayerFrame";
constexpr const char* kHeadClass = "QvStillPlayerHead";
// Posted to the frame's window when a looping script ended: it plays again.
constexpr win::UINT kReplayMessage = win::WM_USER + 0x51;

win::LRESULT HeadWindowProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    return win::DefWindowProc(h, msg, w, l);
}

void RegisterClasses(win::HINSTANCE instance, win::WNDPROC frameProc) {
    static bool done = false;
    if (done) return;
    win::WNDCLASS frame;
    frame.lpfnWndProc = frameProc;
    frame.hInstance = instance;
    frame.lpszClassName = kFrameClass;
    win::RegisterClass(frame);
    win::WNDCLASS head;
    head.lpfnWndProc = HeadWindowProc;
    head.hInstance = instance;
    head.lpszClassName = kHeadClass;
    win::RegisterClass(head);
    done = true;
}

// Keeps the low 24 bits: 0x12345678 gives 0x345678.
win::COLORREF Colour(int value) { return win::COLORREF(uint32_t(value) & 0xFFFFFFu); }

}  // namespace

CStillPlayer::CStillPlayer(const STILLPLAYERINFO* info, win::HINSTANCE instance) : instance_(instance) {
    if (info) info_ = *info;
}

CStillPlayer::~CStillPlayer() {
    // Set first so that events raised while the head stops are ignored by HeadEvent.
    stopping_ = true;
    if (head_) head_->Stop();
    DropWindows();
}

void CStillPlayer::DropWindows() {
    // The head goes first, before the hidden window that its canvas uses is destroyed.
    head_.reset();
    if (window_ && win::IsWindow(window_)) {
        // The user data is cleared before the window is destroyed, so WindowProc no longer reaches
        // this object during the destroy messages.
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(window_);
    }
    if (hidden_ && win::IsWindow(hidden_)) win::DestroyWindow(hidden_);
    window_ = hidden_ = nullptr;
    if (canvasDc_) {
        // The original bitmap is selected back before the DC is deleted, so the canvas bitmap can
        // then be deleted.
        win::SelectObject(canvasDc_, canvasOld_);
        win::DeleteDC(canvasDc_);
    }
    if (canvas_) win::DeleteObject(canvas_);
    if (font_) win::DeleteObject(font_);
    canvasDc_ = nullptr, canvas_ = nullptr, canvasOld_ = nullptr, font_ = nullptr;
    usable_ = modelLoaded_ = scriptLoaded_ = false;
}

int CStillPlayer::Create(win::HWND parent, win::DWORD style) {
    DropWindows();
    error_.clear();
    if (!layout_.Load(info_, &error_)) return 0;
    RegisterClasses(instance_, &WindowProc);
    const int w = layout_.Width(), h = layout_.Height();
    // With a parent the frame is a child window without popup style; without one it is a popup.
    const win::DWORD frameStyle = parent ? (style | win::WS_CHILD) & ~win::WS_POPUP : (style & ~win::WS_CHILD) | win::WS_POPUP;
    window_ = win::CreateWindowEx(0, kFrameClass, "Frame player", frameStyle, 0, 0, w, h, parent, nullptr, instance_,
                                  nullptr);
    hidden_ = win::CreateWindowEx(0, kHeadClass, "", win::WS_POPUP, 0, 0, w, h, nullptr, nullptr, instance_, nullptr);
    if (!window_ || !hidden_) {
        error_ = "cannot make the frame's windows";
        DropWindows();
        return 0;
    }
    // Lets WindowProc find this player from the window handle.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    // No region is set when the shape is the whole picture.
    if (win::HRGN shape = layout_.MakeRegion()) win::SetWindowRgn(window_, shape, win::TRUE);

    // The composed picture lives in a bitmap where the texts are drawn too.
    canvasDc_ = win::CreateCompatibleDC(nullptr);
    canvas_ = win::CreateBitmap(w, h, 1, 32, nullptr);
    canvasOld_ = win::SelectObject(canvasDc_, canvas_);
    font_ = panel::MakeFont(canvasDc_, info_.fontName.c_str(), info_.fontSize, 0, info_.fontStyle);

    // The head is made only after the canvas exists, because its pictures reach Recompose, which
    // draws into canvasDc_.
    head_ = std::make_unique<FrameHead>(*this);
    head_->InitPlayer(kernel::EspeakEngineFactory());
    if (!head_->SetWindow(std::make_unique<HeadCanvas>(hidden_, *head_, [this](const PixelPlane& p) { HeadDrawn(p); }))) {
        error_ = "cannot draw the head";
        DropWindows();
        return 0;
    }
    usable_ = true;
    Recompose();
    return 1;
}

void CStillPlayer::Show(int cmdShow) {
    if (window_) win::ShowWindow(window_, cmdShow);
}

void CStillPlayer::Stop() {
    if (!usable_ || !head_) return;
    head_->Stop();
    // Clearing paused_ makes the next Play a fresh start rather than a resume.
    paused_ = false;
    OnStop();
}

int CStillPlayer::LoadTJM(const char* path, int) {
    if (!usable_ || !path || !*path) return 0;
    head_->Stop();
    // The model counts as loaded only when LoadModel answers nonzero and ModelState then reads 2.
    modelLoaded_ = head_->LoadModel(path) != 0 && head_->ModelState() == 2;
    if (!modelLoaded_) {
        error_ = std::string("cannot load the model \"") + path + "\"";
        // The old head picture is dropped, so the frame is recomposed without it.
        lastHead_ = PixelPlane{};
        Recompose();
        return 0;
    }
    head_->SetIdleMode(1);
    head_->Paint(nullptr);
    // With autoPlay, whichever of model and script arrives second starts the play.
    if (info_.autoPlay && scriptLoaded_) Play();  // a new model for the script given before
    return 1;
}

int CStillPlayer::LoadTPS(const char* path, int) {
    if (!usable_ || !path || !*path) return 0;
    scriptLoaded_ = head_->LoadScript(path, 1) != 0;
    if (!scriptLoaded_) {
        error_ = std::string("cannot load the script \"") + path + "\"";
        return 0;
    }
    if (info_.autoPlay && modelLoaded_) Play();
    return 1;
}

int CStillPlayer::Play() {
    if (!usable_ || !modelLoaded_ || !scriptLoaded_) return 0;
    // A resume reports OnPlay here. A fresh start clears ended_ and leaves OnPlay to the head's
    // start event in HeadEvent.
    const bool resume = paused_;
    paused_ = false;
    if (!resume) ended_ = false;
    head_->Play(0);  // (its answer is the position reached, 0 at a start)
    if (resume) OnPlay();
    return 1;
}

int CStillPlayer::Pause() {
    // usable_ implies that head_ exists, since Create sets it only after the head is made and
    // attached.
    if (!usable_ || !head_->Pause()) return 0;
    paused_ = true;
    OnPause();
    return 1;
}

int CStillPlayer::GetPosition() const { return usable_ && head_ ? head_->GetPosition() : 0; }

bool CStillPlayer::IsPlaying() const { return usable_ && head_ && head_->IsPlaying() && !paused_; }

void CStillPlayer::HeadEvent(int event) {
    if (stopping_) return;
    if (event == kernel::kEventStart) OnPlay();
    if (event == kernel::kEventEndOfText) {
        ended_ = true;
        OnEof();
        // With loop set, the replay is posted rather than started here, so Play runs from
        // WindowProc after this event has returned.
        if (info_.loop && window_) win::PostMessage(window_, kReplayMessage, 0, 0);
    }
}

void CStillPlayer::GetEditInfo(FRAMEEDITINFO* info) const {
    if (info) *info = editor_.Values();
}

void CStillPlayer::SetEditInfo(const FRAMEEDITINFO* info) {
    if (!usable_ || !info) return;
    editor_.SetValues(*info);
    Recompose();
}

void CStillPlayer::ResetEditInfo() {
    if (!usable_) return;
    editor_.Reset();
    Recompose();
}

void CStillPlayer::SendMouseDown(int mode, int x, int y) {
    // A press in any mode is recorded, but only the drag modes let later moves and the release
    // recompose.
    if (usable_) editor_.Press(mode, x, y);
}

void CStillPlayer::SendMouseMove(int x, int y) {
    if (!usable_ || !editor_.Dragging()) return;
    editor_.Move(x, y);
    Recompose();
}

void CStillPlayer::SendMouseUp(int x, int y) {
    if (!usable_ || !editor_.Dragging()) return;
    editor_.Release(x, y);
    Recompose();
}

void CStillPlayer::SendKeyDown(int mode, int key) {
    if (usable_ && editor_.Key(mode, key)) Recompose();
}

// The frame window's own mouse and key messages reach these empty handlers; editing input comes
// only through the Send calls.
int CStillPlayer::OnMouseUp(unsigned, int, int) { return 0; }
int CStillPlayer::OnMouseDown(unsigned, int, int) { return 0; }
int CStillPlayer::OnMouseMove(unsigned, int, int) { return 0; }
int CStillPlayer::OnKeyDown(int) { return 0; }

int CStillPlayer::RenderFrameAt(int ms, PixelPlane& out) {
    if (!usable_ || !modelLoaded_ || !scriptLoaded_) return 0;
    // Takes the last key whose time is not after ms, relying on keys sorted by time. Keys at 0,
    // 500 and 1000 with ms 700 give the 500 key; an ms before the first key gives none.
    const auto& keys = head_->ScriptTimeline().Keys();
    const TPSKEY* at = nullptr;
    for (const TPSKEY& k : keys) {
        if (k.time > ms) break;
        at = &k;
    }
    // The same picture on every run: the random glances start from a fixed seed.
    if (!head_->PoseStill(at, 0x51A11F7A3Eull)) return 0;
    // Returns the composed picture as it stands once the head has been posed.
    out = composed_;
    return 1;
}

void CStillPlayer::HeadDrawn(const PixelPlane& head) {
    lastHead_ = head;
    Recompose();
}

void CStillPlayer::Recompose() {
    if (!canvasDc_) return;
    // ComposeHead's answer is not checked, and the cells then overwrite the blended picture.
    ComposeHead(layout_.Picture(), layout_.Mask(), lastHead_, editor_.Values(), composed_);
    layout_.PaintCells(composed_);
    win::BITMAPINFO bi{};
    bi.bmiHeader.biWidth = composed_.width;
    // A negative height marks the rows as top-down, the order PixelPlane uses.
    bi.bmiHeader.biHeight = -composed_.height;
    bi.bmiHeader.biBitCount = 32;
    win::SetDIBitsToDevice(canvasDc_, 0, 0, win::DWORD(composed_.width), win::DWORD(composed_.height), 0, 0, 0,
                           win::UINT(composed_.height), composed_.pixels.data(), &bi, win::DIB_RGB_COLORS);
    if (!layout_.Texts().empty()) {
        win::HGDIOBJ oldFont = win::SelectObject(canvasDc_, font_);
        win::SetTextColor(canvasDc_, Colour(info_.foreground));
        win::SetBkColor(canvasDc_, Colour(info_.background));
        win::SetBkMode(canvasDc_, info_.transparent ? win::TRANSPARENT : win::OPAQUE);
        for (const FrameText& t : layout_.Texts()) {
            win::RECT r = t.rect;
            if (!info_.transparent) {
                // When the texts are not transparent, each text box is first filled with the
                // background colour.
                win::HBRUSH brush = win::CreateSolidBrush(Colour(info_.background));
                win::FillRect(canvasDc_, &r, brush);
                win::DeleteObject(brush);
            }
            win::DrawText(canvasDc_, t.text.c_str(), -1, &r,
                          win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX);
        }
        win::SelectObject(canvasDc_, oldFont);
        // The texts become part of the composed picture.
        if (const win::Surface* s = win::BitmapSurface(canvas_)) {
            // Read back so that composed_, which RenderFrameAt hands out, carries the texts too;
            // without texts composed_ already matches the canvas.
            composed_.pixels = s->pixels();
            for (uint32_t& p : composed_.pixels) p |= 0xFF000000u;
        }
    }
    if (window_ && win::IsWindow(window_)) {
        win::HDC dc = win::GetDC(window_);
        if (dc) {
            PaintTo(dc);
            win::ReleaseDC(window_, dc);
        }
    }
}

void CStillPlayer::PaintTo(win::HDC dc) {
    win::BitBlt(dc, 0, 0, composed_.width, composed_.height, canvasDc_, 0, 0, win::SRCCOPY);
}

win::LRESULT CStillPlayer::WindowProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // There is no player pointer before Create sets it or after DropWindows clears it, so only
    // default handling runs.
    auto* self = reinterpret_cast<CStillPlayer*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (!self) return win::DefWindowProc(h, msg, w, l);
    const int x = win::GET_X_LPARAM(l), y = win::GET_Y_LPARAM(l);
    switch (msg) {
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            win::HDC dc = win::BeginPaint(h, &ps);
            if (self->canvasDc_) self->PaintTo(dc);
            win::EndPaint(h, &ps);
            return 0;
        }
        case win::WM_ERASEBKGND:
            // Answering 1 skips erasing, since PaintTo draws the canvas over the window and an
            // erase would show first.
            return 1;
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
            // Captures the mouse so the button release arrives even when it happens outside the
            // window.
            win::SetCapture(h);
            self->OnMouseDown(unsigned(w), x, y);
            return 0;
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP:
            win::ReleaseCapture();
            self->OnMouseUp(unsigned(w), x, y);
            return 0;
        case win::WM_MOUSEMOVE:
            self->OnMouseMove(unsigned(w), x, y);
            return 0;
        case win::WM_KEYDOWN:
            self->OnKeyDown(int(w));
            return 0;
        default:
            break;
    }
    if (msg == kReplayMessage) {
        // Replays only while loop is still set and ReachedEnd holds when the message arrives.
        if (self->info_.loop && self->ReachedEnd()) self->Play();
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

}  // namespace frameplayer

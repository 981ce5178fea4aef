/*
 * Hosts the photo-player control in a plain child window and paints the model's still face photo
 * there until the control gets its model. Create registers the window class, decodes the photo
 * into `photoBits_` and `photoInfo_` through ReadPhoto, and makes the window. It stores `this` in
 * the window's user data for WindowProc, then creates or attaches the control and hides it; Load
 * shows it later. The control's events arrive through the IEventSink methods and go to the handler
 * given at construction. Destroy stops and releases the control before it destroys the window.
 */
#include "mainapp/WelcomePlayerPanel.h"

#include "album/data/FileSource.h"
#include "album/data/ModelHeaderReader.h"
#include "photoplayer/PhotoPlayerCtrl.h"
#include "platform/image/ImageLibrary.h"
#include "platform/dispatch/ControlBase.h"
#include "platform/win/User.h"

namespace mainapp {

namespace win = platform::win;
using namespace platform::dispatch;

WelcomePlayerPanel::~WelcomePlayerPanel() { Destroy(); }

bool WelcomePlayerPanel::ReadPhoto(const std::string& model) {
    // Clearing first means any failure below leaves `photoBits_` empty, which PaintPhoto takes as
    // no photo and paints plain black.
    photoBits_.clear();
    photoInfo_ = win::BITMAPINFO{};
    const album::FileSource source(model);
    album::ModelInfo info;
    album::FacePicture face;
    if (!source.IsOpen() || !album::ReadModelHeader(source, info, &face)) return false;
    win::BITMAPINFOHEADER& h = photoInfo_.bmiHeader;
    if (!face.jpeg) {
        // The model's rows are the width rounded up to four pixels: the bitmap is that wide,
        // and only the stated width of it is drawn. An indexed photo brings its colours.
        const uint64_t rowPixels = (uint64_t(face.width) + 3) & ~uint64_t(3);
        // An 8-bit photo's block starts with 256 four-byte colour entries before its rows.
        const uint64_t palette = face.bitCount == 8 ? 1024 : 0;
        const uint64_t bytes = rowPixels * uint64_t(face.bitCount / 8) * uint64_t(face.height);
        if (face.width <= 0 || face.height <= 0 || face.block.size() < palette + bytes) return false;
        for (size_t i = 0; i < palette / 4; ++i)
            photoInfo_.bmiColors[i] = {face.block[4 * i], face.block[4 * i + 1], face.block[4 * i + 2], 0};
        photoBits_.assign(face.block.begin() + std::ptrdiff_t(palette), face.block.begin() + std::ptrdiff_t(palette + bytes));
        // The bitmap is declared at the padded width so rows line up, while PaintPhoto reads only
        // `photoWidth_` columns of it as its source.
        h.biWidth = win::LONG(rowPixels);
        h.biHeight = face.height;
        h.biBitCount = win::WORD(face.bitCount);
        photoWidth_ = face.width;
        photoHeight_ = face.height;
        return true;
    }
    platform::image::Picture picture;
    if (!platform::image::DecodePicture(face.jpegBytes, platform::image::PictureFormat::Jpeg, "BGR", picture) ||
        picture.width <= 0 || picture.height <= 0)
        return false;
    // Bottom-up rows of a multiple of four bytes.
    const size_t stride = (size_t(picture.width) * 3 + 3) & ~size_t(3);
    photoBits_.assign(stride * size_t(picture.height), 0);
    // Decoded rows run top-down, but a positive `biHeight` means bottom-up, so row y goes to row
    // height-1-y.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.pixels.data() + size_t(y) * size_t(picture.width) * 3, size_t(picture.width) * 3,
                    photoBits_.data() + size_t(picture.height - 1 - y) * stride);
    h.biWidth = picture.width;
    h.biHeight = picture.height;
    h.biBitCount = 24;
    photoWidth_ = picture.width;
    photoHeight_ = picture.height;
    return true;
}

void WelcomePlayerPanel::PaintPhoto(win::HDC dc) const {
    win::RECT box{};
    win::GetClientRect(window_, &box);
    win::FillRect(dc, &box, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
    // The black fill comes first so the bars around the photo, or the whole box when there is no
    // photo, are black. `photoBits_` is filled only with positive sizes, so the divisions below
    // never use zero.
    if (photoBits_.empty() || box.width() <= 0 || box.height() <= 0) return;
    // The whole photo, as large as the box holds it in its own proportions, centred.
    int w = box.width(), h = int(int64_t(box.width()) * photoHeight_ / photoWidth_);
    if (h > box.height()) h = box.height(), w = int(int64_t(box.height()) * photoWidth_ / photoHeight_);
    win::StretchDIBits(dc, (box.width() - w) / 2, (box.height() - h) / 2, w, h, 0, 0, photoWidth_, photoHeight_,
                       photoBits_.data(), &photoInfo_, win::DIB_RGB_COLORS, win::SRCCOPY);
}

win::LRESULT WelcomePlayerPanel::WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) {
    // `self` is null until Create stores the pointer; until then a WM_PAINT goes to DefWindowProc.
    auto* self = reinterpret_cast<WelcomePlayerPanel*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
    if (message == win::WM_ERASEBKGND) return 1;  // (the paint covers the whole window)
    if (message == win::WM_PAINT && self) {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(hwnd, &ps);
        self->PaintPhoto(dc);
        win::EndPaint(hwnd, &ps);
        return 0;
    }
    return win::DefWindowProc(hwnd, message, w, l);
}

bool WelcomePlayerPanel::Create(win::HWND parent, const win::RECT& rect, const std::string& model, std::string* error) {
    Destroy();
    win::WNDCLASS wc;
    // The class is registered once per process; later calls to Create reuse it.
    if (!win::GetClassInfo(nullptr, "QvWelcomePlayer", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = "QvWelcomePlayer";
        win::RegisterClass(wc);
    }
    // The result is ignored on purpose: a model without a readable photo only leaves the window
    // black.
    ReadPhoto(model);
    window_ = win::CreateWindowEx(0, "QvWelcomePlayer", "", win::WS_CHILD | win::WS_CLIPCHILDREN, rect.left, rect.top,
                                  rect.width(), rect.height(), parent, nullptr, nullptr, nullptr);
    if (!window_) {
        if (error) *error = "the welcome player's window cannot be made";
        return false;
    }
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    // The registered control; without a registration the one built into the program.
    std::string reason;
    // The registered control is tried first. If it cannot be created, an instance of the built-in
    // control is attached in the same window.
    if (!player_.Create(window_, &reason)) {
        IControlObject* own = new photoplayer::CPhotoPlayerCtrl;
        const bool made = player_.Attach(own, window_);
        // The reference from `new` is released once Attach has run, whether it succeeded or not.
        own->Release();
        if (!made) {
            if (error) *error = reason;
            // Destroy removes the window made above, so a failed Create leaves no window behind.
            Destroy();
            return false;
        }
    }
    win::SetWindowLongPtr(player_.Window(), win::GWLP_ID, kPlayerId);
    // Events come back to OnEvent; AddRef and Release return fixed values, so the panel must
    // outlive the control's use of it.
    player_.Advise(this);
    player_.SetBorderStyle(0);
    player_.SetSetting2(0);
    player_.SetSetting1(0);
    player_.SetSetting46(99);
    player_.SetSetting55(1);
    player_.SetSetting40(0);
    // The control shows from its model's load on; the window shows the photo till then.
    win::ShowWindow(player_.Window(), win::SW_HIDE);
    win::ShowWindow(window_, win::SW_SHOW);
    return true;
}

void WelcomePlayerPanel::Load(const std::string& model, const std::string& script) {
    player_.LoadModel(model);
    player_.LoadScript(script);
    if (player_.Window()) win::ShowWindow(player_.Window(), win::SW_SHOW);
}

void WelcomePlayerPanel::Destroy() {
    // Stop is sent only to a control that was created; the window is destroyed only when it still
    // exists. Resetting `window_` lets Destroy run again harmlessly from the destructor.
    if (player_.IsCreated()) player_.Stop();
    player_.Release();
    if (window_ && win::IsWindow(window_)) win::DestroyWindow(window_);
    window_ = nullptr;
}

HRESULT WelcomePlayerPanel::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only IUnknown and IEventSink are answered; no AddRef is made, as references are not counted.
    if (iid != IID_IUnknown && iid != IID_IEventSink) return E_NOINTERFACE;
    *out = static_cast<IEventSink*>(this);
    return S_OK;
}

void WelcomePlayerPanel::OnEvent(DISPID id, std::span<const Variant> args) {
    // With no handler, events are dropped.
    if (handler_) handler_(int(id), args);
}

}  // namespace mainapp

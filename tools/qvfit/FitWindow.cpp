#include "tools/qvfit/FitWindow.h"

#include <algorithm>

#include "kernel/model/TjmWriter.h"
#include "mainapp/editors/CommunicationWindow.h"
#include "mainapp/editors/EditorFiles.h"
#include "mainapp/editors/EditorReply.h"
#include "platform/io/IniFile.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/ImageFile.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/ipc/Rendezvous.h"
#include "tools/tjmtool/ModelMaker.h"

namespace qvfit {

using namespace platform::win;

namespace {

constexpr int kMaxWidth = 800, kMaxHeight = 560;
constexpr int kMarkRadius = 3;
// The band under the photo that says what to click next.
constexpr int kHintHeight = 26;

const char* StepText(size_t clicks) {
    switch (clicks) {
        case 0: return "Click the eye on the left of the picture (1 of 3)";
        case 1: return "Click the other eye (2 of 3)";
        case 2: return "Click the centre of the mouth (3 of 3)";
        default: return "Making the model...";
    }
}

}  // namespace

FitWindow::~FitWindow() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (photo_) DeleteObject(photo_);
}

bool FitWindow::Create(int x, int y, std::string* error) {
    photo_ = LoadImageAsBitmap(options_.photo, error);
    if (!photo_) return false;
    BITMAP info{};
    GetObject(photo_, sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    scale_ = std::min({1.0, double(kMaxWidth) / width_, double(kMaxHeight) / height_});
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, kWindowClass, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
        wc.lpszClassName = kWindowClass;
        RegisterClass(wc);
    }
    hwnd_ = CreateWindowEx(0, kWindowClass, "Dovazoz: click the left eye, the right eye, the mouth", WS_POPUP | WS_VISIBLE,
                           x, y, int(width_ * scale_), int(height_ * scale_) + kHintHeight, nullptr, nullptr, nullptr,
                           this);
    if (!hwnd_) {
        if (error) *error = "cannot make the window";
        return false;
    }
    return true;
}

LRESULT FitWindow::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCT*>(l)->lpCreateParams));
        return 0;
    }
    auto* self = reinterpret_cast<FitWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProc(hwnd, message, w, l);
    switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        case WM_LBUTTONDOWN:
            // A click on the instructions under the photo places nothing.
            if (GET_Y_LPARAM(l) < int(self->height_ * self->scale_))
                self->Landmark(GET_X_LPARAM(l) / self->scale_, GET_Y_LPARAM(l) / self->scale_);
            return 0;
        case WM_DESTROY:
            self->hwnd_ = nullptr;
            PostQuitMessage(self->succeeded_ ? 0 : 1);
            return 0;
        default:
            return DefWindowProc(hwnd, message, w, l);
    }
}

void FitWindow::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, photo_);
    StretchBlt(dc, 0, 0, int(width_ * scale_), int(height_ * scale_), source, 0, 0, width_, height_, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    HBRUSH mark = CreateSolidBrush(RGB(255, 40, 40));
    for (size_t i = 0; i + 1 < points_.size(); i += 2) {
        const int px = int(points_[i] * scale_), py = int(points_[i + 1] * scale_);
        const RECT r{px - kMarkRadius, py - kMarkRadius, px + kMarkRadius + 1, py + kMarkRadius + 1};
        FillRect(dc, &r, mark);
    }
    DeleteObject(mark);
    const int photoBottom = int(height_ * scale_);
    RECT band{0, photoBottom, int(width_ * scale_), photoBottom + kHintHeight};
    HBRUSH back = CreateSolidBrush(RGB(0x22, 0x40, 0x49));
    FillRect(dc, &band, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xEF, 0xE4, 0xBD));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    band.left += 8;
    DrawText(dc, StepText(points_.size() / 2), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
}

void FitWindow::Landmark(double x, double y) {
    if (done_) return;
    points_.push_back(x);
    points_.push_back(y);
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);  // the next step shows while the model is made
    }
    if (points_.size() == 6) Finish();
}

void FitWindow::Finish() {
    done_ = true;
    tjm::MakeOptions o;
    o.photo = options_.photo;
    std::copy(points_.begin(), points_.begin() + 4, o.eyes);
    o.mouth[0] = points_[4];
    o.mouth[1] = points_[5];
    tjm::TjmModel model;
    succeeded_ = tjm::MakeModel(o, model, &error_) && tjm::WriteTjmFile(options_.model, model, &error_);
    if (!succeeded_) return;
    replied_ = ReplyModelSaved(options_.model);
}

bool ReplyModelSaved(const std::string& model) {
    using namespace mainapp::editors;
    return WriteSavedReply(kModelSaved, model) && NotifyMainProgram(kModelSaved);
}

}  // namespace qvfit

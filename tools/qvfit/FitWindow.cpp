#include "tools/qvfit/FitWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/ipc/Rendezvous.h"
#include "tools/tjmtool/ModelMaker.h"

namespace qvfit {

using namespace platform::win;

namespace {

constexpr int kMaxWidth = 800, kMaxHeight = 560;
constexpr int kMarkRadius = 3, kPointRadius = 1;
constexpr int kPickRadius = 6;  // window pixels around a point that take it
// The band under the photo that says what to do next.
constexpr int kHintHeight = 26;

const char* StepText(size_t clicks) {
    switch (clicks) {
        case 0: return "Click the eye on the left of the picture (1 of 3)";
        case 1: return "Click the other eye (2 of 3)";
        case 2: return "Click the centre of the mouth (3 of 3)";
        default: return "Drag the points onto the eyes' and lips' edges; Enter saves.";
    }
}

tjm::MakeOptions Options(const std::string& photo, const std::vector<double>& points) {
    tjm::MakeOptions o;
    o.photo = photo;
    std::copy(points.begin(), points.begin() + 4, o.eyes);
    o.mouth[0] = points[4];
    o.mouth[1] = points[5];
    return o;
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
    // small photos twice their size, so that the points on the eyes and lips can be told apart
    scale_ = std::min({2.0, double(kMaxWidth) / width_, double(kMaxHeight) / height_});
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, kWindowClass, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
        wc.lpszClassName = kWindowClass;
        RegisterClass(wc);
    }
    hwnd_ = CreateWindowEx(0, kWindowClass, "Dovazoz: click the left eye, the right eye, the mouth; drag the points; Enter",
                           WS_POPUP | WS_VISIBLE, x, y, int(width_ * scale_), int(height_ * scale_) + kHintHeight, nullptr,
                           nullptr, nullptr, this);
    if (!hwnd_) {
        if (error) *error = "cannot make the window";
        return false;
    }
    SetFocus(hwnd_);  // for Enter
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
            // A press on the instructions under the photo places nothing.
            if (GET_Y_LPARAM(l) < int(self->height_ * self->scale_))
                self->Press(GET_X_LPARAM(l) / self->scale_, GET_Y_LPARAM(l) / self->scale_);
            return 0;
        case WM_MOUSEMOVE:
            if (self->dragged_) self->Drag(GET_X_LPARAM(l) / self->scale_, GET_Y_LPARAM(l) / self->scale_);
            return 0;
        case WM_LBUTTONUP:
            if (self->dragged_) {
                self->Drag(GET_X_LPARAM(l) / self->scale_, GET_Y_LPARAM(l) / self->scale_);
                self->dragged_ = self->partner_ = nullptr;
                ReleaseCapture();
            }
            return 0;
        case WM_KEYDOWN:
            if (w == VK_RETURN && self->features_) self->Save();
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
    const auto square = [&](facerig::Point p, COLORREF colour, int radius) {
        HBRUSH brush = CreateSolidBrush(colour);
        const int px = int(p.x * scale_), py = int(p.y * scale_);
        const RECT r{px - radius, py - radius, px + radius + 1, py + radius + 1};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    for (size_t i = 0; i + 1 < points_.size(); i += 2) square({points_[i], points_[i + 1]}, RGB(255, 40, 40), features_ ? kPointRadius : kMarkRadius);
    if (features_) {
        // each lid and lip line from corner to corner, then its points
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(60, 230, 90));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const auto line = [&](const std::array<facerig::Point, 2>& corners, const auto& between) {
            MoveToEx(dc, int(corners[0].x * scale_), int(corners[0].y * scale_), nullptr);
            for (const facerig::Point& p : between) LineTo(dc, int(p.x * scale_), int(p.y * scale_));
            LineTo(dc, int(corners[1].x * scale_), int(corners[1].y * scale_));
        };
        for (const facerig::EyeOpening& e : features_->eyes) line(e.corners, e.upper), line(e.corners, e.lower);
        line(features_->mouth.corners, features_->mouth.upper), line(features_->mouth.corners, features_->mouth.lower);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        for (facerig::Point* p : FeaturePoints()) square(*p, p == dragged_ ? RGB(255, 230, 40) : RGB(255, 255, 255), kPointRadius + 1);
    }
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
    if (done_ || points_.size() >= 6) return;
    points_.push_back(x);
    points_.push_back(y);
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);  // the next step shows while the openings are looked for
    }
    if (points_.size() < 6) return;
    // the openings around the three points, to be looked at and dragged before saving
    facerig::FaceFeatures found;
    if (!tjm::FindFeatures(Options(options_.photo, points_), found, &error_)) {
        done_ = true;
        return;
    }
    features_ = found;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

std::vector<facerig::Point*> FitWindow::FeaturePoints() {
    std::vector<facerig::Point*> out;
    if (!features_) return out;
    for (facerig::EyeOpening& e : features_->eyes) {
        for (facerig::Point& p : e.corners) out.push_back(&p);
        for (facerig::Point& p : e.upper) out.push_back(&p);
        for (facerig::Point& p : e.lower) out.push_back(&p);
    }
    for (facerig::Point& p : features_->mouth.corners) out.push_back(&p);
    for (facerig::Point& p : features_->mouth.upper) out.push_back(&p);
    for (facerig::Point& p : features_->mouth.lower) out.push_back(&p);
    return out;
}

void FitWindow::Press(double x, double y) {
    if (done_) return;
    if (!features_) return Landmark(x, y);
    // the nearest point within reach; where the lips meet their two points go together
    double best = kPickRadius / scale_;
    dragged_ = partner_ = nullptr;
    for (facerig::Point* p : FeaturePoints()) {
        const double d = std::hypot(p->x - x, p->y - y);
        if (d < best) best = d, dragged_ = p;
    }
    if (!dragged_) return;
    facerig::LipLines& m = features_->mouth;
    for (size_t k = 0; k < m.upper.size(); ++k)
        if ((dragged_ == &m.upper[k] || dragged_ == &m.lower[k]) && m.upper[k].x == m.lower[k].x && m.upper[k].y == m.lower[k].y)
            partner_ = dragged_ == &m.upper[k] ? &m.lower[k] : &m.upper[k];
    if (hwnd_) SetCapture(hwnd_), InvalidateRect(hwnd_, nullptr, FALSE);
}

void FitWindow::Drag(double x, double y) {
    if (!dragged_) return;
    *dragged_ = {std::clamp(x, 0.0, double(width_)), std::clamp(y, 0.0, double(height_))};
    if (partner_) *partner_ = *dragged_;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void FitWindow::Save() {
    if (done_ || !features_) return;
    done_ = true;
    tjm::MakeOptions o = Options(options_.photo, points_);
    o.features = features_;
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

/*
 * Shows a photo in a window and builds a model from points placed on it. Each left press goes
 * through Press. Before features exist, a press becomes a landmark in points_, stored as x,y pairs
 * for the left eye, the other eye and the mouth. The third landmark zooms the view and calls
 * FindFeatures, which fills features_. After that, presses pick the nearest feature point and Drag
 * moves it. Save makes the model from points_ and features_ and writes it to options_.model.
 * Window and photo coordinates are related by window = (photo - origin_) * scale_. Once done_ is
 * set, input stops and the caller's message loop destroys the window.
 */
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
#include "platform/win/Dialog.h"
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

// The largest view the photo is scaled down to.
constexpr int kMaxWidth = 800, kMaxHeight = 560;
// Landmarks are drawn as 7x7 squares until features exist, and as 3x3 squares after that.
constexpr int kMarkRadius = 3, kPointRadius = 1;
constexpr int kPickRadius = 6;  // window pixels around a point that take it
// The band under the photo that says what to do next.
constexpr int kHintHeight = 26;
// Eyes closer than this on the screen crowd the points found around them: the view then
// zooms so that they are kEyeSpan apart, as far as the face (three eye distances wide and
// high around the landmarks) still fits.
constexpr double kCrowdedEyes = 100, kEyeSpan = 200;

// Indexed by the number of landmarks placed; from three on, the text gives the dragging step.
const char* StepText(size_t clicks) {
    switch (clicks) {
        case 0: return "Click the eye on the left of the picture (1 of 3); Esc leaves";
        case 1: return "Click the other eye (2 of 3); Esc leaves";
        case 2: return "Click the centre of the mouth (3 of 3); Esc leaves";
        default: return "Drag the points onto the eyes' and lips' edges; Enter saves, Esc leaves";
    }
}

// Expects at least six values in `points`: the first four are the two eyes' x,y and the last two
// are the mouth.
tjm::MakeOptions Options(const std::string& photo, const std::vector<double>& points) {
    tjm::MakeOptions o;
    o.photo = photo;
    std::copy(points.begin(), points.begin() + 4, o.eyes);
    o.mouth[0] = points[4];
    o.mouth[1] = points[5];
    return o;
}

}  // namespace

// The window may already be destroyed, so it is checked first; the photo bitmap belongs to this
// object.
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
    // The max(1, …) keeps a tiny photo from getting a view of zero size.
    viewWidth_ = std::max(1, int(width_ * scale_)), viewHeight_ = std::max(1, int(height_ * scale_));
    WNDCLASS wc{};
    // The class is registered only the first time, so a second window reuses it.
    if (!GetClassInfo(nullptr, kWindowClass, &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
        wc.lpszClassName = kWindowClass;
        RegisterClass(wc);
    }
    // A window like every other, with a title bar to move it by and a close button.
    const int cx = viewWidth_, cy = viewHeight_ + kHintHeight;
    // `this` is passed as the create parameter; Proc stores it at WM_CREATE.
    hwnd_ = CreateWindowEx(0, kWindowClass,
                           "Dovazoz: click the left eye, the right eye, the mouth; drag the points; Enter saves, Esc leaves",
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, cx, cy, nullptr, nullptr,
                           nullptr, this);
    if (!hwnd_) {
        if (error) *error = "cannot make the window";
        return false;
    }
    // The photo's part is the client area, at (x, y): the frame (where the window draws its
    // own) goes round it.
    RECT outer, inner;
    GetWindowRect(hwnd_, &outer);
    GetClientRect(hwnd_, &inner);
    POINT corner{0, 0};
    ClientToScreen(hwnd_, &corner);
    // The window is moved so the client corner lands on (x, y), and grown by the frame. If the
    // frame takes 16 pixels of width, the client was cx-16 wide, and a window cx+16 wide gives it
    // exactly cx.
    SetWindowPos(hwnd_, nullptr, x - (corner.x - outer.left), y - (corner.y - outer.top), cx + (cx - inner.right),
                 cy + (cy - inner.bottom), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd_, SW_SHOW);
    SetFocus(hwnd_);  // for Enter and Esc
    return true;
}

// Messages before WM_CREATE find no stored pointer and go to DefWindowProc.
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
            if (GET_Y_LPARAM(l) < self->viewHeight_) {
                const facerig::Point p = self->ToPhoto(l);
                self->Press(p.x, p.y);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (self->dragged_) {
                const facerig::Point p = self->ToPhoto(l);
                self->Drag(p.x, p.y);
            }
            return 0;
        case WM_LBUTTONUP:
            if (self->dragged_) {
                const facerig::Point p = self->ToPhoto(l);
                self->Drag(p.x, p.y);
                // The release applies the last position, then ends the drag.
                self->dragged_ = self->partner_ = nullptr;
                ReleaseCapture();
            }
            return 0;
        case WM_KEYDOWN:
            // Enter only works once features exist. Esc is ignored while a point is held.
            if (w == VK_RETURN && self->features_) self->Save();
            if (w == VK_ESCAPE && !self->dragged_) self->Leave();
            return 0;
        case WM_CLOSE:
            self->Leave();
            return 0;
        case WM_DESTROY:
            self->hwnd_ = nullptr;
            // The quit code is 0 only after a successful save.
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
    // The part of the photo in view, in whole photo pixels (the origin is one too); a part
    // pixel at the right and bottom edges runs under the hint band, drawn after it.
    const int ox = int(origin_.x), oy = int(origin_.y);
    // This is the number of photo pixels needed to cover the view, capped at the photo's edge. At
    // scale 1.867, a 746-pixel view needs ceil(399.6) = 400 pixels. The 1e-9 keeps an exact
    // multiple from rounding up one more.
    const int sw = std::min(width_ - ox, int(std::ceil(viewWidth_ / scale_ - 1e-9)));
    const int sh = std::min(height_ - oy, int(std::ceil(viewHeight_ / scale_ - 1e-9)));
    // Whole source pixels can stretch past the view; the hint band painted later covers the bottom
    // overflow.
    StretchBlt(dc, 0, 0, int(std::lround(sw * scale_)), int(std::lround(sh * scale_)), source, ox, oy, sw, sh, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    // These are the inverse of ToPhoto.
    const auto wx = [&](double x) { return int(std::lround((x - origin_.x) * scale_)); };
    const auto wy = [&](double y) { return int(std::lround((y - origin_.y) * scale_)); };
    const auto square = [&](facerig::Point p, COLORREF colour, int radius) {
        HBRUSH brush = CreateSolidBrush(colour);
        const int px = wx(p.x), py = wy(p.y);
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
            MoveToEx(dc, wx(corners[0].x), wy(corners[0].y), nullptr);
            for (const facerig::Point& p : between) LineTo(dc, wx(p.x), wy(p.y));
            LineTo(dc, wx(corners[1].x), wy(corners[1].y));
        };
        // Each line goes from the first corner, through the inner points, to the second corner.
        for (const facerig::EyeOpening& e : features_->eyes) line(e.corners, e.upper), line(e.corners, e.lower);
        line(features_->mouth.corners, features_->mouth.upper), line(features_->mouth.corners, features_->mouth.lower);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        // Feature points are drawn over the lines; the one being dragged is shown in yellow.
        for (facerig::Point* p : FeaturePoints()) square(*p, p == dragged_ ? RGB(255, 230, 40) : RGB(255, 255, 255), kPointRadius + 1);
    }
    RECT band{0, viewHeight_, viewWidth_, viewHeight_ + kHintHeight};
    HBRUSH back = CreateSolidBrush(RGB(0x22, 0x40, 0x49));
    FillRect(dc, &band, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xEF, 0xE4, 0xBD));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    band.left += 8;
    // Two values per click, so half the size is the click count.
    DrawText(dc, StepText(points_.size() / 2), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
}

void FitWindow::Landmark(double x, double y) {
    // Clicks after the third landmark, or after done_, are ignored.
    if (done_ || points_.size() >= 6) return;
    points_.push_back(x);
    points_.push_back(y);
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        // Painting now lets the new hint show before FindFeatures takes its time.
        UpdateWindow(hwnd_);  // the next step shows while the openings are looked for
    }
    if (points_.size() < 6) return;
    // The zoom uses only the landmarks, so it happens before the search.
    ZoomToFace();
    // the openings around the three points, to be looked at and dragged before saving
    facerig::FaceFeatures found;
    // On failure, done_ with error_ ends the session without success; the main loop then closes
    // the window.
    if (!tjm::FindFeatures(Options(options_.photo, points_), found, &error_)) {
        done_ = true;
        return;
    }
    features_ = found;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

facerig::Point FitWindow::ToPhoto(LPARAM windowPoint) const {
    // With origin (100, 50) and scale 2, window point (40, 20) maps to photo point (120, 60).
    return {origin_.x + GET_X_LPARAM(windowPoint) / scale_, origin_.y + GET_Y_LPARAM(windowPoint) / scale_};
}

void FitWindow::ZoomToFace() {
    const double eyes = std::hypot(points_[2] - points_[0], points_[3] - points_[1]);
    // Nothing changes when both eyes are on one spot or already at least 100 screen pixels apart.
    if (eyes <= 0 || eyes * scale_ >= kCrowdedEyes) return;
    // Eyes 40 photo pixels apart at scale 1.5 are 60 on screen. The zoom is min(200/40 = 5,
    // 746/120 = 6.2, 560/120 = 4.67) = 4.67.
    const double zoom = std::min({kEyeSpan / eyes, viewWidth_ / (3 * eyes), viewHeight_ / (3 * eyes)});
    // The view never zooms out.
    if (zoom <= scale_) return;
    const auto [left, right] = std::minmax({points_[0], points_[2], points_[4]});
    const auto [top, bottom] = std::minmax({points_[1], points_[3], points_[5]});
    // Centred on the landmarks, inside the photo, from a whole photo pixel.
    const double seenW = viewWidth_ / zoom, seenH = viewHeight_ / zoom;
    // The max(0, …) keeps the clamp range valid when the seen area is larger than the photo. The
    // floor keeps the origin whole, as Paint's integer blit source needs.
    origin_ = {std::floor(std::clamp((left + right - seenW) / 2, 0.0, std::max(0.0, width_ - seenW))),
               std::floor(std::clamp((top + bottom - seenH) / 2, 0.0, std::max(0.0, height_ - seenH)))};
    scale_ = zoom;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void FitWindow::Leave() {
    // After a save or a failed search there is nothing left to leave.
    if (done_) return;
    // The question is only asked once landmarks exist; any answer but Yes keeps the window.
    if (!points_.empty() && hwnd_ &&
        MessageBox(hwnd_, "Leave without making the model? The points placed are lost.", "Dovazoz",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    cancelled_ = true;
    // WM_DESTROY then posts the quit that ends the main loop.
    if (hwnd_) DestroyWindow(hwnd_);
}

// The pointers point into features_, so they, dragged_ and partner_ stay valid only while
// features_ is not replaced. The order is each eye's corners, upper and lower points, then the
// mouth's.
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
    // Until features are found, every press places a landmark.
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
    // The lower line is indexed by the upper line's positions, so the two are taken to have equal
    // length. A partner is set only when both points sit at exactly the same spot.
    for (size_t k = 0; k < m.upper.size(); ++k)
        if ((dragged_ == &m.upper[k] || dragged_ == &m.lower[k]) && m.upper[k].x == m.lower[k].x && m.upper[k].y == m.lower[k].y)
            partner_ = dragged_ == &m.upper[k] ? &m.lower[k] : &m.upper[k];
    // Capturing the mouse lets a release outside the window still end the drag.
    if (hwnd_) SetCapture(hwnd_), InvalidateRect(hwnd_, nullptr, FALSE);
}

void FitWindow::Drag(double x, double y) {
    if (!dragged_) return;
    *dragged_ = {std::clamp(x, 0.0, double(width_)), std::clamp(y, 0.0, double(height_))};
    // Lips that met when picked stay joined.
    if (partner_) *partner_ = *dragged_;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void FitWindow::Save() {
    if (done_ || !features_) return;
    // done_ is set before making the model, so a second Enter does nothing and the main loop
    // closes the window whether or not this succeeds.
    done_ = true;
    tjm::MakeOptions o = Options(options_.photo, points_);
    o.features = features_;
    tjm::TjmModel model;
    // The && skips writing when making fails; error_ keeps the first reason.
    succeeded_ = tjm::MakeModel(o, model, &error_) && tjm::WriteTjmFile(options_.model, model, &error_);
    if (!succeeded_) return;
    // The reply is only tried after the file is written.
    replied_ = ReplyModelSaved(options_.model);
}

bool ReplyModelSaved(const std::string& model) {
    using namespace mainapp::editors;
    // The main program is only notified once the reply file is written.
    return WriteSavedReply(kModelSaved, model) && NotifyMainProgram(kModelSaved);
}

}  // namespace qvfit

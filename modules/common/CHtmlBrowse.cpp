/*
 * Shows a generated page in a child window that draws the page itself. Navigate reads the file
 * into look_ through ReadPageLook and loads its pictures. Layout then measures the paragraph, link
 * and head boxes, and PlaceHead makes or reuses the photo-player window in the head box and loads
 * the model and script into it. Paint draws only from look_ and those boxes, Click hit-tests the
 * link and the play, pause and stop pictures, and Procedure finds the object through
 * GWLP_USERDATA. pageError_ and headError_ decide which note is painted, and loadedModel_ and
 * loadedScript_ keep an unchanged head from being loaded again.
 */
#include "modules/common/CHtmlBrowse.h"

#include <algorithm>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "panel/draw/PictureFiles.h"
#include "platform/io/FileIO.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace modules {

namespace win = platform::win;

namespace {

constexpr const char* kClassName = "QvModuleHtmlView";
constexpr int kMargin = 8;
// The head's box when the page gives it no size.
constexpr int kDefaultHeadWidth = 160, kDefaultHeadHeight = 200;
constexpr win::COLORREF kLinkColour = win::RGB(0x20, 0x40, 0xC0);

// Accepts either slash: "a/b/page.htm" gives "a/b"; a bare file name gives an empty folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Splits on '/' only: "pics/card.bmp" loads "card.bmp" from "pics", while a path with no '/' is
// loaded whole from ".". An empty path gives null.
win::HBITMAP LoadPicture(const std::string& path) {
    if (path.empty()) return nullptr;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return panel::LoadImageFile(".", path);
    return panel::LoadImageFile(path.substr(0, slash), path.substr(slash + 1));
}

// Half-open: a point on the right or bottom edge is outside.
bool Inside(const win::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void FillBox(win::HDC dc, const win::RECT& r, win::COLORREF colour) {
    win::HBRUSH brush = win::CreateSolidBrush(colour);
    win::FillRect(dc, &r, brush);
    win::DeleteObject(brush);
}

// Stretches the whole bitmap over `to`; a null or unreadable bitmap draws nothing. The old object
// goes back into the memory DC before the DC is deleted.
void DrawBitmap(win::HDC dc, win::HBITMAP bitmap, const win::RECT& to) {
    win::BITMAP bm{};
    if (!bitmap || !win::GetObject(bitmap, sizeof bm, &bm)) return;
    win::HDC memory = win::CreateCompatibleDC(dc);
    win::HGDIOBJ old = win::SelectObject(memory, bitmap);
    win::StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, bm.bmWidth,
                    bm.bmHeight, win::SRCCOPY);
    win::SelectObject(memory, old);
    win::DeleteDC(memory);
}

}  // namespace

CHtmlBrowse::CHtmlBrowse() = default;

CHtmlBrowse::~CHtmlBrowse() {
    // The player goes first, while its parent window still exists.
    if (head_) {
        head_->Destroy();
        head_.reset();
    }
    if (window_) {
        // Clearing the pointer first means messages sent during DestroyWindow find no object in
        // Procedure.
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        win::DestroyWindow(window_);
    }
    FreePictures();
    if (font_) win::DeleteObject(font_);
}

bool CHtmlBrowse::Create(CQVZOProcBase* owner, win::HWND parent, const win::RECT& rect, win::DWORD style, int id) {
    // A view makes its window once; a second Create fails.
    if (window_) return false;
    win::WNDCLASS existing{};
    // The class is registered once per process; later views reuse it.
    if (!win::GetClassInfo(nullptr, kClassName, &existing)) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &CHtmlBrowse::Procedure;
        wc.lpszClassName = kClassName;
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        if (!win::RegisterClass(wc)) return false;
    }
    owner_ = owner;
    window_ = win::CreateWindowEx(0, kClassName, "", style | win::WS_CLIPCHILDREN, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent, win::HMENU(uintptr_t(id)),
                                  nullptr, nullptr);
    if (!window_) return false;
    // Set only after creation, so messages sent inside CreateWindowEx see a null object, which
    // Procedure allows for.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    // Above the panel's windows of the place it covers: they would take its clicks (the play
    // pictures, the link to the browser).
    win::SetWindowPos(window_, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    // A negative height asks GDI for a 13-pixel character height at normal weight.
    font_ = win::CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    Layout();
    return true;
}

// Only stored; PlaceHead reads them on the next Navigate.
void CHtmlBrowse::SetHead(const std::string& model, const std::string& script) {
    model_ = model;
    script_ = script;
}

void CHtmlBrowse::FreePictures() {
    if (boxPicture_) win::DeleteObject(boxPicture_);
    boxPicture_ = nullptr;
    for (win::HBITMAP b : pictures_)
        if (b) win::DeleteObject(b);
    pictures_.clear();
}

bool CHtmlBrowse::Navigate(const std::string& page, std::string* error) {
    // page_ is kept even when the read fails, so Refresh can retry and the browser link is still
    // drawn.
    page_ = page;
    pageError_.clear();
    FreePictures();
    look_ = PageLook{};
    std::vector<uint8_t> bytes;
    std::string why;
    // Reads at most kMaxPageBytes; a failure leaves a one-line reason in why.
    const bool read = platform::io::ReadFileBytes(page, bytes, &why, kMaxPageBytes);
    if (read) {
        // The page's folder is passed along with its text; each entry of pictures_ matches
        // look_.pictures by index and is null where loading failed.
        look_ = ReadPageLook(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             FolderOf(page));
        boxPicture_ = LoadPicture(look_.boxPicture);
        for (const PagePicture& p : look_.pictures) pictures_.push_back(LoadPicture(p.path));
    } else {
        pageError_ = "The page cannot be shown: " + why;
        if (error) *error = why;
    }
    // Layout must run before PlaceHead, which places the player in the headRect_ that Layout
    // computes.
    Layout();
    PlaceHead();
    if (window_) win::InvalidateRect(window_, nullptr, win::TRUE);
    return read;
}

void CHtmlBrowse::Refresh() {
    // Does nothing until a page has been shown.
    if (!page_.empty()) Navigate(page_);
}

void CHtmlBrowse::Layout() {
    paragraphRects_.clear();
    headRect_ = {};
    linkRect_ = {};
    if (!window_) return;
    win::RECT client{};
    win::GetClientRect(window_, &client);
    win::HDC dc = win::GetDC(window_);
    win::HGDIOBJ oldFont = font_ ? win::SelectObject(dc, font_) : nullptr;
    win::SIZE link{};
    win::GetTextExtentPoint32(dc, kBrowserLink, int(std::char_traits<char>::length(kBrowserLink)), &link);
    // The link sits 4 px from the right edge and 2 px from the bottom edge.
    linkRect_ = {client.right - link.cx - 4, client.bottom - link.cy - 2, client.right - 4, client.bottom - 2};
    // Text starts below the card box when it has a height, else at the margin.
    int y = look_.box.cy > 0 ? look_.box.cy + kMargin : kMargin;
    for (const std::string& text : look_.paragraphs) {
        win::RECT r{kMargin, y, std::max(kMargin + 1, int(client.right) - kMargin), y};
        // DT_CALCRECT only measures: it sets r.bottom for the wrapped text, and the next paragraph
        // starts a margin below it. Each box is at least one pixel wide.
        win::DrawText(dc, text.c_str(), int(text.size()), &r, win::DT_WORDBREAK | win::DT_NOPREFIX | win::DT_CALCRECT);
        paragraphRects_.push_back(r);
        y = r.bottom + kMargin;
    }
    if (oldFont) win::SelectObject(dc, oldFont);
    win::ReleaseDC(window_, dc);
    if (!look_.hasHead) return;
    win::RECT h = look_.head;
    int width = h.right - h.left, height = h.bottom - h.top;
    if (width <= 0) width = kDefaultHeadWidth;
    if (height <= 0) height = kDefaultHeadHeight;
    // A head that follows the text is offset by the margin and by y, the end of the last
    // paragraph.
    if (look_.headFollowsText) {
        h.left += kMargin;
        h.top += y;
    }
    // A head that does not fit the view is made smaller, down to a third of its size; one
    // that still does not fit is moved up into the view, then cut to it.
    const int bottom = std::max(0, int(linkRect_.top) - 2);
    const double roomX = double(std::max(0, int(client.right) - int(h.left) - kMargin)) / width;
    const double roomY = double(std::max(0, bottom - int(h.top))) / height;
    // Example: a 160x200 head at (0,0) with the client right edge at 400 and bottom at 298 gives
    // roomX 2.45 and roomY 1.49, so the scale stays 1. With bottom at 50, roomY is 0.25, so the
    // scale is clamped to 1/3 and the head becomes 53x66.
    const double scale = std::min(1.0, std::max(1.0 / 3, std::min(roomX, roomY)));
    width = std::max(1, int(width * scale));
    height = std::max(1, int(height * scale));
    h.right = h.left + width;
    h.bottom = h.top + height;
    if (h.bottom > bottom) {
        // The head moves up by its overflow but never above y 0. In the 53x66 example top is 0, so
        // it cannot move and is then cut to 53x50.
        const int up = std::min(int(h.bottom) - bottom, std::max(0, int(h.top)));
        h.top -= up;
        h.bottom -= up;
    }
    h.right = std::min(h.right, client.right);
    h.bottom = std::min(h.bottom, win::LONG(bottom));
    // A head with nothing left inside the view keeps headRect_ empty.
    if (h.right > h.left && h.bottom > h.top) headRect_ = h;
}

void CHtmlBrowse::PlaceHead() {
    // The head needs a page that was read, a head box in it, a chosen model and a box with room.
    const bool wanted = !page_.empty() && pageError_.empty() && look_.hasHead && !model_.empty() &&
                        headRect_.right > headRect_.left;
    if (!wanted) {
        if (head_) {
            head_->Destroy();
            head_.reset();
        }
        loadedModel_.clear();
        loadedScript_.clear();
        playing_ = false;
        // Only "a head but no model" is reported; a page error leaves headError_ empty because
        // Paint shows pageError_.
        headError_ = look_.hasHead && model_.empty() ? "No model is chosen." : "";
        return;
    }
    headError_.clear();
    if (!head_) {
        head_ = std::make_unique<CPhotoPlayerWnd>();
        std::string why;
        // Either the host window or the control failing drops the player, and the box shows the
        // reason.
        if (!head_->Create(window_, headRect_, win::WS_CHILD | win::WS_VISIBLE) || !head_->CreateControl(&why)) {
            head_->Destroy();
            head_.reset();
            loadedModel_.clear();
            loadedScript_.clear();
            headError_ = "The talking head cannot be shown: " + (why.empty() ? "no player window" : why);
            playing_ = false;
            return;
        }
        photoplayer::QVPhotoPlayer& p = head_->player();
        // Border style and numbered settings are set once, when the player is made; reuse does not
        // repeat them.
        p.SetBorderStyle(0);
        p.SetSetting2(0);
        p.SetSetting1(0);
        p.SetSetting46(99);
        p.SetSetting55(1);
        p.SetSetting40(0);
    } else {
        // A reused player only follows the new box.
        win::MoveWindow(head_->window(), headRect_.left, headRect_.top, headRect_.right - headRect_.left,
                        headRect_.bottom - headRect_.top, win::TRUE);
    }
    photoplayer::QVPhotoPlayer& p = head_->player();
    // Nothing is reloaded when the player already holds this model and script; it restarts only if
    // the script is loaded.
    if (model_ == loadedModel_ && script_ == loadedScript_ && p.ModelLoaded()) {
        // The same head again (the page was made anew): it speaks on, or again.
        win::ShowWindow(head_->window(), win::SW_SHOW);
        if (p.ScriptLoaded()) {
            p.Play(0);
            playing_ = true;
        }
        return;
    }
    // Cleared before loading, so a failed load never matches on the next call and is tried again.
    loadedModel_.clear();
    loadedScript_.clear();
    p.LoadModel(model_);
    if (!p.ModelLoaded()) {
        headError_ = "The model cannot be shown: " + model_;
        win::ShowWindow(head_->window(), win::SW_HIDE);
        playing_ = false;
        return;
    }
    win::ShowWindow(head_->window(), win::SW_SHOW);
    playing_ = false;
    loadedModel_ = model_;
    loadedScript_ = script_;
    // With no script the model is shown silent and playing_ stays false.
    if (!script_.empty()) {
        p.LoadScript(script_);
        if (p.ScriptLoaded()) {
            p.Play(0);
            playing_ = true;
        }
    }
}

int CHtmlBrowse::AccessPlayerObject(int action) {
    // 0 without a player or while the head shows an error; actions other than kHalt and kResume
    // also give 0.
    if (!head_ || !head_->window() || !headError_.empty()) return 0;
    photoplayer::QVPhotoPlayer& p = head_->player();
    if (action == kHalt) {
        p.Pause();
        playing_ = false;
        return 1;
    }
    if (action == kResume) {
        p.Play(0);
        playing_ = true;
        return 1;
    }
    return 0;
}

bool CHtmlBrowse::OpenInBrowser(std::string* error) {
    if (page_.empty()) {
        if (error) *error = "no page is shown";
        return false;
    }
    return win::OpenInBrowser(page_, error);
}

void CHtmlBrowse::Click(int x, int y) {
    // The link is tested first; picture clicks act only on a working head.
    if (Inside(linkRect_, x, y)) {
        OpenInBrowser(nullptr);
        return;
    }
    if (!head_ || !headError_.empty()) return;
    // Overlapping pictures each act, in page order; ids other than play, pause and stop are
    // ignored.
    for (const PagePicture& picture : look_.pictures) {
        if (!Inside(picture.box, x, y)) continue;
        photoplayer::QVPhotoPlayer& p = head_->player();
        if (picture.id == "play") {
            p.Play(0);
            playing_ = true;
        } else if (picture.id == "pause") {
            p.Pause();
            playing_ = false;
        } else if (picture.id == "stop") {
            p.Stop();
            playing_ = false;
        }
    }
}

void CHtmlBrowse::Paint(win::HDC dc) {
    win::RECT client{};
    win::GetClientRect(window_, &client);
    FillBox(dc, client, look_.background);
    if (look_.box.cx > 0 && look_.box.cy > 0) {
        const win::RECT box{0, 0, look_.box.cx, look_.box.cy};
        // The card box shows its picture, or a grey box when the picture is missing or failed to
        // load.
        if (boxPicture_)
            DrawBitmap(dc, boxPicture_, box);
        else
            FillBox(dc, box, win::RGB(0xE0, 0xE0, 0xE0));
    }
    win::HGDIOBJ oldFont = font_ ? win::SelectObject(dc, font_) : nullptr;
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, win::RGB(0x20, 0x20, 0x20));
    for (size_t i = 0; i < look_.paragraphs.size() && i < paragraphRects_.size(); ++i) {
        win::RECT r = paragraphRects_[i];
        win::DrawText(dc, look_.paragraphs[i].c_str(), int(look_.paragraphs[i].size()), &r,
                     win::DT_WORDBREAK | win::DT_NOPREFIX);
    }
    for (size_t i = 0; i < look_.pictures.size() && i < pictures_.size(); ++i) {
        // A picture that failed to load leaves a grey placeholder in its box.
        if (pictures_[i])
            DrawBitmap(dc, pictures_[i], look_.pictures[i].box);
        else
            FillBox(dc, look_.pictures[i].box, win::RGB(0x80, 0x80, 0x80));
    }
    std::string note = pageError_;
    if (note.empty() && !headError_.empty()) note = headError_;
    // Inside a head box that has no player, or whose head failed, headError_ replaces the player;
    // otherwise a page error is written across the view.
    if (headRect_.right > headRect_.left && (!head_ || !headError_.empty())) {
        FillBox(dc, headRect_, win::RGB(0x40, 0x3C, 0x20));
        win::SetTextColor(dc, win::RGB(0xEF, 0xE4, 0xBD));
        win::RECT r{headRect_.left + 4, headRect_.top + 4, headRect_.right - 4, headRect_.bottom - 4};
        win::DrawText(dc, headError_.c_str(), int(headError_.size()), &r, win::DT_WORDBREAK | win::DT_NOPREFIX);
    } else if (!pageError_.empty()) {
        win::RECT r{kMargin, kMargin, client.right - kMargin, client.bottom - kMargin};
        win::DrawText(dc, pageError_.c_str(), int(pageError_.size()), &r, win::DT_WORDBREAK | win::DT_NOPREFIX);
    }
    // The link, underlined one pixel above its box's bottom, is drawn only once a page has been
    // named.
    if (!page_.empty()) {
        win::SetTextColor(dc, kLinkColour);
        win::RECT r = linkRect_;
        win::DrawText(dc, kBrowserLink, -1, &r, win::DT_SINGLELINE);
        win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, kLinkColour);
        win::HGDIOBJ oldPen = win::SelectObject(dc, pen);
        win::MoveToEx(dc, linkRect_.left, linkRect_.bottom - 1, nullptr);
        win::LineTo(dc, linkRect_.right, linkRect_.bottom - 1);
        win::SelectObject(dc, oldPen);
        win::DeleteObject(pen);
    }
    if (oldFont) win::SelectObject(dc, oldFont);
}

win::HWND CHtmlBrowse::MainWindow() const { return owner_ ? owner_->GetMainHWND() : nullptr; }

bool CHtmlBrowse::PreTranslateMessage(win::MSG* m) {
    // Only key presses and releases are handled.
    if (!m || (m->message != win::WM_KEYDOWN && m->message != win::WM_KEYUP)) return false;
    win::HWND main = MainWindow();
    // Esc is consumed on both press and release, but the cancel is sent only on the press, so the
    // release goes nowhere else.
    if (m->wParam == win::VK_ESCAPE) {
        if (main && m->message == win::WM_KEYDOWN) win::SendMessage(main, win::WM_COMMAND, win::IDCANCEL, 0);
        return true;
    }
    if (m->wParam == win::VK_F1) {
        // The main window gets the focus and then a synthetic F1 release, so it acts as if F1 had
        // been released there.
        if (main && m->message == win::WM_KEYDOWN) {
            win::SetFocus(main);
            win::SendMessage(main, win::WM_KEYUP, win::VK_F1, 0);
        }
        return true;
    }
    return false;
}

win::LRESULT CHtmlBrowse::Procedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // Null before Create sets the pointer and after the destructor clears it; each case checks for
    // this.
    auto* self = reinterpret_cast<CHtmlBrowse*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    switch (msg) {
    case win::WM_SIZE:
        if (self) {
            // Layout again, then move the existing player; no PlaceHead, so a resize never reloads
            // the model.
            self->Layout();
            const win::RECT& r = self->headRect_;
            if (self->head_ && r.right > r.left)
                win::MoveWindow(self->head_->window(), r.left, r.top, r.right - r.left, r.bottom - r.top, win::TRUE);
        }
        return 0;
    case win::WM_LBUTTONUP:
        // Each word is cast to short so coordinates left of or above the window keep their sign.
        if (self) self->Click(short(l & 0xFFFF), short((l >> 16) & 0xFFFF));
        return 0;
    // Paint fills the whole client itself, so no separate erase is done.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        if (self) self->Paint(dc);
        win::EndPaint(h, &ps);
        return 0;
    }
    default:
        return win::DefWindowProc(h, msg, w, l);
    }
}

}  // namespace modules

/*
 * An open-file dialog with a preview panel. DoModal loads the resource library from editor/fitres,
 * attaches the panel template when the library has it and runs GetOpenFileName with HookProc. The
 * hook ties the panel to this object on WM_INITDIALOG, and on CDN_INITDONE puts a preview window
 * over the template's box and starts the decoder. Each CDN_SELCHANGE hands the selected path to
 * the decoder. The decoder's callback stores its result under mutex_ and posts kDecodedMessage,
 * and the hook then shows that result on the dialog's thread. EndPreview stops the decoder and
 * removes queued notices; it runs when the panel is destroyed and again after the dialog.
 */
#include "modules/common/CImageFileDialog.h"

#include <cstdio>

#include "modules/common/DialogFilter.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

namespace {

constexpr const char* kPreviewClass = "QvImagePreview";
// Posted to the panel when the decoder has a result.
constexpr win::UINT kDecodedMessage = win::WM_APP + 0x31;

// Null before OnPanelInit sets the pointer and after WM_DESTROY clears it.
CImageFileDialog* Of(win::HWND panel) {
    return reinterpret_cast<CImageFileDialog*>(win::GetWindowLongPtr(panel, win::GWLP_USERDATA));
}

}  // namespace

CImageFileDialog::CImageFileDialog(const std::string& filter, win::HWND owner, const std::string& folder)
    : filter_(DialogFilter(filter)), owner_(owner), folder_(folder) {}

CImageFileDialog::~CImageFileDialog() { EndPreview(); }

std::string CImageFileDialog::ResourceFolder() {
    // Empty when the folder is not found, and DoModal then runs without resources.
    return platform::io::FindInFolder(platform::io::InstallFolder(), "editor/fitres");
}

win::INT_PTR CImageFileDialog::DoModal() {
    const std::string folder = ResourceFolder();
    library_ = folder.empty() ? nullptr : win::LoadResourceLibrary(folder);
    // A zeroed buffer means no initial file name; it also receives the chosen path.
    std::vector<char> file(4096, 0);
    win::OPENFILENAME ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = filter_.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = win::DWORD(file.size());
    ofn.lpstrInitialDir = folder_.empty() ? nullptr : folder_.c_str();
    ofn.Flags = kFlags;
    ofn.lpfnHook = &CImageFileDialog::HookProc;
    ofn.lCustData = reinterpret_cast<win::LPARAM>(this);
    // Without the panel's template the dialog runs with an empty panel: no preview.
    if (library_ && win::FindDialogTemplate(library_, win::MAKEINTRESOURCE(kPanelTemplate))) {
        ofn.Flags |= win::OFN_ENABLETEMPLATE;
        ofn.hInstance = library_;
        ofn.lpTemplateName = win::MAKEINTRESOURCE(kPanelTemplate);
    }
    const bool ok = win::GetOpenFileName(&ofn) != 0;
    // A second call after WM_DESTROY finds decoder_ and panel_ already cleared; the library is
    // freed only after the preview has stopped.
    EndPreview();
    if (library_) win::FreeResourceLibrary(library_);
    library_ = nullptr;
    // Empty after cancel.
    path_ = ok ? std::string(file.data()) : std::string();
    return ok ? win::IDOK : win::IDCANCEL;
}

std::string CImageFileDialog::Text(int id) const {
    char buffer[256] = {};
    // Empty when there is no library or no such string; longer strings are cut to the 256-byte
    // buffer.
    if (!library_ || win::LoadString(library_, win::UINT(id), buffer, int(sizeof buffer)) <= 0) return {};
    return buffer;
}

std::string CImageFileDialog::SizeText() const {
    return panel_ ? win::GetWindowTextString(win::GetDlgItem(panel_, kSizeItem)) : std::string();
}

std::string CImageFileDialog::DimensionsText() const {
    return panel_ ? win::GetWindowTextString(win::GetDlgItem(panel_, kDimensionsItem)) : std::string();
}

// The preview's screen box in panel client coordinates; empty before a preview exists.
win::RECT CImageFileDialog::PreviewRect() const {
    win::RECT r{};
    if (!preview_) return r;
    win::GetWindowRect(preview_, &r);
    win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    win::ScreenToClient(panel_, &corners[0]);
    win::ScreenToClient(panel_, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CImageFileDialog::OnPanelInit(win::HWND panel) {
    panel_ = panel;
    win::SetWindowLongPtr(panel, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    win::RECT client{};
    win::GetClientRect(panel, &client);
    // The template's width before the file dialog widens the panel; OnInitDone needs it to keep
    // the box's distance from the right edge.
    panelWidth_ = client.right;
}

void CImageFileDialog::OnInitDone() {
    // The file dialog has placed the panel below its list, as wide as itself.
    win::HWND box = panel_ ? win::GetDlgItem(panel_, kBoxItem) : nullptr;
    // Without the template there is no box, so no preview window and no decoder, and selection
    // changes do nothing.
    if (!box) return;  // an empty panel: no preview
    win::RECT r{};
    win::GetWindowRect(box, &r);
    win::POINT topLeft{r.left, r.top};
    win::ScreenToClient(panel_, &topLeft);
    const int width = r.right - r.left, height = r.bottom - r.top;
    win::RECT panelClient{};
    win::GetClientRect(panel_, &panelClient);
    // The box keeps its distance from the right edge.
    const int left = panelClient.right - (panelWidth_ - topLeft.x);
    boxSide_ = height;
    // The point the preview is centred on each time it is resized.
    centre_ = {left + height / 2, topLeft.y + width / 2};

    win::WNDCLASS existing{};
    // The preview class is registered once per process.
    if (!win::GetClassInfo(nullptr, kPreviewClass, &existing)) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &CImageFileDialog::PreviewProc;
        wc.lpszClassName = kPreviewClass;
        win::RegisterClass(wc);
    }
    preview_ = win::CreateWindowEx(win::WS_EX_CLIENTEDGE, kPreviewClass, "ImagePreview", win::WS_CHILD, left,
                                   topLeft.y, width, height, panel_, win::HMENU(uintptr_t(kPreviewWindowId)), nullptr,
                                   nullptr);
    if (!preview_) return;
    win::SetWindowLongPtr(preview_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    win::ShowWindow(preview_, win::SW_SHOW);
    // The preview takes the template box's place.
    win::ShowWindow(box, win::SW_HIDE);
    ShowEmpty();
    win::HWND target = panel_;
    // The callback keeps only the latest result under mutex_ and posts to the panel handle it
    // captured, so the UI work happens in OnDecoded on the dialog's thread. Its text argument is
    // ignored.
    decoder_ = std::make_unique<ImagePreviewDecoder>(
        boxSide_, [this, target](std::unique_ptr<PreviewPicture> picture, const std::string&) {
            {
                std::lock_guard lock(mutex_);
                arrived_ = true;
                arrival_ = std::move(picture);
            }
            win::PostMessage(target, kDecodedMessage, 0, 0);
        });
}

void CImageFileDialog::OnSelectionChange() {
    if (!decoder_ || !panel_) return;
    char path[4096] = {};
    win::HWND dialog = win::GetParent(panel_);
    // The answer is the text in the buffer (a dialog's own result word carries no length).
    win::SendMessage(dialog, win::CDM_GETFILEPATH, sizeof path, reinterpret_cast<win::LPARAM>(path));
    // An empty path requests nothing, so the preview keeps its last picture.
    if (!path[0]) return;
    decoder_->Request(path);
}

void CImageFileDialog::OnDecoded() {
    std::unique_ptr<PreviewPicture> picture;
    {
        std::lock_guard lock(mutex_);
        // arrived_ tells "no result yet" apart from "a result with no picture". When two results
        // come before the first notice is handled, only the second is kept, and the second notice
        // returns here.
        if (!arrived_) return;
        arrived_ = false;
        picture = std::move(arrival_);
    }
    if (picture)
        ShowPicture(std::move(picture));
    else
        ShowEmpty();
}

void CImageFileDialog::Centre(int width, int height) {
    if (!preview_) return;
    // The preview is moved so its centre stays on centre_, then repainted at once.
    win::MoveWindow(preview_, centre_.x - width / 2, centre_.y - height / 2, width, height, win::TRUE);
    win::InvalidateRect(preview_, nullptr, win::TRUE);
    win::UpdateWindow(preview_);
}

void CImageFileDialog::ShowPicture(std::unique_ptr<PreviewPicture> picture) {
    if (!preview_) return;
    // The bitmap as large as the screen device allows, halving down to 10 %.
    win::HDC screen = win::GetDC(nullptr);
    // The probe makes and deletes a screen-compatible bitmap of each size asked; 0 means no size
    // worked.
    const int percent = BitmapPercent(picture->width, picture->height, [screen](int w, int h) {
        win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, w, h);
        if (bitmap) win::DeleteObject(bitmap);
        return bitmap != nullptr;
    });
    win::ReleaseDC(nullptr, screen);
    if (percent == 0) {
        ShowEmpty();
        return;
    }
    const PreviewSize size = AtPercent(picture->width, picture->height, percent);
    const std::vector<uint8_t> shrunk =
        percent == 100 ? std::vector<uint8_t>() : ShrinkPixels(picture->bgr, picture->width, picture->height, size);
    const std::vector<uint8_t>& bgr = percent == 100 ? picture->bgr : shrunk;
    // Rows bottom-up, each padded to four bytes.
    dibWidth_ = size.width, dibHeight_ = size.height;
    // Example: width 5 gives 15 bytes per row, padded to 16.
    const size_t stride = (size_t(size.width) * 3 + 3) & ~size_t(3);
    dib_.assign(stride * size_t(size.height), 0);
    for (int y = 0; y < size.height; ++y)
        std::copy_n(&bgr[size_t(y) * size_t(size.width) * 3], size_t(size.width) * 3,
                    &dib_[size_t(size.height - 1 - y) * stride]);
    char text[256];
    // The size is shown in kilobytes rounded up (1025 bytes gives 2), with the format string taken
    // from the library.
    std::snprintf(text, sizeof text, Text(kSizeText).c_str(), int((picture->fileBytes + 1023) / 1024));
    win::SetDlgItemText(panel_, kSizeItem, text);
    std::snprintf(text, sizeof text, Text(kDimensionsText).c_str(), picture->sourceWidth, picture->sourceHeight);
    win::SetDlgItemText(panel_, kDimensionsItem, text);
    // The sizes are read before the picture is moved into picture_. The window takes the picture's
    // width and height, and PreviewProc stretches the DIB, shrunk or not, over it.
    const int w = picture->width, h = picture->height;
    picture_ = std::move(picture);
    Centre(w, h);
}

void CImageFileDialog::ShowEmpty() {
    // Dropping picture_ and dib_ makes PreviewProc paint the empty colour.
    picture_.reset();
    dib_.clear();
    const std::string none = Text(kNoPreviewText);
    win::SetDlgItemText(panel_, kSizeItem, none.c_str());
    win::SetDlgItemText(panel_, kDimensionsItem, none.c_str());
    // An empty preview goes back to a square of the box's height.
    Centre(boxSide_, boxSide_);
}

void CImageFileDialog::EndPreview() {
    // Once the thread is joined no callback can post again, so draining the queue below leaves no
    // notice for OnDecoded to handle later.
    decoder_.reset();  // stops and joins the decoder thread
    if (panel_) {
        win::MSG m;
        while (win::PeekMessage(&m, panel_, kDecodedMessage, kDecodedMessage, win::PM_REMOVE)) {
        }
    }
    arrival_.reset();
    picture_.reset();
    // Only the handles are forgotten here; the windows are not destroyed by this call.
    panel_ = preview_ = nullptr;
}

win::LRESULT CImageFileDialog::HookProc(win::HWND panel, win::UINT msg, win::WPARAM, win::LPARAM l) {
    switch (msg) {
    case win::WM_INITDIALOG: {
        auto* ofn = reinterpret_cast<win::OPENFILENAME*>(l);
        // At WM_INITDIALOG lParam is the OPENFILENAME, whose lCustData carries this object.
        if (ofn) reinterpret_cast<CImageFileDialog*>(ofn->lCustData)->OnPanelInit(panel);
        return win::TRUE;
    }
    case win::WM_NOTIFY: {
        CImageFileDialog* self = Of(panel);
        const auto* notice = reinterpret_cast<const win::OFNOTIFY*>(l);
        if (!self || !notice) return 0;
        // CDN_INITDONE comes once, after the panel has been placed; CDN_SELCHANGE comes on each
        // change of selection.
        if (notice->hdr.code == win::CDN_INITDONE) self->OnInitDone();
        if (notice->hdr.code == win::CDN_SELCHANGE) self->OnSelectionChange();
        return 0;
    }
    case kDecodedMessage:
        if (CImageFileDialog* self = Of(panel)) self->OnDecoded();
        return win::TRUE;
    case win::WM_DESTROY:
        if (CImageFileDialog* self = Of(panel)) self->EndPreview();
        // Cleared after EndPreview, so later messages to the panel find no object.
        win::SetWindowLongPtr(panel, win::GWLP_USERDATA, 0);
        return 0;
    default:
        return 0;
    }
}

win::LRESULT CImageFileDialog::PreviewProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // Only painting is handled; everything else goes to the default procedure.
    if (msg != win::WM_PAINT) return win::DefWindowProc(h, msg, w, l);
    auto* self = reinterpret_cast<CImageFileDialog*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    win::PAINTSTRUCT ps;
    win::HDC dc = win::BeginPaint(h, &ps);
    win::RECT r{};
    win::GetClientRect(h, &r);
    if (self && self->picture_ && !self->dib_.empty()) {
        win::BITMAPINFO info{};
        info.bmiHeader.biWidth = self->dibWidth_;
        // A positive height marks the DIB as bottom-up, matching how ShowPicture filled dib_; it
        // is stretched over the whole client area.
        info.bmiHeader.biHeight = self->dibHeight_;
        info.bmiHeader.biBitCount = 24;
        win::StretchDIBits(dc, 0, 0, r.right, r.bottom, 0, 0, self->dibWidth_, self->dibHeight_,
                           self->dib_.data(), &info, win::DIB_RGB_COLORS, win::SRCCOPY);
    } else {
        win::HBRUSH brush = win::CreateSolidBrush(kEmptyColour);
        win::FillRect(dc, &r, brush);
        win::DeleteObject(brush);
    }
    win::EndPaint(h, &ps);
    return 0;
}

}  // namespace modules

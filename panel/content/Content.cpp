/*
 * Runs the life of a CContent panel. Create reads the content file through ReadContent, takes over
 * its background, face and region, copies the file's records into m_children and sets up each
 * child's windows. Close and the destructor undo this in the same order: they restore the window
 * procedure, free the children's parts, then the bitmaps. PreloadContent reads the same file
 * without making child windows and returns a CCntPreload; the caller frees it with DestroyPreload.
 * PreprocessMapping binds a mapping table's rows to children by name, for the loaded content or
 * for a preload; the control skin and mapping it fills are freed only while m_skinBorrowed is 0.
 */
#include "panel/content/Content.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "panel/content/BitmapPath.h"
#include "panel/content/CntAttachedObject.h"
#include "panel/content/CntControlObject.h"
#include "panel/content/CntWindowTag.h"
#include "panel/content/ContentLoader.h"
#include "panel/draw/TextBlock.h"
#include "panel/region/BitmapRegion.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

CContent::CContent() = default;

CContent::~CContent() {
    platform::diag::Print("CContent Deconstructor\n");
    // The user data is cleared and the saved procedure put back before anything is freed, so the
    // window no longer points at this object once it is gone.
    if (m_hwnd && IsWindow(m_hwnd)) {
        SetWindowLongPtr(m_hwnd, GWLP_USERDATA, 0);
        if (m_prevProc) SetWindowLongPtr(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
    }
    if (m_tooltip && IsWindow(m_tooltip)) DestroyWindow(m_tooltip);
    // Passing false leaves the child windows alive; they are only untagged, and the panel window's
    // destruction takes them with it.
    for (int i = 0; i < m_count; ++i) FreeChildParts(m_children[i], i, false);
    delete[] m_children;
    m_children = nullptr;
    m_count = m_capacity = 0;
    DeleteFonts();
    // A borrowed face and a borrowed control skin belong to someone else and are left alone.
    if (m_face && !m_faceBorrowed) DeleteObject(m_face);
    if (m_background) DeleteObject(m_background);
    if (!m_skinBorrowed) {
        DestroyPreload(m_controlPreload);
        delete[] m_controlMapping;
    }
}

void CContent::DeleteFonts() {
    // Each slot is reset to null, so a second call deletes nothing twice.
    for (HFONT& f : m_fonts) {
        if (f) DeleteObject(f);
        f = nullptr;
    }
}

void CContent::FreeChildParts(CNTCHILD& c, int index, bool destroyWindows) {
    // A window's tag block is freed even when the window is kept, so a stray message cannot reach
    // a freed owner through it.
    for (HWND* w : {&c.hResp, &c.hImage}) {
        if (!*w) continue;
        UntagChildWindow(*w);
        if (destroyWindows && IsWindow(*w)) DestroyWindow(*w);
        *w = nullptr;
    }
    // Regions still pending were never handed to a window, so the child still owns them;
    // SetUpChild nulls them once SetWindowRgn takes them.
    for (HRGN* r : {&c.pendingRespRgn, &c.pendingImageRgn}) {
        if (*r) DeleteObject(*r);
        *r = nullptr;
    }
    // Several children can share one control object. Later children holding the same pointer are
    // nulled before the delete, so freeing in ascending index order deletes each object once.
    if (c.control.object) {
        for (int j = index + 1; j < m_count; ++j)
            if (m_children[j].control.object == c.control.object) m_children[j].control.object = nullptr;
        delete c.control.object;
        c.control.object = nullptr;
    }
    delete c.attached;
    c.attached = nullptr;
    delete c.text;
    c.text = nullptr;
}

int CContent::Close() {
    platform::diag::Print("Close CContent\n");
    // Returns 0 when nothing is loaded and 1 otherwise. The tooltip, the fonts and the control
    // skin survive Close; only the destructor frees them.
    if (!m_hwnd) return 0;
    HWND hwnd = m_hwnd;
    if (IsWindow(hwnd)) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        if (m_prevProc) SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
    }
    m_prevProc = nullptr;
    for (int i = 0; i < m_count; ++i) FreeChildParts(m_children[i], i, false);
    delete[] m_children;
    m_children = nullptr;
    m_count = m_capacity = 0;
    m_hwnd = nullptr;
    // Nulled, not deleted: SetWindowRgn gave the region to the window, and DestroyWindow below
    // frees it.
    m_region = nullptr;  // owned by the window
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (m_face && !m_faceBorrowed) DeleteObject(m_face);
    if (m_background) DeleteObject(m_background);
    m_face = m_background = nullptr;
    m_faceBorrowed = 0;
    m_backgroundFolder.clear();
    m_backgroundFile.clear();
    m_faceFile.clear();
    return 1;
}

// Copies the loaded records into a zeroed child array.
static CNTCHILD* MakeChildren(const ContentFile& file) {
    const size_t n = file.records.size();
    // At least one element is allocated, so the pointer is non-null even for a file with no
    // records. faceSet and mappingCode of -1 mean none.
    auto* children = new CNTCHILD[n == 0 ? 1 : n]{};
    for (size_t i = 0; i < n; ++i) {
        AssignRecord(children[i], file.records[i]);
        children[i].faceSet = -1;
        children[i].mappingCode = -1;
    }
    return children;
}

CCntPreload* PreloadFromFile(const ContentFile& file) {
    auto* p = new CCntPreload;
    // The bitmaps and the region stay null here; PreloadContent fills them in.
    std::memcpy(&p->header, &file.header, sizeof p->header);
    p->block = file.block;
    p->children = MakeChildren(file);
    p->count = int32_t(file.records.size());
    return p;
}

HWND CContent::Create(HWND parent, int x, int y, DWORD style, const char* contentPath, const char* contentFile,
                      const char* imagePath, const char* imageExt, DWORD flags) {
    // Any earlier content is closed first, so one object holds at most one panel.
    Close();
    lastError_ = 0;
    lastErrorDetail_.clear();
    if (!ContentClassesRegistered()) RegisterContentWindowClasses(nullptr);
    std::string title = platform::io::SplitPath(contentFile ? contentFile : "").name;
    // The title is the content file's name, cut to 127 characters.
    if (title.size() > 127) title.resize(127);
    HWND hwnd = CreateWindowEx(0, kPanelClass, title.c_str(), style, x, y, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                               nullptr, ContentInstance(), nullptr);
    if (!hwnd) {
        lastError_ = kCntErrWindow;
        lastErrorDetail_ = "the panel window cannot be created";
        return nullptr;
    }
    // m_hwnd is set before loading. After a failed load the window and any children already set up
    // stay in place until the next Close or the destructor.
    m_hwnd = hwnd;
    LoadedContent loaded;
    try {
        ReadContent(contentPath, contentFile, imagePath, imageExt, flags, hwnd, loaded);
        std::memcpy(&m_header, &loaded.file.header, sizeof m_header);
        m_block = loaded.file.block;
        m_background = loaded.background;
        m_face = loaded.face;
        m_region = loaded.region;
        m_backgroundFolder = imagePath ? imagePath : "";
        m_backgroundFile = JoinImageExtension(loaded.file.backgroundName, imageExt ? imageExt : "");
        m_faceFile = JoinImageExtension(loaded.file.faceName, imageExt ? imageExt : "");
        // The handles now belong to the members, and the locals are nulled once the members hold
        // them.
        loaded.background = loaded.face = nullptr;
        loaded.region = nullptr;
        m_children = MakeChildren(loaded.file);
        m_count = m_capacity = int32_t(loaded.file.records.size());
        // Children are set up in index order because radio rings look only at earlier children.
        for (int i = 0; i < m_count; ++i) SetUpChild(i, hwnd);
    } catch (const CContentError& e) {
        lastError_ = e.code();
        lastErrorDetail_ = loaded.detail.empty() ? ContentErrorText(e.code()) : loaded.detail;
        return nullptr;
    }
    SizeWindowToBitmap(hwnd, m_background);
    // The user data is set only after a full load, so the window procedures find the object only
    // when its children are ready.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (m_region) SetWindowRgn(hwnd, m_region, TRUE);
    ClearInputMessage();
    return hwnd;
}

int CContent::CreateChildWindows(HWND parent, int count) {
    // The count is clamped to the children loaded: 50 asked with 12 loaded sets up 12. On a
    // failure the ones already set up stay, and 0 is returned.
    count = std::clamp(count, 0, int(m_count));
    try {
        for (int i = 0; i < count; ++i) SetUpChild(i, parent);
    } catch (const CContentError& e) {
        lastError_ = e.code();
        return 0;
    }
    return 1;
}

void CContent::SetUpChild(int i, HWND parent) {
    CNTCHILD& c = m_children[i];
    c.buttonState = 0;
    c.insideImage = 0;
    c.control.kind = kCntControlNone;
    c.dblClick = 1;
    const char kind = c.kind();
    // A child window ends where the panel does: what lies past it is never seen, however large
    // the file makes the rectangle (the cell size stays as the file gives it).
    BITMAP panel{};
    const bool bounded = m_background && GetObject(m_background, sizeof panel, &panel);
    auto makeWindow = [&](DWORD ex, const char* cls, const std::string& title, const CntRect16& r) {
        // Example: a background 200 wide, r.x 150 and r.cx 80 give a width of min(80, 50) = 50;
        // r.x 250 gives 0.
        int width = std::max<int>(r.cx, 0), height = std::max<int>(r.cy, 0);
        if (bounded) {
            width = std::min(width, std::max(0, int(panel.bmWidth) - r.x));
            height = std::min(height, std::max(0, int(panel.bmHeight) - r.y));
        }
        HWND w = CreateWindowEx(ex, cls, title.c_str(), WS_CHILD, r.x, r.y, width, height, parent, nullptr,
                                ContentInstance(), nullptr);
        if (!w) throw CContentError(kCntErrWindow);
        TagChildWindow(w, this, i);
        return w;
    };
    if (IsPlaceholderKind(kind)) {
        // Placeholders get no windows, and a target of -1.
        c.target = -1;
    } else if (kind == kKindImageChild) {
        const int t = ImageChildTargetAtLoad(c.name);
        // The target must be another child within the array; otherwise the load fails with
        // kCntErrChild.
        if (t < 0 || t >= m_count || t == i) throw CContentError(kCntErrChild);
        c.target = int16_t(t);
        // The child is pushed onto the head of its target's image chain. With target 3, after
        // child 5 and then child 7, 3 links to 7 and 7 links to 5.
        c.imageLink = m_children[t].imageLink;
        m_children[t].imageLink = int16_t(i);
        c.hImage = makeWindow(0, kImageClass, std::string("img:_") + m_children[t].name, c.image);
    } else {
        if (IsSliderKind(kind)) {
            c.control.kind = kCntControlSlider;
            c.rangeLow = 0;
            c.pageStep = 1;
            c.dragOffset = 0;
            // The longer side picks the axis. A 120x10 response rectangle is horizontal, with a
            // range of 0..120 and a position equal to the image's x offset inside the rectangle.
            if (c.resp.cx > c.resp.cy) {
                c.rangeHigh = c.resp.cx;
                c.position = c.image.x - c.resp.x;
            } else {
                c.rangeHigh = c.resp.cy;
                c.position = c.image.y - c.resp.y;
            }
        } else if (kind == kKindRadio) {
            // Radios whose names share their second character form one ring. The first earlier
            // such radio is found, and this child is inserted right after it.
            int first = -1;
            for (int j = 0; j < i && first < 0; ++j)
                if (m_children[j].kind() == kKindRadio && m_children[j].name[1] == c.name[1]) first = j;
            if (first >= 0) {
                c.ringLink = m_children[first].ringLink;
                m_children[first].ringLink = int16_t(i);
            } else {
                // A lone radio links to itself. Radios 2, 4 and 6 end as 2→6→4→2.
                c.ringLink = int16_t(i);
            }
        }
        // An image window is made only when the child has a face column.
        if (c.faceX >= 0) c.hImage = makeWindow(0, kImageClass, std::string("img:") + c.name, c.image);
        // A kKindSlider child's hit window covers its image rectangle (the thumb); every other
        // kind uses the response rectangle.
        c.hResp = makeWindow(WS_EX_TRANSPARENT, kResponseClass, c.name, kind == kKindSlider ? c.image : c.resp);
        if (IsSliderKind(kind)) c.dblClick = 0;
        if (c.hImage) ShowWindow(c.hImage, SW_SHOWNA);
        ShowWindow(c.hResp, SW_SHOWNA);
        if (kind == kKindLoop && c.hImage) {
            // A loop child animates on the image window's timer, every m_timerPeriod milliseconds
            // (100 unless changed).
            SetTimer(c.hImage, kAnimationTimer, UINT(m_timerPeriod), nullptr);
            c.timerRunning = 1;
        }
        c.target = int16_t(i);
        c.state = 0;
        c.faceSet = -1;
        // Raising the hit window puts the transparent hit window above the image windows in z
        // order.
        SetWindowPos(c.hResp, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The load call-back runs before the pending regions are applied, so regions it makes for this
    // child take effect below.
    ContentLoadCallBack(i, c.name);
    if (c.pendingRespRgn && c.hResp) {
        SetWindowRgn(c.hResp, c.pendingRespRgn, TRUE);
        c.pendingRespRgn = nullptr;
    }
    if (c.pendingImageRgn && c.hImage) {
        SetWindowRgn(c.hImage, c.pendingImageRgn, TRUE);
        c.pendingImageRgn = nullptr;
    }
}

CCntPreload* CContent::PreloadContent(HWND hwnd, const char* path, const char* file, const char* imagePath,
                                      const char* imageExt, DWORD flags) {
    // With a null hwnd nothing is drawn to a window; only the file and its bitmaps are read. The
    // error state is reset only on success.
    LoadedContent loaded;
    try {
        ReadContent(path, file, imagePath, imageExt, flags, hwnd, loaded);
    } catch (const CContentError& e) {
        lastError_ = e.code();
        lastErrorDetail_ = loaded.detail.empty() ? ContentErrorText(e.code()) : loaded.detail;
        return nullptr;
    }
    lastError_ = 0;
    lastErrorDetail_.clear();
    CCntPreload* p = PreloadFromFile(loaded.file);
    // The preload now owns these handles; DestroyPreload deletes them.
    p->background = loaded.background;
    p->face = loaded.face;
    p->region = loaded.region;
    return p;
}

CControlPreload* CContent::PreloadControlContent(const char* path, const char* file, const char* imagePath,
                                                 const char* imageExt, DWORD flags) {
    CCntPreload* preload = PreloadContent(m_hwnd, path, file, imagePath, imageExt, flags);
    if (!preload) return nullptr;
    auto* skin = new CControlPreload;
    skin->preload = preload;
    // The shared table is copied because PreprocessMapping writes child indices into its rows. Its
    // result is not checked: the skin is returned even after the missing-row message box.
    skin->mapping = new CCntMapping[kControlMappingSize];
    const ControlMappingTable table = MakeControlMapping();
    std::copy(table.begin(), table.end(), skin->mapping);
    PreprocessMapping(skin->mapping, preload);
    return skin;
}

BOOL CContent::LoadControlContent(const char* path, const char* file, const char* imagePath, const char* imageExt,
                                  DWORD flags) {
    CControlPreload* skin = PreloadControlContent(path, file, imagePath, imageExt, flags);
    if (!skin) return FALSE;
    // The old skin is freed only when this object owns it. The new one is owned, and only its
    // wrapper is deleted.
    if (!m_skinBorrowed) {
        DestroyPreload(m_controlPreload);
        delete[] m_controlMapping;
    }
    m_controlPreload = skin->preload;
    m_controlMapping = skin->mapping;
    m_skinBorrowed = 0;
    delete skin;
    return TRUE;
}

void CContent::DestroyPreload(CCntPreload* p) {
    if (!p) return;
    // A preload's children have no windows or controls, so only their pending regions and texts
    // are freed.
    for (int i = 0; i < p->count; ++i) {
        if (p->children[i].pendingRespRgn) DeleteObject(p->children[i].pendingRespRgn);
        if (p->children[i].pendingImageRgn) DeleteObject(p->children[i].pendingImageRgn);
        delete p->children[i].text;
    }
    delete[] p->children;
    if (p->background) DeleteObject(p->background);
    if (p->face) DeleteObject(p->face);
    if (p->region) DeleteObject(p->region);
    delete p;
}

void CContent::DestroyControlPreload(CControlPreload* skin) {
    if (!skin) return;
    DestroyPreload(skin->preload);
    delete[] skin->mapping;
    delete skin;
}

// The name a child is matched under: a '_' child's prefix followed by its target's name.
static std::string MappingName(const CNTCHILD* children, int count, int i) {
    const CNTCHILD& c = children[i];
    if (c.kind() != kKindImageChild) return c.name;
    // A '_' child whose name resolves to a target is matched under its prefix plus the target's
    // name; otherwise under its own name.
    const int t = ImageChildTargetAllDigits(c.name, count);
    if (t < 0) return c.name;
    return std::string(c.name, size_t(ImageChildPrefixLength(c.name))) + children[t].name;
}

int CContent::CheckContent(const char* path, const char* file, const char* imagePath, const char* imageExt, void*) {
    // The content is read without windows or a window region, then freed at once; only success
    // matters.
    CCntPreload* preload = PreloadContent(nullptr, path, file, imagePath, imageExt, kNoWindowRegion);
    if (!preload) return 0;
    DestroyPreload(preload);
    return 1;
}

BOOL CContent::PreprocessMapping(CCntMapping* table, CCntPreload* preload) {
    if (!table) return FALSE;
    CNTCHILD* children = preload ? preload->children : m_children;
    const int count = preload ? preload->count : m_count;
    int rows = 0;
    while (table[rows].code != kMappingEnd) ++rows;
    for (int r = 0; r < rows; ++r)
        if (table[r].childIndex == 0) table[r].childIndex = -1;
    for (int i = 0; i < count; ++i) {
        const std::string name = MappingName(children, count, i);
        children[i].mappingCode = -1;
        for (int r = 0; r < rows; ++r) {
            // Names are compared without case, and only the first matching row counts. When two
            // children match the same row, the later one's index wins.
            if (!table[r].name || strcasecmp(name.c_str(), table[r].name) != 0) continue;
            const int code = table[r].code;
            // Example: the row "Play" with code 2 and a child 5 named "play" give
            // table[2].childIndex = 5 and the child a mappingCode of 2.
            if (code >= 0 && code < rows) table[code].childIndex = i;
            children[i].mappingCode = code;
            break;
        }
    }
    for (int r = 0; r < rows; ++r) {
        // The first required row left unbound is named in a message box, and FALSE is returned;
        // later rows are not checked.
        if (table[r].childIndex != -1) continue;
        char text[256];
        std::snprintf(text, sizeof text, "Failed in mapping content - %d - %s !", table[r].code,
                      table[r].name ? table[r].name : "");
        MessageBox(nullptr, text, "Content error", MB_OK);
        return FALSE;
    }
    return TRUE;
}

int CContent::GetChildByName(const char* name, CCntPreload* preload) const {
    const CNTCHILD* children = preload ? preload->children : m_children;
    const int count = preload ? preload->count : m_count;
    if (!name || !children) return -1;
    // Returns the first match without regard to case; -1 when none matches or when there is no
    // name or no children.
    for (int i = 0; i < count; ++i)
        if (strcasecmp(children[i].name, name) == 0) return i;
    return -1;
}

CNTCHILD* CContent::GetChild(int index) { return index >= 0 && index < m_count ? &m_children[index] : nullptr; }
const CNTCHILD* CContent::GetChild(int index) const {
    return index >= 0 && index < m_count ? &m_children[index] : nullptr;
}

HWND CContent::GetChildResponseHWND(int index, CCntPreload* preload) const {
    const CNTCHILD* children = preload ? preload->children : m_children;
    const int count = preload ? preload->count : m_count;
    return index >= 0 && index < count ? children[index].hResp : nullptr;
}

HWND CContent::GetChildImageHWND(int index, CCntPreload* preload) const {
    const CNTCHILD* children = preload ? preload->children : m_children;
    const int count = preload ? preload->count : m_count;
    return index >= 0 && index < count ? children[index].hImage : nullptr;
}

int CContent::AddChild(const CNTCHILDREC* record) {
    if (!record) return -1;
    // The array grows by 8 slots at a time. The existing children are copied over, and the old
    // array is deleted without freeing their parts.
    if (m_count == m_capacity) {
        auto* grown = new CNTCHILD[size_t(m_capacity) + 8]{};
        if (m_children) std::copy(m_children, m_children + m_count, grown);
        delete[] m_children;
        m_children = grown;
        m_capacity += 8;
    }
    CNTCHILD& c = m_children[m_count];
    c = CNTCHILD{};
    AssignRecord(c, *record);
    // The added child's name is cut to 9 characters.
    c.name[9] = 0;
    c.faceSet = -1;
    c.mappingCode = -1;
    return m_count++;
}

int CContent::SetColumn(int columns) {
    // Only zero is refused; any other value, negative ones too, is stored.
    if (columns == 0) return -1;
    m_columns = columns;
    return columns;
}

void CContent::ClearInputMessage() {
    if (!m_hwnd) return;
    MSG msg;
    // With a null window, every mouse message from WM_MOUSEFIRST to WM_MBUTTONDBLCLK in the
    // thread's queue is thrown away, so clicks queued during a load or a show never reach the
    // children.
    while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }
}

void CContent::ShowContent(int cmdShow) {
    if (!m_hwnd) return;
    ClearInputMessage();
    ShowWindow(m_hwnd, cmdShow);
    // AdditionalDrawing runs only for a nonzero command (SW_HIDE is 0), and only when the
    // invalidation succeeded.
    if (cmdShow != 0 && InvalidateRect(m_hwnd, nullptr, TRUE)) AdditionalDrawing();
}

}  // namespace panel

// Cursor and icon handles, the current cursor, WM_SETCURSOR's default and drawing icons.
#include "platform/win/Cursor.h"

#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/CursorInternal.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// `shared` is true for the cached system shapes, which DestroyCursor leaves in the table.
struct Entry {
    std::shared_ptr<const CursorShape> shape;
    bool shared = false;
};

// A single mutex guards every field. Handle values start at 0x70000. `system` caches one handle
// per cursor id, with icons kept apart by adding 0x10000 to their key.
struct CursorTable {
    std::mutex m;
    std::map<uintptr_t, Entry> handles;
    std::map<unsigned, HCURSOR> system;  // cursors by OCR id; icons by id + 0x10000
    uintptr_t next = 0x70000;
    HCURSOR current = nullptr;
};

// Built on first use and kept for the life of the program.
CursorTable& T() {
    static CursorTable t;
    return t;
}

// Each call takes a fresh value four above the last, so the first two handles are 0x70000 and
// 0x70004. Values are never reused, even after DestroyCursor.
HCURSOR Register(std::shared_ptr<const CursorShape> shape, bool shared) {
    auto& t = T();
    std::lock_guard lock(t.m);
    uintptr_t h = t.next;
    t.next += 4;
    t.handles[h] = {std::move(shape), shared};
    return reinterpret_cast<HCURSOR>(h);
}

// Art of the system shapes: 'X' black, '.' white, anything else clear; hot spot at '+'
// (black) or 'o' (white) when present.
struct Art {
    unsigned id;
    const char* name;
    std::vector<const char*> rows;
};

// Built once on first call. Shorter rows simply leave their right-hand pixels clear.
const std::vector<Art>& CursorArt() {
    static const std::vector<Art> art = {
        {OCR_NORMAL, "arrow", {"+", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X......X", "X.......X",
                                "X........X", "X.....XXXXX", "X..X..X", "X.X X..X", "XX  X..X", "X    X..X",
                                "     X..X", "      XX"}},
        {OCR_IBEAM, "ibeam", {"XXX XXX", "   X", "   X", "   X", "   X", "   X", "   X", "   +", "   X", "   X",
                              "   X", "   X", "   X", "   X", "XXX XXX"}},
        {OCR_WAIT, "wait", {"XXXXXXXXXXX", "X.........X", " X.......X", " X.XXXXX.X", "  X.XXX.X", "   X.X.X",
                            "    X.X", "     +", "    X.X", "   X...X", "  X..X..X", " X..XXX..X", " X.XXXXX.X",
                            "X.........X", "XXXXXXXXXXX"}},
        {OCR_CROSS, "cross", {"     X", "     X", "     X", "     X", "     X", "XXXXX+XXXXX", "     X", "     X",
                              "     X", "     X", "     X"}},
        {OCR_HAND, "hand", {"     XX", "    X+.X", "    X..X", "    X..X", "    X..XXX", "    X..X..XXX",
                            "XX  X..X..X..XX", "X..XX..X..X..X.X", "X...X........X.X", " X..X..........X",
                            "  X.X..........X", "  X............X", "   X..........X", "   X..........X",
                            "    X........X", "    X........X", "    XXXXXXXXXX"}},
        {OCR_SIZEWE, "size-we", {"   X       X", "  XX       XX", " X.XXXXXXXXX.X", "X......+......X",
                                 " X.XXXXXXXXX.X", "  XX       XX", "   X       X"}},
        {OCR_SIZENS, "size-ns", {"   X", "  X.X", " X...X", "XXX.XXX", "  X.X", "  X.X", "  X+X", "  X.X",
                                 "  X.X", "XXX.XXX", " X...X", "  X.X", "   X"}},
        {OCR_SIZENWSE, "size-nwse", {"XXXXX", "X..X", "X.X.X", "X.X X.X", "XX   X.X", "      X+X",
                                     "       X.X XX", "        X.X.X", "         X.X.X", "          X..X",
                                     "         XXXXX"}},
        {OCR_SIZENESW, "size-nesw", {"         XXXXX", "          X..X", "         X.X.X", "        X.X.X",
                                     "       X.X XX", "      X+X", "XX   X.X", "X.X X.X", "X.X.X", "X..X",
                                     "XXXXX"}},
        {OCR_SIZEALL, "size-all", {"     X", "    X.X", "   X...X", "  XXX.XXX", " X  X.X  X", "XX  X.X  XX",
                                   "X...........X", "XXXXX.+.XXXXX", "X...........X", "XX  X.X  XX",
                                   " X  X.X  X", "  XXX.XXX", "   X...X", "    X.X", "     X"}},
        {OCR_NO, "no", {"   XXXXXXX", "  X.......X", " X..XXXXX..X", "X..X    XX..X", "X.X    X..X.X",
                        "X.X   X..X .X", "X.X  X+.X  .X", "X.X X..X  X.X", "X.XX..X   X.X", "X..XX    X..X",
                        " X..XXXXX..X", "  X.......X", "   XXXXXXX"}},
        {OCR_UP, "up-arrow", {"   +", "  X.X", " X...X", "X.....X", "XXX.XXX", "  X.X", "  X.X", "  X.X",
                              "  X.X", "  XXX"}},
    };
    return art;
}

// Draws the art into a 32 x 32 surface, clipping rows and columns beyond 32. Characters other than
// the four marks leave the surface's pixel as it was made. The hot spot is (0, 0) without a
// marker, and the last marker found wins. Example: the arrow's first row "+" gives a black pixel
// and hot spot (0, 0).
std::shared_ptr<Surface> Paint(const Art& a, POINT& hot) {
    int w = 1, h = int(a.rows.size());
    for (const char* r : a.rows) w = std::max<int>(w, int(std::strlen(r)));
    auto s = std::make_shared<Surface>(32, 32);
    hot = {0, 0};
    for (int y = 0; y < h && y < 32; ++y)
        for (int x = 0; a.rows[y][x] && x < 32; ++x) {
            char c = a.rows[y][x];
            if (c == '+' || c == 'o') hot = {x, y};
            if (c == 'X' || c == '+') s->at(x, y) = 0xFF000000u;
            if (c == '.' || c == 'o') s->at(x, y) = 0xFFFFFFFFu;
        }
    (void)w;
    return s;
}

// The message-box icons: a disc or triangle with a sign, 32 x 32, smooth edges.
std::shared_ptr<Surface> PaintIcon(unsigned id) {
    auto s = std::make_shared<Surface>(32, 32);
    // Blends a colour source-over onto the existing pixel, with coverage as alpha. Coverage at or
    // below 0 is skipped and is capped at 1. Example: cover 0.5 gives a = 128, and the red 0xC4
    // (196) becomes (196 * 128 + 127) / 255 = 98.
    auto put = [&](int x, int y, uint32_t rgb, double cover) {
        if (cover <= 0) return;
        cover = std::min(cover, 1.0);
        uint32_t a = uint32_t(cover * 255 + 0.5);
        auto ch = [&](int sh) { return (((rgb >> sh) & 0xFF) * a + 127) / 255; };
        uint32_t src = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        uint32_t dst = s->at(x, y), inv = 255 - a;
        auto mix = [&](int sh) { return ((src >> sh) & 0xFF) + (((dst >> sh) & 0xFF) * inv + 127) / 255; };
        s->at(x, y) = (mix(24) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
    };
    // Coverage is r + 0.5 minus the distance from the pixel centre. Pixels within r - 0.5 are
    // fully covered, and the edge fades over one pixel.
    auto disc = [&](double cx, double cy, double r, uint32_t rgb) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) put(x, y, rgb, r + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy));
    };
    // Fills whole pixels from the truncated start to the rounded-up end, at full coverage, clipped
    // at 32. Example: x from 14.5 to 17.5 covers columns 14 to 17.
    auto box = [&](double x0, double y0, double x1, double y1, uint32_t rgb) {
        for (int y = int(y0); y < int(std::ceil(y1)) && y < 32; ++y)
            for (int x = int(x0); x < int(std::ceil(x1)) && x < 32; ++x) put(x, y, rgb, 1.0);
    };
    switch (id) {
    case 32513:  // error: red disc with a white cross
        disc(16, 16, 14.5, 0xC42B1C);
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j) {
                double u = i + 0.5 - 16, v = j + 0.5 - 16;
                // Inside a 16-pixel square around the centre, coverage falls with distance from
                // the nearer diagonal, giving a cross of strokes about two pixels wide.
                if (std::abs(u) < 8 && std::abs(v) < 8) put(i, j, 0xFFFFFF, 2.0 - std::min(std::abs(u - v), std::abs(u + v)));
            }
        break;
    case 32515:  // warning: yellow triangle with a black bar and dot
        for (int y = 2; y < 30; ++y)
            for (int x = 0; x < 32; ++x) {
                // The half-width grows 0.55 per row below the apex at row 2; row 29 gives 15.125.
                // The yellow fill sits 1.7 pixels inside the dark outline.
                double half = (y + 0.5 - 2) * 0.55;
                put(x, y, 0x202020, half + 0.5 - std::abs(x + 0.5 - 16));
                put(x, y, 0xF2C811, half - 1.2 - std::abs(x + 0.5 - 16));
            }
        box(14.5, 10, 17.5, 21, 0x202020);
        box(14.5, 23, 17.5, 26, 0x202020);
        break;
    case 32514:  // question: blue disc with "?"
    case 32516:  // information: blue disc with "i"
        disc(16, 16, 14.5, 0x1E63B8);
        if (id == 32516) {
            disc(16, 9, 2.2, 0xFFFFFF);
            box(14.3, 13, 17.7, 25, 0xFFFFFF);
        } else {
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    double d = std::hypot(x + 0.5 - 16, y + 0.5 - 12.5);
                    // Keeps the ring of radius 5.2 around (16, 12.5) above row 13, plus its right
                    // half below, to form the hook of the question mark.
                    bool upper = y + 0.5 < 13 || x + 0.5 > 16;
                    if (upper) put(x, y, 0xFFFFFF, 1.8 - std::abs(d - 5.2));
                }
            box(14.5, 16.5, 17.5, 21, 0xFFFFFF);
            disc(16, 25, 2, 0xFFFFFF);
        }
        break;
    // Reached for ids 32512 and 32517, the only others in SystemHandle's icon table.
    default:  // application: a small window
        box(3, 5, 29, 27, 0x404040);
        box(4, 6, 28, 11, 0x2F5E9E);
        box(4, 11, 28, 26, 0xFFFFFF);
        break;
    }
    return s;
}

// Makes a single-frame image whose sequence and timing both hold only frame 0.
std::shared_ptr<CursorShape> StillShape(unsigned id, std::string name, std::shared_ptr<Surface> image, POINT hot, bool cursor) {
    auto shape = std::make_shared<CursorShape>();
    shape->systemId = id;
    shape->name = std::move(name);
    shape->image.frames.push_back({std::move(image), hot});
    shape->image.sequence = {0};
    shape->image.jiffies = {0};
    shape->image.isCursor = cursor;
    return shape;
}

// Looks up the cache under the lock, builds the shape outside it, then locks again to insert. If
// another thread cached the key first, the new handle is dropped from `handles`, and the cached
// one is returned.
HCURSOR SystemHandle(unsigned id, bool icon) {
    auto& t = T();
    unsigned key = icon ? id + 0x10000 : id;
    {
        std::lock_guard lock(t.m);
        auto it = t.system.find(key);
        if (it != t.system.end()) return it->second;
    }
    std::shared_ptr<CursorShape> shape;
    if (icon) {
        static const std::map<unsigned, const char*> names = {{32512, "application"}, {32513, "error"}, {32514, "question"},
                                                              {32515, "warning"}, {32516, "information"}, {32517, "application"}};
        auto n = names.find(id);
        // An unknown icon id returns null and nothing is cached.
        if (n == names.end()) return nullptr;
        shape = StillShape(id, n->second, PaintIcon(id), {0, 0}, false);
    } else {
        // App-starting borrows the wait art and help borrows the arrow, but each keeps its own id
        // and name.
        unsigned look = id == OCR_APPSTARTING ? OCR_WAIT : id == OCR_HELP ? OCR_NORMAL : id;
        for (const Art& a : CursorArt()) {
            if (a.id != look) continue;
            POINT hot;
            auto img = Paint(a, hot);
            shape = StillShape(id, id == OCR_APPSTARTING ? "app-starting" : id == OCR_HELP ? "help" : a.name, img, hot, true);
        }
        // An id with no art returns null and nothing is cached.
        if (!shape) return nullptr;
    }
    HCURSOR h = Register(shape, true);
    std::lock_guard lock(t.m);
    auto [it, fresh] = t.system.emplace(key, h);
    if (!fresh) t.handles.erase(reinterpret_cast<uintptr_t>(h));
    return it->second;
}

HCURSOR FromFile(const std::string& path, bool wantCursor, std::string* error) {
    auto shape = std::make_shared<CursorShape>();
    if (!ReadCursorFilePath(path, shape->image, error)) return nullptr;
    (void)wantCursor;  // an icon file may serve as a cursor and the other way round
    size_t slash = path.find_last_of('/');
    // The name is the part after the last '/', or the whole path when there is none.
    shape->name = slash == std::string::npos ? path : path.substr(slash + 1);
    // File-loaded handles are not shared, so DestroyCursor removes them.
    return Register(shape, false);
}

HCURSOR Load(HINSTANCE instance, const char* name, bool icon) {
    if (!name) return nullptr;
    unsigned id = 0;
    if (IS_INTRESOURCE(name)) {
        id = unsigned(reinterpret_cast<uintptr_t>(name));
    } else if (name[0] == '#') {
        // "#32512" gives 32512. The decimal value is kept to its low 16 bits.
        id = unsigned(std::strtoul(name + 1, nullptr, 10)) & 0xFFFF;
    } else {
        return nullptr;  // bundles hold resources by number only
    }
    // A null instance selects the built-in system shapes. Otherwise the numbered file is looked up
    // in the instance's bundle, and a missing file yields null with no error text.
    if (!instance) return SystemHandle(id, icon);
    auto path = BundleFilePath(instance, icon ? res::FileKind::Icon : res::FileKind::Cursor, id);
    return path ? FromFile(*path, !icon, nullptr) : nullptr;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) { return Load(instance, name, false); }
HICON LoadIcon(HINSTANCE instance, const char* name) { return reinterpret_cast<HICON>(Load(instance, name, true)); }
HCURSOR LoadCursorFromFile(const std::string& path, std::string* error) { return FromFile(path, true, error); }
HICON LoadIconFromFile(const std::string& path, std::string* error) {
    return reinterpret_cast<HICON>(FromFile(path, false, error));
}

HICON CreateIconFromFileBytes(std::span<const uint8_t> bytes, const std::string& name, std::string* error) {
    auto shape = std::make_shared<CursorShape>();
    if (!ReadCursorFile(bytes, shape->image, error)) return nullptr;
    shape->name = name;
    return reinterpret_cast<HICON>(Register(shape, false));
}

// An unknown handle gives FALSE. A shared system handle gives TRUE but stays in the table. Any
// other handle is erased and stops being current. Holders of the shape from GetCursorShape keep it
// alive.
BOOL DestroyCursor(HCURSOR cursor) {
    auto& t = T();
    std::lock_guard lock(t.m);
    auto it = t.handles.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == t.handles.end()) return FALSE;
    if (!it->second.shared) {
        if (t.current == cursor) t.current = nullptr;
        t.handles.erase(it);
    }
    return TRUE;
}
BOOL DestroyIcon(HICON icon) { return DestroyCursor(reinterpret_cast<HCURSOR>(icon)); }

// The shape is returned as a shared pointer, so it outlives a later DestroyCursor for as long as
// the caller holds it.
std::shared_ptr<const CursorShape> GetCursorShape(HCURSOR cursor) {
    auto& t = T();
    std::lock_guard lock(t.m);
    auto it = t.handles.find(reinterpret_cast<uintptr_t>(cursor));
    return it == t.handles.end() ? nullptr : it->second.shape;
}

std::string CursorName(HCURSOR cursor) {
    auto shape = GetCursorShape(cursor);
    return shape ? shape->name : std::string();
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto shape = GetCursorShape(cursor);
    // An unknown handle is treated as null, and the presenter then receives a null shape.
    if (!shape) cursor = nullptr;
    HCURSOR previous;
    {
        auto& t = T();
        std::lock_guard lock(t.m);
        previous = t.current;
        t.current = cursor;
    }
    // The presenter is called outside the table lock, and only when the current cursor changes.
    if (previous != cursor) ActivePresenter().setCursor(shape.get());
    return previous;
}

HCURSOR GetCursor() {
    auto& t = T();
    std::lock_guard lock(t.m);
    return t.current;
}

BOOL DrawIconEx(HDC h, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH, UINT) {
    auto shape = GetCursorShape(reinterpret_cast<HCURSOR>(icon));
    if (!shape || shape->image.frames.empty()) return FALSE;
    const auto& img = shape->image;
    // `step` picks an entry of the frame sequence modulo its length, and the frame index is
    // clamped to the last frame. The brush and flags are not used.
    size_t frame = img.sequence.empty() ? 0 : img.sequence[step % img.sequence.size()];
    const Surface& src = *img.frames[std::min(frame, img.frames.size() - 1)].image;
    if (cx <= 0) cx = src.width();
    if (cy <= 0) cy = src.height();
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* target = dc ? TargetOf(dc) : nullptr;
    if (!target) return FALSE;
    Region clip = DeviceClip(dc);
    // The destination adds the DC's origin and viewport origin to (x, y).
    int dx = dc->origin.x + dc->st.viewportOrg.x + x, dy = dc->origin.y + dc->st.viewportOrg.y + y;
    pixman_image_set_clip_region32(target->image(), clip.raw());
    // A private view of the icon's pixels: the shared image is never changed.
    pixman_image_t* view = pixman_image_create_bits(PIXMAN_a8r8g8b8, src.width(), src.height(),
                                                    const_cast<uint32_t*>(src.pixels().data()), src.width() * 4);
    pixman_transform_t scale;
    // The pixman transform maps destination to source, so the factor is source size over drawn
    // size. Example: a 32-pixel icon drawn at 16 gives 2.0.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(src.width()) / cx),
                                pixman_double_to_fixed(double(src.height()) / cy));
    pixman_image_set_transform(view, &scale);
    pixman_image_composite32(PIXMAN_OP_OVER, view, nullptr, target->image(), 0, 0, 0, 0, dx, dy, cx, cy);
    pixman_image_unref(view);
    // The clip set above is removed again, so the target keeps no clip from this call.
    pixman_image_set_clip_region32(target->image(), nullptr);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

namespace detail {

HCURSOR SystemCursor(unsigned id) { return SystemHandle(id, false); }

LRESULT DefSetCursor(HWND hwnd, WPARAM w, LPARAM l) {
    // The low word is read as signed, so negative codes such as HTERROR are recognised.
    int hit = int(int16_t(LOWORD(uintptr_t(l))));
    // A child asks its parent first; a parent that sets the cursor ends the search.
    if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetParent(hwnd);
        // A TRUE reply from the parent's handler ends the search, and the child sets nothing.
        if (parent && SendMessage(parent, WM_SETCURSOR, w, l)) return TRUE;
    }
    unsigned shape = OCR_NORMAL;
    switch (hit) {
    case HTCLIENT:
        if (auto c = reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR))) {
            SetCursor(c);
            return TRUE;
        }
        // With no class cursor, HTCLIENT returns FALSE without setting any cursor.
        return FALSE;
    case HTLEFT:
    case HTRIGHT: shape = OCR_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = OCR_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = OCR_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = OCR_SIZENESW; break;
    case HTERROR: return FALSE;
    }
    // Border codes get sizing cursors and every other code gets the arrow. FALSE is still returned
    // after the cursor is set.
    SetCursor(SystemCursor(shape));
    return FALSE;
}

}  // namespace detail

}  // namespace platform::win

// Cursors and icons: the file reader's images and its refusals, the shape WM_SETCURSOR
// picks, system shapes, drawing icons, window icons, flashing captions, the last active
// popup and screen changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win/Cursor.h"
#include "platform/win/Resources.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/tests/CursorFiles.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;
namespace fs = std::filesystem;

namespace {

// Row by row, so (0,1) holds 0x80FFFFFF, which the reader must premultiply: 0xFF scaled by alpha
// 0x80 gives 0x80 in each channel, hence 0x80808080 below.
const std::vector<uint32_t> kTwoByTwo = {0xFFFF0000, 0x00000000, 0x80FFFFFF, 0xFF0000FF};

// Covers the three readable forms: a 32-bit cursor with a hot spot, a one-bit icon with a colour
// table and mask, and animated cursors with and without their own sequence and rate tables.
TEST(CursorFile, ReadsStillAndAnimatedImages) {
    CursorFileImage img;
    std::string error;
    // Type 2 makes a cursor and type 1 an icon, as isCursor shows; the trailing 1, 1 comes back as
    // the frame's hot spot.
    ASSERT_TRUE(ReadCursorFile(IconFile(2, 2, 2, 32, kTwoByTwo, 1, 1), img, &error)) << error;
    ASSERT_EQ(img.frames.size(), 1u);
    EXPECT_TRUE(img.isCursor);
    EXPECT_EQ(img.frames[0].hotSpot, (POINT{1, 1}));
    const Surface& s = *img.frames[0].image;
    EXPECT_EQ(s.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s.at(1, 0), 0u);
    EXPECT_EQ(s.at(0, 1), 0x80808080u);  // premultiplied
    EXPECT_EQ(s.at(1, 1), 0xFF0000FFu);

    // One bit per pixel: colours from the table, clear where the mask is set.
    ASSERT_TRUE(ReadCursorFile(IconFile(1, 2, 2, 1, {0xFFFFFFFF, 0, 0xFF000000, 0xFFFFFFFF}), img, &error)) << error;
    EXPECT_FALSE(img.isCursor);
    EXPECT_EQ(img.frames[0].image->at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.frames[0].image->at(1, 0), 0u);
    EXPECT_EQ(img.frames[0].image->at(0, 1), 0xFF000000u);

    // Frame a carries hot spot (0,1); frame b is solid opaque green with no hot spot given.
    auto a = IconFile(2, 2, 2, 32, kTwoByTwo, 0, 1), b = IconFile(2, 2, 2, 32, std::vector<uint32_t>(4, 0xFF00FF00));
    // Three steps over two frames, with an explicit sequence {1, 0, 1} and per-step jiffies {2, 4,
    // 8}, both read back unchanged.
    ASSERT_TRUE(ReadCursorFile(AniFile({a, b}, 3, {1, 0, 1}, {2, 4, 8}), img, &error)) << error;
    EXPECT_EQ(img.frames.size(), 2u);
    EXPECT_EQ(img.sequence, (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(img.jiffies, (std::vector<uint32_t>{2, 4, 8}));
    EXPECT_EQ(img.frames[0].hotSpot, (POINT{0, 1}));
    // With no sequence and no rate table the reader numbers the steps 0 and 1 in frame order and
    // gives every step the default rate, 7 here.
    ASSERT_TRUE(ReadCursorFile(AniFile({a, b}, 2, {}, {}, 7), img, &error)) << error;
    EXPECT_EQ(img.sequence, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(img.jiffies, (std::vector<uint32_t>{7, 7}));
}

// Round trips EncodeIconFile through the reader; a side of 257 must yield no bytes at all rather
// than a file the reader would refuse.
TEST(CursorFile, WrittenIconsReadBackPixelForPixel) {
    struct Case {
        int w, h;
        bool written;
    };
    for (Case c : {Case{1, 1, true}, Case{42, 42, true}, Case{153, 95, true}, Case{256, 256, true}, Case{257, 4, false}}) {
        Surface picture(c.w, c.h, 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if ((x + y) % 3) picture.at(x, y) = 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y % 256);
        const auto bytes = EncodeIconFile(picture);
        // An empty vector is how the encoder refuses a picture.
        ASSERT_EQ(!bytes.empty(), c.written) << c.w;
        if (!c.written) continue;
        CursorFileImage img;
        std::string error;
        ASSERT_TRUE(ReadCursorFile(bytes, img, &error)) << c.w << ": " << error;
        ASSERT_EQ(img.frames.size(), 1u);
        const Surface& back = *img.frames[0].image;
        ASSERT_EQ(back.width(), c.w);
        ASSERT_EQ(back.height(), c.h);
        EXPECT_EQ(back.pixels(), picture.pixels()) << c.w;
    }
}

// Little-endian read; past the end it returns a fixed value instead of reading out of bounds, so a
// short buffer fails the comparisons instead of overrunning.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
                              : 0xDEADBEEF;
}
// Goes through U32At, so a 16-bit field still needs four bytes after its offset.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(U32At(b, at) & 0xFFFF); }
// Four raw bytes as text, for comparing RIFF chunk tags.
std::string TagAt(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? std::string(b.begin() + long(at), b.begin() + long(at) + 4) : "";
}

// Written cursors and animated cursors hold the fields where the public layout puts them
// (checked byte by byte, not only through our own reader) and read back as drawn.
TEST(CursorFile, WrittenCursorsAndAnimationsFollowTheFileLayout) {
    // Frame a is opaque and uniform; frame b is clear except one white pixel at its bottom-right,
    // so the two frames cannot be confused on read-back.
    const auto a = std::make_shared<Surface>(3, 2, 0xFF102030u), b = std::make_shared<Surface>(3, 2, 0u);
    b->at(2, 1) = 0xFFFFFFFFu;
    const auto cur = EncodeCursorFile(*a, {2, 1});
    // 6-byte header, one 16-byte directory entry, a 40-byte BITMAPINFOHEADER, 24 bytes of 32-bit
    // colour, then the one-bit mask with each 3-pixel row padded to 4 bytes: 6 + 16 + 40 + 24 + 8
    // = 94.
    ASSERT_EQ(cur.size(), 6u + 16 + 40 + 3 * 2 * 4 + 4 * 2);
    EXPECT_EQ(U16At(cur, 0), 0);   // reserved
    EXPECT_EQ(U16At(cur, 2), 2);   // a cursor
    EXPECT_EQ(U16At(cur, 4), 1);   // one image
    EXPECT_EQ(cur[6], 3);          // width
    EXPECT_EQ(cur[7], 2);          // height
    EXPECT_EQ(U16At(cur, 10), 2);  // hot spot
    EXPECT_EQ(U16At(cur, 12), 1);
    // Everything after the 22 bytes of header and directory, 72 bytes here.
    EXPECT_EQ(U32At(cur, 14), cur.size() - 22);  // image bytes
    EXPECT_EQ(U32At(cur, 18), 22u);              // image offset
    EXPECT_EQ(U32At(cur, 22), 40u);              // BITMAPINFOHEADER, twice the height
    // The height field, 8 bytes into the bitmap header, counts colour and mask together: 4 for a
    // 2-high image.
    EXPECT_EQ(U32At(cur, 30), 4u);
    // A hot spot must lie inside the image, from 0 to width - 1 and height - 1; x 3 on a 3-wide
    // image is already outside.
    EXPECT_TRUE(EncodeCursorFile(*a, {3, 0}).empty());  // hot spot outside
    EXPECT_TRUE(EncodeCursorFile(*a, {0, -1}).empty());

    const std::vector<CursorFrame> frames{{a, {2, 1}}, {b, {0, 0}}};
    const auto ani = EncodeAnimatedCursorFile(frames, 9);
    const size_t icon1 = 6 + 16 + 40 + 3 * 2 * 4 + 4 * 2;
    // RIFF header and ACON form (12), anih chunk header (8) and its 36-byte body, LIST header with
    // fram (12), then per frame an 8-byte icon chunk header plus the 94-byte cursor: 272 bytes.
    ASSERT_EQ(ani.size(), 12u + 8 + 36 + 12 + 2 * (8 + icon1));
    struct Field {
        size_t at;
        const char* tag;  // or null: the number
        uint32_t value;
    } const layout[] = {{0, "RIFF", 0},   {4, nullptr, uint32_t(ani.size() - 8)},
                        {8, "ACON", 0},   {12, "anih", 0},
                        {16, nullptr, 36}, {20, nullptr, 36},  // chunk size, then the header's own
                        {24, nullptr, 2}, {28, nullptr, 2},    // frames, steps
                        {48, nullptr, 9}, {52, nullptr, 1},    // rate, flags: icon frames
                        {56, "LIST", 0},  {60, nullptr, uint32_t(ani.size() - 64)},
                        {64, "fram", 0},  {68, "icon", 0},
                        {72, nullptr, uint32_t(icon1)}, {76 + icon1, "icon", 0}};
    // SCOPED_TRACE names the offset of any field that differs; tagged entries compare four bytes,
    // the rest one little-endian number.
    for (const Field& f : layout) {
        SCOPED_TRACE(f.at);
        if (f.tag) EXPECT_EQ(TagAt(ani, f.at), f.tag);
        else EXPECT_EQ(U32At(ani, f.at), f.value);
    }
    // The first icon chunk's payload must be byte for byte what EncodeCursorFile writes for the
    // same frame.
    EXPECT_EQ(std::vector<uint8_t>(ani.begin() + 76, ani.begin() + 76 + long(icon1)), cur);

    CursorFileImage img;
    std::string error;
    // No seq or rate chunk was written, so the reader falls back to steps 0 and 1 with the header
    // rate 9 on each.
    ASSERT_TRUE(ReadCursorFile(ani, img, &error)) << error;
    ASSERT_EQ(img.frames.size(), 2u);
    EXPECT_EQ(img.frames[0].hotSpot, (POINT{2, 1}));
    EXPECT_EQ(img.frames[0].image->pixels(), a->pixels());
    EXPECT_EQ(img.frames[1].image->pixels(), b->pixels());
    EXPECT_EQ(img.sequence, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(img.jiffies, (std::vector<uint32_t>{9, 9}));

    // An animation needs at least one frame, a nonzero rate, and every hot spot inside its frame.
    EXPECT_TRUE(EncodeAnimatedCursorFile({}, 9).empty());
    EXPECT_TRUE(EncodeAnimatedCursorFile(frames, 0).empty());
    EXPECT_TRUE(EncodeAnimatedCursorFile({{a, {5, 5}}}, 9).empty());
}

// Every damaged input must fail, name its reason in the error text and leave no frames behind, the
// same rule the fuzz target enforces.
TEST(CursorFile, RefusesDamagedFilesWithAReason) {
    auto good = IconFile(2, 2, 2, 32, kTwoByTwo);
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    // The comma operator resizes the copy to n bytes and then returns it.
    auto cut = [](std::vector<uint8_t> f, size_t n) { return f.resize(n), f; };
    auto frame = IconFile(2, 2, 2, 32, kTwoByTwo);
    // Copies the whole anih chunk (bytes 12 to 56: its 8-byte header and 36-byte body) right after
    // itself, then rewrites the RIFF size little-endian so the duplicate is the only fault.
    auto twoHeaders = [&] {  // a second header could change the step count under the tables
        auto f = AniFile({frame}, 1, {}, {});
        std::vector<uint8_t> header(f.begin() + 12, f.begin() + 56);
        f.insert(f.begin() + 56, header.begin(), header.end());
        uint32_t riff = uint32_t(f.size() - 8);
        for (int k = 0; k < 4; ++k) f[size_t(4 + k)] = uint8_t(riff >> (8 * k));
        return f;
    };
    auto patchedAni = [&](size_t at, std::vector<uint8_t> bytes) {  // in the header of a one-frame file
        auto f = AniFile({frame}, 1, {}, {});
        std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
        return f;
    };
    // Icon offsets: 2 type, 4 image count, 14 image size, 18 image offset, and from 22 the bitmap
    // header with width at +4, bit depth at +14 and compression at +16; 48 bytes claimed is less
    // than the 72 the image needs, and byte 24 of an animation is its frame count.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "truncated"},
        {"wrong type", patched(2, {3, 0}), "not an icon or cursor"},
        {"no images", patched(4, {0, 0}), "without images"},
        {"directory cut", cut(good, 12), "directory truncated"},
        {"image outside", patched(18, {0xF0, 0xFF, 0, 0}), "outside the file"},
        {"bits cut", patched(14, {48, 0, 0, 0}), "bits truncated"},
        {"file cut", cut(good, good.size() - 20), "outside the file"},
        {"bad depth", patched(22 + 14, {7, 0}), "bits per pixel"},
        {"zero width", patched(22 + 4, {0, 0, 0, 0}), "out of range"},
        {"huge width", patched(22 + 4, {0, 0x10, 0, 0}), "out of range"},
        {"compressed", patched(22 + 16, {1, 0, 0, 0}), "compressed"},
        {"png inside", patched(22, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}), "PNG"},
        {"ani missing frames", patchedAni(24, {2}), "1 of 2"},
        {"ani frame count 0", AniFile({}, 1, {}, {}), "frame count 0"},
        {"ani sequence out of range", AniFile({frame, frame}, 2, {0, 5}, {}), "names frame 5"},
        {"ani short table", AniFile({frame, frame}, 3, {0, 1}, {}), "shorter than its steps"},
        {"ani steps without sequence", AniFile({frame, frame}, 3, {}, {}), "without a sequence"},
        {"ani raw frames", AniFile({frame}, 1, {}, {}, 6, 0), "raw frames"},
        {"ani two headers", twoHeaders(), "two headers"},
        {"ani bad frame", AniFile({cut(frame, 30)}, 1, {}, {}), "frame 0"},
        {"ani chunk past end", cut(AniFile({frame}, 1, {}, {}), 70), "past the end"},
        {"riff not acon", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no ACON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CursorFileImage img;
        std::string error;
        EXPECT_FALSE(ReadCursorFile(c.bytes, img, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(img.frames.empty());
    }
}

// Leaves WM_SETCURSOR to the default handling, so the class cursor or a parent's answer decides.
LRESULT PlainProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }

// Sets the wait cursor itself over its client area.
LRESULT BusyProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Only the client area; on borders the default handling still picks the sizing shapes.
    if (msg == WM_SETCURSOR && LOWORD(uintptr_t(l)) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    return DefWindowProc(h, msg, w, l);
}

// Answers sizing codes on its border, as skinned panels with their own frames do.
LRESULT EdgeProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Replaces a plain border hit with a sizing code when the point lies within 4 pixels of an
    // edge; bottom-right is the only corner tested, so another corner falls to bottom, left or
    // right first, and top-left yields HTLEFT.
    if (msg == WM_NCHITTEST) {
        LRESULT hit = DefWindowProc(h, msg, w, l);
        if (hit != HTBORDER) return hit;
        RECT r;
        GetWindowRect(h, &r);
        int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        bool left = x < r.left + 4, right = x >= r.right - 4, top = y < r.top + 4, bottom = y >= r.bottom - 4;
        if (bottom && right) return HTBOTTOMRIGHT;
        if (bottom) return HTBOTTOM;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        return top ? HTTOP : HTBORDER;
    }
    return DefWindowProc(h, msg, w, l);
}

// Each test gets a fresh 800 x 600 headless presenter; the four classes are registered together
// only while HandWnd is still unknown, so later tests reuse them.
class Cursors : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<HeadlessPresenter>(800, 600);
        presenter = p.get();
        SetPresenter(std::move(p));
        WNDCLASS wc;
        if (!GetClassInfo(nullptr, "HandWnd", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = PlainProc;
            wc.hCursor = LoadCursor(nullptr, IDC_HAND);
            wc.lpszClassName = "HandWnd";
            RegisterClass(wc);
            // The same WNDCLASS is reused: only the procedure, cursor and name change between
            // registrations, and BusyWnd and BareWnd get no class cursor.
            wc.lpfnWndProc = BusyProc;
            wc.hCursor = nullptr;
            wc.lpszClassName = "BusyWnd";
            RegisterClass(wc);
            wc.lpfnWndProc = PlainProc;
            wc.lpszClassName = "BareWnd";
            RegisterClass(wc);
            wc.lpfnWndProc = EdgeProc;
            wc.hCursor = LoadCursor(nullptr, IDC_HAND);
            wc.lpszClassName = "EdgeWnd";
            RegisterClass(wc);
        }
    }
    // Pending messages are handled and the cursor cleared before the presenter that shows it is
    // dropped.
    void TearDown() override {
        Pump();
        SetCursor(nullptr);
        SetPresenter(nullptr);
    }
    // Pumping lets WM_NCHITTEST and WM_SETCURSOR run before the caller reads the shape.
    void MoveTo(int x, int y) {
        input::MouseMove(x, y);
        Pump();
    }
    HeadlessPresenter* presenter = nullptr;
};

TEST_F(Cursors, ShapeFollowsWmSetCursor) {
    // The window covers screen x 100 to 399 and y 100 to 299, so the border steps below use fixed
    // screen points within 4 pixels of those edges.
    HWND top = CreateWindow("EdgeWnd", "top", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
    HWND busy = CreateWindow("BusyWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
    HWND bare = CreateWindow("BareWnd", "", WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, top, nullptr, nullptr, nullptr);
    Pump();
    RECT client;
    GetClientRect(top, &client);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    struct Step {
        const char* where;
        int x, y;
        const char* shape;
    } steps[] = {
        {"client of the top window: its class cursor", origin.x + 200, origin.y + 150, "hand"},
        {"child that sets its own", origin.x + 20, origin.y + 20, "wait"},
        {"child without a class cursor: the parent's answer", origin.x + 110, origin.y + 20, "hand"},
        {"left border", 101, 200, "size-we"},
        {"bottom border", 250, 299, "size-ns"},
        {"bottom-right corner", 399, 299, "size-nwse"},
        {"top border", 250, 101, "size-ns"},
        {"client again", origin.x + 200, origin.y + 150, "hand"},
    };
    // Both the layer's current cursor and what the presenter shows must agree at every step.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.where);
        MoveTo(s.x, s.y);
        EXPECT_EQ(CursorName(GetCursor()), s.shape);
        EXPECT_EQ(presenter->cursorName(), s.shape);
    }
    // With the capture held nothing asks: the shape stays.
    SetCapture(busy);
    MoveTo(origin.x + 200, origin.y + 150);
    // Set while the capture is held, the cross survives a move over the busy child, whose
    // procedure would otherwise choose wait.
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    MoveTo(origin.x + 20, origin.y + 20);
    EXPECT_EQ(CursorName(GetCursor()), "cross");
    ReleaseCapture();
    DestroyWindow(bare);
    DestroyWindow(top);
}

// System shapes come back as the same handle on every load, and destroying one leaves it usable; a
// cursor loaded from a file is owned, so destroying it works once and clears it from the screen.
TEST_F(Cursors, SystemShapesAreSharedAndFileCursorsAreOwned) {
    struct Case {
        const char* id;
        const char* name;
    } cases[] = {{IDC_ARROW, "arrow"},     {IDC_IBEAM, "ibeam"},     {IDC_WAIT, "wait"},       {IDC_CROSS, "cross"},
                 {IDC_UPARROW, "up-arrow"}, {IDC_SIZENWSE, "size-nwse"}, {IDC_SIZENESW, "size-nesw"},
                 {IDC_SIZEWE, "size-we"},  {IDC_SIZENS, "size-ns"},  {IDC_SIZEALL, "size-all"}, {IDC_NO, "no"},
                 {IDC_HAND, "hand"},       {IDC_APPSTARTING, "app-starting"}, {IDC_HELP, "help"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HCURSOR h = LoadCursor(nullptr, c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(CursorName(h), c.name);
        EXPECT_EQ(LoadCursor(nullptr, c.id), h);
        auto shape = GetCursorShape(h);
        ASSERT_TRUE(shape);
        const CursorFrame& f = shape->image.frames[0];
        // Reads the first frame at its own hot spot; a zero alpha there would mean the shape
        // points from a clear pixel.
        uint32_t hot = f.image->at(f.hotSpot.x, f.hotSpot.y);
        EXPECT_NE(hot >> 24, 0u) << "hot spot on a drawn pixel";
        EXPECT_TRUE(DestroyCursor(h));
        EXPECT_EQ(CursorName(h), c.name);  // shared shapes survive
    }
    // An unknown numeric id and a plain string that is no IDC id both load nothing.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "arrow"), nullptr);

    fs::path dir = fs::path(testing::TempDir()) / "cursor-files";
    fs::create_directories(dir);
    auto bytes = AniFile({IconFile(2, 2, 2, 32, kTwoByTwo)}, 1, {}, {});
    // One valid one-frame animation and one text file that no reader accepts.
    std::ofstream(dir / "waiting.ani", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    std::ofstream(dir / "bad.cur") << "not a cursor";
    std::string error;
    // A loaded file cursor is named after its file name, and that name reaches the presenter once
    // it is set.
    HCURSOR file = LoadCursorFromFile((dir / "waiting.ani").string(), &error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(CursorName(file), "waiting.ani");
    SetCursor(file);
    EXPECT_EQ(presenter->cursorName(), "waiting.ani");
    EXPECT_TRUE(DestroyCursor(file));
    EXPECT_EQ(GetCursor(), nullptr);  // the shown cursor went with it
    EXPECT_FALSE(DestroyCursor(file));
    EXPECT_EQ(LoadCursorFromFile((dir / "bad.cur").string(), &error), nullptr);
    EXPECT_NE(error.find("bad.cur"), std::string::npos);
    fs::remove_all(dir);
}

// The error icon drawn at (4,4) onto white must be red in its ring, 16 pixels across and 4 down,
// while its clear corner and the untouched area stay white.
TEST_F(Cursors, IconsDrawAndBelongToWindows) {
    HICON error = LoadIcon(nullptr, IDI_ERROR);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(CursorName(reinterpret_cast<HCURSOR>(error)), "error");
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIcon(dc, 4, 4, error));
    COLORREF ring = GetPixel(dc, 4 + 16, 4 + 4), corner = GetPixel(dc, 4, 4), outside = GetPixel(dc, 38, 38);
    EXPECT_GT(GetRValue(ring), 150);
    EXPECT_LT(GetGValue(ring), 80);
    EXPECT_EQ(corner, RGB(255, 255, 255));  // clear corners show what lies beneath
    EXPECT_EQ(outside, RGB(255, 255, 255));
    // Scaled to 8 x 8 at the origin, the information icon ends at x 7, so (12,2) keeps the white
    // fill.
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, LoadIcon(nullptr, IDI_INFORMATION), 8, 8, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 12, 2), RGB(255, 255, 255)) << "scaled to 8 x 8";
    EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);

    HWND w = CreateWindow("BareWnd", "iconic", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                          nullptr);
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    // WM_SETICON returns the icon it replaces: nothing the first time, then the application icon;
    // the big slot stays empty.
    EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app)), 0);
    EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(error)), reinterpret_cast<LRESULT>(app));
    EXPECT_EQ(SendMessage(w, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(error));
    EXPECT_EQ(SendMessage(w, WM_GETICON, ICON_BIG, 0), 0);
    Pump();
    DestroyWindow(w);
}

LRESULT DisplayProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // wParam carries bits per pixel, lParam the width in its low word and the height in its high
    // word.
    if (msg == WM_DISPLAYCHANGE)
        Log(GetWindowTextString(h) + " display " + std::to_string(w) + " " + std::to_string(LOWORD(uintptr_t(l))) + "x" +
            std::to_string(HIWORD(uintptr_t(l))));
    return DefWindowProc(h, msg, w, l);
}

// Top-level windows hear of the new screen whether visible or not, children do not; the trace is
// sorted because the delivery order is not fixed.
TEST_F(Cursors, TopLevelWindowsHearOfScreenChanges) {
    EnsureClass("DisplayWnd", DisplayProc);
    HWND a = CreateWindow("DisplayWnd", "a", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindow("DisplayWnd", "b", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindow("DisplayWnd", "child", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, b, nullptr, nullptr, nullptr);
    // Drops whatever creating the windows logged, so only the screen change is compared.
    TakeTrace();
    presenter->setScreen(1280, 1024, 16);
    auto trace = TakeTrace();
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, (std::vector<std::string>{"a display 16 1280x1024", "b display 16 1280x1024"}));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    DestroyWindow(child);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(Cursors, FlashingAndTheLastActivePopup) {
    HWND owner = CreateWindow("BareWnd", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
    SetActiveWindow(owner);
    EXPECT_TRUE(FlashWindow(owner, TRUE));    // was drawn active
    EXPECT_FALSE(FlashWindow(owner, TRUE));   // now drawn inactive
    EXPECT_TRUE(FlashWindow(owner, FALSE));   // back to its real state
    EXPECT_TRUE(FlashWindow(owner, FALSE));
    EXPECT_EQ(presenter->flashCount(owner), 2);
    EXPECT_FALSE(FlashWindow(nullptr, TRUE));

    // With no popup activated yet, the owner answers for itself.
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    HWND p1 = CreateWindow("BareWnd", "p1", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
    HWND p2 = CreateWindow("BareWnd", "p2", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, p1, nullptr, nullptr, nullptr);
    SetActiveWindow(p1);
    SetActiveWindow(owner);
    // p1 stays the last active popup after the owner is activated again.
    EXPECT_EQ(GetLastActivePopup(owner), p1);
    SetActiveWindow(p2);  // owned by p1, which is owned by owner
    EXPECT_EQ(GetLastActivePopup(owner), p2);
    EXPECT_EQ(GetLastActivePopup(p1), p2);
    // A hidden, disabled or destroyed last popup makes the owner answer for itself again.
    ShowWindow(p2, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    ShowWindow(p2, SW_SHOW);
    EnableWindow(p2, FALSE);
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    EnableWindow(p2, TRUE);
    DestroyWindow(p2);
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    EXPECT_EQ(GetLastActivePopup(nullptr), nullptr);
    DestroyWindow(p1);
    DestroyWindow(owner);
}

}  // namespace

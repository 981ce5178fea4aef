// The card image: the three texts drawn into the background in their fonts and colours,
// only inside their rectangles, the message with the edit box's own line breaks and
// margins; then written as a JPEG that replaces the old one only when complete.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "modules/card/view/BitmapJpeg.h"
#include "modules/card/view/CTextFont.h"
#include "modules/card/view/CardImage.h"
#include "platform/image/ImageLibrary.h"
#include "platform/win/Controls.h"
#include "platform/win/tests/WinTestSupport.h"
#include "platform/io/TempDir.h"

using namespace platform::win;
using namespace card::view;
using card::settings::FontInfo;

namespace {

constexpr COLORREF kBack = RGB(230, 220, 200);
constexpr int kWidth = 400, kHeight = 300;

// The pixels of a bitmap, top row first, as COLORREF values.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap, int w, int h) {
    std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
    BITMAPINFO info;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, UINT(h), bgra.data(), &info, DIB_RGB_COLORS), h);
    ReleaseDC(nullptr, screen);
    std::vector<COLORREF> out(size_t(w) * size_t(h));
    for (size_t i = 0; i < out.size(); ++i) out[i] = RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]);
    return out;
}

LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }

class CardImage : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::EnsureClass("CardImageParent", ParentProc);
        parent = CreateWindowEx(0, "CardImageParent", "card", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                nullptr, nullptr, nullptr);
        HDC screen = GetDC(nullptr);
        background = CreateCompatibleBitmap(screen, kWidth, kHeight);
        ReleaseDC(nullptr, screen);
        ClearBackground();
        std::string pattern = platform::io::SystemTempPath() + "/card-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        if (edit) DestroyWindow(edit);
        DestroyWindow(parent);
        DeleteObject(background);
        wintest::Pump();
        std::filesystem::remove_all(folder);
    }
    // The background all in the background colour again.
    void ClearBackground() {
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, background);
        HBRUSH brush = CreateSolidBrush(kBack);
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(mem, &all, brush);
        DeleteObject(brush);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    // The message edit box over rect, in the message's font, holding text.
    HWND MessageEdit(const RECT& r, const FontInfo& font, const std::string& text, int margins = -1) {
        HDC dc = GetDC(parent);
        editFont.Create(dc, font.face.c_str(), 10 * font.size, 10 * font.size, FontStyleOf(font));
        ReleaseDC(parent, dc);
        edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        SendMessage(edit, WM_SETFONT, WPARAM(editFont.Handle()), 0);
        if (margins >= 0)
            SendMessage(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                        MAKELPARAM(unsigned(margins), unsigned(margins)));
        SetWindowText(edit, text.c_str());
        return edit;
    }
    static FontInfo Font(const char* face, int size, int bold, int italic, int underline, COLORREF color) {
        FontInfo f;
        f.face = face;
        f.size = size;
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
        f.color = color;
        return f;
    }
    HWND parent = nullptr, edit = nullptr;
    HBITMAP background = nullptr;
    CTextFont editFont;
    std::string folder;
};

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST_F(CardImage, ThreeTextsChangeOnlyTheirRectanglesMainlyToTheirColours) {
    CardImageTexts texts;
    texts.receiver = {"Dear Ann,", Font("Arial", 16, 1, 0, 0, RGB(200, 0, 0)), {20, 20, 200, 50}};
    texts.message = {"", Font("Arial", 12, 0, 0, 0, RGB(0, 0, 180)), {20, 70, 360, 230}};
    texts.sender = {"Bob", Font("Arial", 14, 0, 1, 1, RGB(0, 140, 0)), {220, 250, 380, 285}};
    texts.message.edit = MessageEdit(texts.message.rect, texts.message.font,
                                    "Many happy returns of the day, and a year full of good things to come.");
    ASSERT_GE(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
    std::string jpeg = folder + "/back.jpg";
    std::string error;
    ASSERT_EQ(DrawCardImage(nullptr, background, texts, jpeg.c_str(), &error), 1) << error;

    std::vector<COLORREF> px = PixelsOf(background, kWidth, kHeight);
    LRESULT margins = SendMessage(edit, EM_GETMARGINS, 0, 0);
    RECT messageArea = texts.message.rect;
    messageArea.right += HIWORD(uintptr_t(margins));
    struct Area {
        const char* name;
        RECT rect;
        COLORREF color;
        int changed = 0, inColor = 0;
    } areas[] = {{"receiver", texts.receiver.rect, RGB(200, 0, 0)},
                 {"message", messageArea, RGB(0, 0, 180)},
                 {"sender", texts.sender.rect, RGB(0, 140, 0)}};
    int strays = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            COLORREF c = px[size_t(y) * kWidth + size_t(x)];
            if (c == kBack) continue;
            Area* in = nullptr;
            for (Area& a : areas)
                if (Inside(a.rect, x, y)) in = &a;
            if (!in) {
                ++strays;
                continue;
            }
            ++in->changed;
            in->inColor += c == in->color;
        }
    EXPECT_EQ(strays, 0);
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        EXPECT_GT(a.changed, 30);
        EXPECT_GE(a.inColor * 10, a.changed * 9);
    }

    // The file is the picture: its size, and the background where no text is.
    platform::image::Picture pic;
    ASSERT_TRUE(platform::image::ReadPictureFile(jpeg, "RGB", pic, &error)) << error;
    ASSERT_EQ(pic.width, kWidth);
    ASSERT_EQ(pic.height, kHeight);
    const uint8_t* p = &pic.pixels[(size_t(5) * kWidth + 390) * 3];
    EXPECT_NEAR(p[0], 230, 4);
    EXPECT_NEAR(p[1], 220, 4);
    EXPECT_NEAR(p[2], 200, 4);
}

// A user's "&" is a letter like any other in each of the three texts: drawn alone it leaves
// ink in its rectangle (read as a mark for the next letter it would leave none).
TEST_F(CardImage, AnAmpersandIsDrawnAsTyped) {
    const FontInfo font = Font("Arial", 20, 0, 0, 0, RGB(0, 0, 0));
    const RECT receiver{20, 20, 200, 60}, message{20, 80, 360, 200}, sender{220, 230, 380, 280};
    struct Case {
        const char* name;
        CardImageText CardImageTexts::*field;
        RECT rect;
    };
    const Case cases[] = {
        {"receiver", &CardImageTexts::receiver, receiver},
        {"message", &CardImageTexts::message, message},
        {"sender", &CardImageTexts::sender, sender},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardImageTexts texts;
        texts.receiver = {"", font, receiver};
        texts.message = {"", font, message};
        texts.sender = {"", font, sender};
        (texts.*c.field).text = "&";
        ClearBackground();
        ASSERT_EQ(DrawCardTexts(nullptr, background, texts), 1);
        const std::vector<COLORREF> px = PixelsOf(background, kWidth, kHeight);
        int ink = 0;
        for (int y = c.rect.top; y < c.rect.bottom; ++y)
            for (int x = c.rect.left; x < c.rect.right; ++x) ink += px[size_t(y) * kWidth + size_t(x)] != kBack;
        EXPECT_GT(ink, 10);
    }
}

// Capitals with accents keep their accents whole in the card picture, bold or not, in each
// text's box: the box holds every pixel of the text drawn without any clipping (none of the
// accents cut off above the font's cell, so "É" never turns into a dotted "Ė"), the box's
// top row stays clear (a card's frame line runs there), and the text starts at its edit
// box's left margin as the field shows it, not on the box's border.
TEST_F(CardImage, CapitalAccentsStayWholeInsideTheirBoxesFromTheLeftMargin) {
    const char* const text = "Liebe Oma \xC3\x89lise \xC3\x82\xC3\x96\xC3\x9B";
    const RECT receiver{20, 20, 380, 60}, message{20, 80, 380, 200}, sender{20, 230, 380, 280};
    const struct {
        const char* name;
        CardImageText CardImageTexts::*field;
        RECT rect;
    } fields[] = {{"receiver", &CardImageTexts::receiver, receiver},
                  {"message", &CardImageTexts::message, message},
                  {"sender", &CardImageTexts::sender, sender}};
    const struct {
        const char* face;
        int size;
        int bold;
    } fonts[] = {{"Arial", 12, 0}, {"Arial", 16, 1}, {"Arial", 24, 0}, {"Times New Roman", 16, 0},
                 {"Times New Roman", 20, 1}, {"Verdana", 14, 0}};
    // Ink in r: pixels, first and last row, first column.
    struct Ink {
        int pixels = 0, top = INT_MAX, bottom = INT_MIN, left = INT_MAX;
    };
    const auto inkIn = [&](const RECT& r) {
        const std::vector<COLORREF> px = PixelsOf(background, kWidth, kHeight);
        Ink ink;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (px[size_t(y) * kWidth + size_t(x)] != kBack) {
                    ++ink.pixels;
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ink.left = std::min(ink.left, x);
                }
        return ink;
    };
    for (const auto& f : fonts) {
        const FontInfo font = Font(f.face, f.size, f.bold, 0, 0, RGB(0, 0, 0));
        // The text as the font draws it with nothing in its way, its cell's top left at (40, 40).
        ClearBackground();
        {
            HDC mem = CreateCompatibleDC(nullptr);
            HGDIOBJ oldBitmap = SelectObject(mem, background);
            CTextFont whole;
            whole.Create(mem, f.face, 10 * f.size, 10 * f.size, FontStyleOf(font));
            HGDIOBJ oldFont = SelectObject(mem, whole.Handle());
            SetBkMode(mem, TRANSPARENT);
            SetTextColor(mem, RGB(0, 0, 0));
            TextOut(mem, 40, 40, text, int(std::strlen(text)));
            SelectObject(mem, oldFont);
            SelectObject(mem, oldBitmap);
            DeleteDC(mem);
        }
        const Ink reference = inkIn({0, 0, kWidth, kHeight});
        ASSERT_GT(reference.pixels, 50);
        for (const auto& c : fields) {
            SCOPED_TRACE(std::string(c.name) + " " + f.face + " " + std::to_string(f.size) + (f.bold ? " bold" : ""));
            ClearBackground();
            CardImageTexts texts;
            texts.receiver = {"", font, receiver};
            texts.message = {"", font, message};
            texts.sender = {"", font, sender};
            (texts.*c.field).text = text;
            (texts.*c.field).edit = MessageEdit(c.rect, font, text);
            const int margin = LOWORD(uintptr_t(SendMessage(edit, EM_GETMARGINS, 0, 0)));
            ASSERT_GT(margin, 0);
            ASSERT_EQ(DrawCardTexts(nullptr, background, texts), 1);
            const Ink drawn = inkIn(c.rect);
            EXPECT_EQ(drawn.pixels, reference.pixels) << "the text is not whole inside its box";
            EXPECT_EQ(drawn.bottom - drawn.top, reference.bottom - reference.top) << "accents cut off";
            EXPECT_GT(drawn.top, c.rect.top) << "ink on the box's top edge";
            EXPECT_EQ(drawn.left - c.rect.left, margin + reference.left - 40) << "not at the left margin";
            DestroyWindow(edit);
            edit = nullptr;
            editFont.Release();
        }
    }
}

// The rows that hold text in [left, right) x [top, bottom): runs of rows, as (first, last).
std::vector<std::pair<int, int>> LineBands(const std::vector<COLORREF>& px, const RECT& r, int* leftmost) {
    std::vector<std::pair<int, int>> bands;
    *leftmost = r.right;
    for (int y = r.top; y < r.bottom; ++y) {
        bool ink = false;
        for (int x = r.left; x < r.right; ++x)
            if (px[size_t(y) * kWidth + size_t(x)] != kBack) {
                ink = true;
                *leftmost = std::min(*leftmost, x);
            }
        if (!ink) continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.push_back({y, y});
    }
    return bands;
}

TEST_F(CardImage, MessageShowsTheEditBoxLinesFromItsLeftMargin) {
    struct Case {
        const char* name;
        std::string text;
        int margins;  // -1: the edit box's own
        int lines;
    };
    const Case cases[] = {
        {"three wrapped lines", "aaaa cccc eeee", -1, 3},
        {"three hard lines", "mmm\r\nnn\r\nuuuu", -1, 3},
        {"a hard break, then wrapping", "aaaa\r\ncccc eeee", -1, 3},
        {"wide margins", "aaaa cccc eeee", 12, 3},
        {"one line", "aaaa", -1, 1},
    };
    FontInfo font = Font("Arial", 20, 0, 0, 0, RGB(0, 0, 0));
    // Wide enough for one word and a blank, not for two words.
    HDC dc = CreateCompatibleDC(nullptr);
    CTextFont measure;
    measure.Create(dc, "Arial", 200, 200, 0);
    HGDIOBJ old = SelectObject(dc, measure.Handle());
    SIZE word;
    GetTextExtentPoint32(dc, "aaaa ", 5, &word);
    SelectObject(dc, old);
    DeleteDC(dc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int margins = c.margins < 0 ? 2 : c.margins;
        RECT r{40, 40, 40 + word.cx + 2 * margins + 1, 280};
        CardImageTexts texts;
        texts.message = {"", font, r};
        texts.message.edit = MessageEdit(r, font, c.text, c.margins);
        ASSERT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), c.lines);
        ASSERT_EQ(DrawCardTexts(nullptr, background, texts), 1);
        std::vector<COLORREF> px = PixelsOf(background, kWidth, kHeight);
        int leftmost = 0;
        RECT wide{0, 0, kWidth, kHeight};
        auto bands = LineBands(px, wide, &leftmost);
        EXPECT_EQ(int(bands.size()), c.lines);
        EXPECT_GE(leftmost, r.left + margins);
        EXPECT_LE(leftmost, r.left + margins + 4);
        // Line after line, one line height apart.
        for (size_t i = 1; i < bands.size(); ++i) EXPECT_NEAR(bands[i].first - bands[i - 1].first, 23, 4);
        // Clean background for the next case.
        DestroyWindow(edit);
        edit = nullptr;
        editFont.Release();
        ClearBackground();
    }
}

TEST_F(CardImage, WrappedEditTextJoinsTheBoxLinesWithLineBreaks) {
    FontInfo font = Font("Arial", 20, 0, 0, 0, 0);
    MessageEdit({0, 0, 400, 100}, font, std::string(300, 'i') + "\r\nend");
    std::string text = WrappedEditText(edit);
    // A line longer than 259 characters is cut there; the last line ends without CR LF.
    size_t lines = size_t(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GE(lines, 3u);
    EXPECT_EQ(text.substr(text.size() - 5), "\r\nend");
    EXPECT_EQ(WrappedEditText(nullptr), "");
    SetWindowText(edit, "");
    EXPECT_EQ(WrappedEditText(edit), "");
}

TEST(BitmapJpeg, FlipDibRowsTurnsPaddedBottomUpRowsIntoPackedTopDownRows) {
    // 2 x 3 pixels: 6 bytes a row padded to 8; the last row of the DIB is the top row.
    const char dib[] = {1, 1, 1, 2, 2, 2, 'x', 'x', 3, 3, 3, 4, 4, 4, 'x', 'x', 5, 5, 5, 6, 6, 6, 'x', 'x'};
    char packed[18] = {};
    EXPECT_EQ(FlipDibRows(dib, packed, 2, 3), 1);
    const char want[] = {5, 5, 5, 6, 6, 6, 3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(std::string(packed, 18), std::string(want, 18));
}

TEST_F(CardImage, FailedSaveLeavesTheOldFileAsItWas) {
    std::string path = folder + "/back.jpg";
    std::ofstream(path) << "old picture";
    std::string error;
    EXPECT_EQ(SaveBitmapAsJpeg(path.c_str(), nullptr, 100, &error), 0);
    EXPECT_FALSE(error.empty());
    std::string missing = folder + "/no/such/folder/back.jpg";
    EXPECT_EQ(SaveBitmapAsJpeg(missing.c_str(), background, 100, &error), 0);
    EXPECT_FALSE(error.empty());
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "old picture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    // A good save replaces it.
    ASSERT_EQ(SaveBitmapAsJpeg(path.c_str(), background, 100, &error), 1) << error;
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

}  // namespace

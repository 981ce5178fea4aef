// The card image of a 640 x 480 card: three texts (the message four lines long in its edit
// box) drawn into the background and written as a JPEG of quality 100.
#include "modules/card/view/CTextFont.h"
#include "modules/card/view/CardImage.h"

#include "platform/io/TempDir.h"
#include "platform/win/Controls.h"
#include "platform/win/User.h"

#include <benchmark/benchmark.h>

namespace {

using namespace platform::win;

// The parent window does nothing of its own; every message goes to the default handler.
LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); }

// Setup runs once: a 640 x 480 popup parent, a striped background bitmap, and an edit control
// holding the message. Only DrawCardImage is inside the timed loop.
void BM_CardImage640x480(benchmark::State& state) {
    WNDCLASS wc;
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "CardImageBench";
    RegisterClass(wc);
    HWND parent = CreateWindowEx(0, "CardImageBench", "card", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                 nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP background = CreateCompatibleBitmap(screen, 640, 480);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, background);
    // 120 stripes of 4 rows each. The colour changes with y: y = 0 gives RGB(255, 200, 120), and y
    // = 476 gives RGB(97, 200, 239).
    for (int y = 0; y < 480; y += 4) {
        HBRUSH b = CreateSolidBrush(RGB(255 - y / 3, 200, 120 + y / 4));
        RECT r{0, y, 640, y + 4};
        FillRect(mem, &r, b);
        // Each brush is deleted right after its stripe is filled, so GDI objects do not
        // accumulate.
        DeleteObject(b);
    }
    // The bitmap is deselected and the memory DC deleted before drawing, because a GDI bitmap can
    // be selected into only one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);

    card::view::CardImageTexts texts;
    texts.receiver = {"Dear Ann,", {}, {300, 30, 620, 70}};
    texts.receiver.font.size = 20;
    texts.receiver.font.bold = 1;
    // The message has empty text of its own; its words live in the edit control attached below.
    texts.message = {"", {}, {300, 90, 620, 380}};
    texts.message.font.size = 16;
    texts.sender = {"From Bob", {}, {300, 400, 620, 440}};
    texts.sender.font.italic = 1;
    card::view::CTextFont editFont;
    HDC dc = GetDC(parent);
    editFont.Create(dc, "Arial", 160, 160, 0);
    ReleaseDC(parent, dc);
    // The edit sits exactly on the message rectangle: 300 + 320 = 620 and 90 + 290 = 380.
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | ES_MULTILINE | ES_WANTRETURN, 300, 90, 320, 290, parent,
                               nullptr, nullptr, nullptr);
    // The edit is given the font created above, so its lines wrap with that font at this size.
    SendMessage(edit, WM_SETFONT, WPARAM(editFont.Handle()), 0);
    SetWindowText(edit,
                  "Many happy returns of the day! May the year ahead bring you health, good friends and "
                  "every success in whatever you set out to do.\r\nWith love.");
    texts.message.edit = edit;

    platform::io::PrivateTempDir dir;
    std::string error;
    if (!dir.Create("card-image-", {}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string path = dir.file("background.jpg");
    for (auto _ : state) {
        // Each iteration writes the JPEG to the same path. The first failure records the error and
        // stops the loop.
        if (!card::view::DrawCardImage(nullptr, background, texts, path.c_str(), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // The child edit is destroyed before its parent, and the bitmap last.
    DestroyWindow(edit);
    DestroyWindow(parent);
    DeleteObject(background);
}
BENCHMARK(BM_CardImage640x480)->Unit(benchmark::kMillisecond);

}  // namespace

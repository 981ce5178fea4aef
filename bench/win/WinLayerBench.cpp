// Window layer hot paths: composing and presenting a window tree, dispatching posted
// messages, and making and freeing a window with very many children.
#include <benchmark/benchmark.h>

#include "platform/win/Gdi.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/headless/HeadlessPresenter.h"

using namespace platform::win;

namespace {

LRESULT FillProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH b = CreateSolidBrush(COLORREF(GetWindowLongPtr(h, GWL_USERDATA)));
        FillRect(dc, &rc, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

void RegisterFill() {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, "BenchFill", &wc)) return;
    wc = WNDCLASS{};
    wc.lpfnWndProc = FillProc;
    wc.lpszClassName = "BenchFill";
    RegisterClass(wc);
}

// An 800x600 panel with 50 children (every fifth with a window region), composed and
// handed to the presenter.
void ComposeAndPresent800x600With50Children(benchmark::State& state) {
    SetPresenter(std::make_unique<HeadlessPresenter>(1024, 768));
    RegisterFill();
    HWND top = CreateWindowEx(0, "BenchFill", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(top, GWL_USERDATA, RGB(200, 200, 200));
    for (int i = 0; i < 50; ++i) {
        int x = (i % 10) * 78 + 5, y = (i / 10) * 115 + 5;
        HWND c = CreateWindowEx(0, "BenchFill", "", WS_CHILD | WS_VISIBLE, x, y, 70, 100, top, nullptr, nullptr, nullptr);
        SetWindowLongPtr(c, GWL_USERDATA, RGB(i * 5, 255 - i * 5, 128));
        if (i % 5 == 0) {
            HRGN r = CreateRectRgn(0, 0, 70, 50);
            HRGN r2 = CreateRectRgn(20, 50, 50, 100);
            CombineRgn(r, r, r2, RGN_OR);
            DeleteObject(r2);
            SetWindowRgn(c, r, FALSE);
        }
        InvalidateRect(c, nullptr, TRUE);
    }
    PaintPendingNow();
    Presenter& p = ActivePresenter();
    for (auto _ : state) {
        auto img = ComposeWindow(top);
        p.present(top, *img);
        benchmark::DoNotOptimize(img->pixels().data());
    }
    DestroyWindow(top);
}
BENCHMARK(ComposeAndPresent800x600With50Children)->Unit(benchmark::kMillisecond);

int g_count = 0;
LRESULT CountProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER) {
        ++g_count;
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

void Post10000MessagesAndDispatch(benchmark::State& state) {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, "BenchCount", &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = CountProc;
        wc.lpszClassName = "BenchCount";
        RegisterClass(wc);
    }
    HWND h = CreateWindowEx(0, "BenchCount", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    for (auto _ : state) {
        g_count = 0;
        for (int i = 0; i < 10000; ++i) PostMessage(h, WM_USER, WPARAM(i), 0);
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        if (g_count != 10000) state.SkipWithError("messages lost");
    }
    DestroyWindow(h);
}
BENCHMARK(Post10000MessagesAndDispatch)->Unit(benchmark::kMillisecond);

// A hidden panel gets N pairs of children the way a panel's loader makes them (a picture
// window, then a response window brought to the top, both shown) and is destroyed with
// them. The time per child must not grow with N (the complexity line says "N").
void ManyChildrenMadeAndFreed(benchmark::State& state) {
    SetPresenter(std::make_unique<HeadlessPresenter>(1024, 768));
    RegisterFill();
    const int n = int(state.range(0));
    for (auto _ : state) {
        HWND top = CreateWindowEx(0, "BenchFill", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < n; ++i) {
            const int x = (i % 100) * 8, y = (i / 100) % 100 * 6;
            HWND image = CreateWindowEx(0, "BenchFill", "", WS_CHILD, x, y, 8, 6, top, nullptr, nullptr, nullptr);
            HWND resp = CreateWindowEx(WS_EX_TRANSPARENT, "BenchFill", "", WS_CHILD, x, y, 8, 6, top, nullptr,
                                       nullptr, nullptr);
            ShowWindow(image, SW_SHOWNA);
            ShowWindow(resp, SW_SHOWNA);
            SetWindowPos(resp, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        DestroyWindow(top);
    }
    state.SetComplexityN(n);
}
BENCHMARK(ManyChildrenMadeAndFreed)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(200000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

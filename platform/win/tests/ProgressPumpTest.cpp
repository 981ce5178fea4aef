// Progress reports of a long job pump the messages of the reporting thread's progress
// window: at most four per report, only that window's, never another thread's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/ProgressInterface.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace {

// Each thread keeps its own list, so a test sees only the messages that CountingProc handled on
// its own thread; what the exporter thread records stays out of the main thread's list.
thread_local std::vector<std::pair<HWND, WPARAM>> t_seen;

// Records the window and wParam of the private WM_USER + 7 message and answers 0 without default
// handling; every other message goes to DefWindowProc.
LRESULT CountingProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 7) {
        t_seen.push_back({h, w});
        return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

// The class is registered once per process. The window belongs to the calling thread, which is why
// the exporter creates its windows inside its own lambda.
HWND MakeWindow(const char* title) {
    wintest::EnsureClass("PumpWnd", CountingProc);
    return CreateWindow("PumpWnd", title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
}

// OnProgress answers 1 below 100 and 0 at 100, so reporting 10, 50 and 100 adds up to 2 if
// ReportProgress hands the answer back unchanged.
class Job : public CProgressInterface {
public:
    int OnProgress(int percent) override { return percent < 100; }
};

TEST(ProgressPump, ReportsOnAnExportingThreadDispatchFourMessagesOfTheProgressWindowOnly) {
    std::vector<size_t> seenAfterReport;
    size_t otherSeen = 0;
    int answers = 0;
    std::thread exporter([&] {
        HWND progress = MakeWindow("progress");
        HWND other = MakeWindow("other");
        // Six messages numbered 0 to 5 wait for the progress window. At four per report, the first
        // report dispatches 0 to 3 (size 4), the second 4 and 5 (size 6), and the third finds
        // nothing (still 6).
        for (int i = 0; i < 6; ++i) PostMessage(progress, WM_USER + 7, WPARAM(i), 0);
        PostMessage(other, WM_USER + 7, 99, 0);
        Job job;
        job.m_hWnd = progress;
        for (int percent : {10, 50, 100}) {
            answers += job.ReportProgress(percent);
            seenAfterReport.push_back(t_seen.size());
        }
        // Any entry for the other window would mean a report dispatched a message that is not its
        // own.
        for (auto& [h, w] : t_seen) otherSeen += h == other;
        // The other window's message is still waiting for the thread's own loop.
        MSG m;
        EXPECT_TRUE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
        // The entries must come in posting order, so entry i carries wParam i.
        for (size_t i = 0; i < t_seen.size(); ++i) EXPECT_EQ(t_seen[i].second, i);
        DestroyWindow(progress);
        DestroyWindow(other);
    });
    exporter.join();
    EXPECT_EQ(seenAfterReport, (std::vector<size_t>{4, 6, 6}));
    EXPECT_EQ(otherSeen, 0u);
    EXPECT_EQ(answers, 2);  // the answers of OnProgress are passed on
}

// A report whose window belongs to another thread, or whose handle names no window, must dispatch
// nothing.
TEST(ProgressPump, AWindowOfAnotherThreadOrAGoneWindowIsNotTouched) {
    HWND ui = MakeWindow("ui");
    PostMessage(ui, WM_USER + 7, 1, 0);
    std::thread worker([&] {
        Job job;
        job.m_hWnd = ui;  // belongs to the test's thread
        job.ReportProgress(5);
        // A handle value that names no live window.
        job.m_hWnd = reinterpret_cast<HWND>(uintptr_t(0xDEAD0));
        job.ReportProgress(6);
    });
    worker.join();
    EXPECT_TRUE(t_seen.empty());
    MSG m;
    // The posted message is still queued on the test's own thread, so neither of the worker's
    // reports removed it.
    EXPECT_TRUE(PeekMessage(&m, ui, WM_USER + 7, WM_USER + 7, PM_REMOVE));
    DestroyWindow(ui);
}

TEST(ProgressPump, AQuitMessageIsLeftForTheThreadsOwnLoop) {
    HWND w = MakeWindow("quit");
    PostMessage(w, WM_USER + 7, 0, 0);
    // WM_QUIT with exit code 3 is queued behind the window's message.
    PostQuitMessage(3);
    Job job;
    job.m_hWnd = w;
    job.ReportProgress(1);
    MSG m;
    // With no window filter, the next message is the quit, code intact, so the report left it in
    // the queue.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    // This test runs on the main thread, and the report dispatched one message into its list.
    // Clearing it keeps that entry away from any later test on the same thread.
    t_seen.clear();
    DestroyWindow(w);
}

}  // namespace

#pragma once
// The progress callback that callers implement and hand to the render kernel and to the
// movie exporters. Callees report through ReportProgress; an answer of 0 asks them to stop.

namespace qvcommon {
// Installed by the window layer: dispatches at most `limit` pending messages of `window`.
// Default visibility keeps one hook for the whole process, whichever library asks.
using PumpHook = void (*)(void* window, int limit);
__attribute__((visibility("default"))) inline PumpHook& ProgressPumpHook() {
    static PumpHook hook = nullptr;
    return hook;
}
}  // namespace qvcommon

class CProgressInterface {
public:
    CProgressInterface() = default;
    CProgressInterface(const CProgressInterface&) = default;
    CProgressInterface& operator=(const CProgressInterface&) = default;
    virtual ~CProgressInterface() = default;

    virtual int OnProgress(int /*percent*/) { return 1; }
    virtual int OnStatus(int /*code*/) { return 1; }
    virtual int OnFramesDone() { return 1; }
    virtual void OnFinish(int /*result*/) {}
    virtual int OnChooseOption(int* /*index*/) { return 1; }
    virtual void OnError(int /*code*/) {}

    int ReportProgress(int percent) {
        int answer = OnProgress(percent);
        if (m_hWnd) PumpMessages();
        return answer;
    }

    // Dispatches at most four pending messages of m_hWnd; other windows are not touched.
    void PumpMessages() {
        if (auto hook = qvcommon::ProgressPumpHook()) hook(m_hWnd, 4);
    }

    void* m_hWnd = nullptr;  // window whose messages are pumped while reporting; 0 = none
};

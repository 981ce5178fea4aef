/*
 * Moves host work onto the window's thread. RunOnUiThread calls the function directly on that
 * thread, or when there is no window; otherwise it sends kUiCallMessage with the function's
 * address, and HandleUiCall runs it from the window procedure. Box and the resource message
 * capture their arguments by reference.
 */
#include "exportcontrol/stages/ExportHost.h"

#include "platform/win/User.h"

namespace exportcontrol {

namespace win = platform::win;

void ExportHost::RunOnUiThread(const std::function<void()>& fn) {
    win::HWND window = Window();
    if (!window || win::GetWindowThreadProcessId(window, nullptr) == win::GetCurrentThreadId()) {
        fn();
        return;
    }
    // That is sound because SendMessage waits until the window procedure has run the function.
    win::SendMessage(window, kUiCallMessage, 0, reinterpret_cast<win::LPARAM>(&fn));
}

int ExportHost::Box(win::HWND owner, const std::string& text, const std::string& caption, win::UINT type) {
    int answer = 0;
    RunOnUiThread([&] { answer = MessageBox(owner, text, caption, type); });
    return answer;
}

void ExportHost::ShowResourceMessageFromAnyThread(int id, win::HWND owner) {
    RunOnUiThread([&] { ShowResourceMessage(id, owner); });
}

bool HandleUiCall(win::UINT msg, win::WPARAM, win::LPARAM l) {
    if (msg != kUiCallMessage || l == 0) return false;
    (*reinterpret_cast<const std::function<void()>*>(l))();
    return true;
}

}  // namespace exportcontrol

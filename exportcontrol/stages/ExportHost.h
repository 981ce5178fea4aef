#pragma once
// What the media export needs from the export control that runs it, beyond what its save
// dialog needs: the properties that name the model and the script, the last-error code and
// its message boxes, and a way to run a function on the user-interface thread while the
// kernel's worker waits.
//
// Threads: every member may be called on the UI thread. Members marked "any thread" are
// also called from the kernel's worker during an export; the control implements them
// without touching a window from that thread. RunOnUiThread is the only road from the
// worker to the windows.
#include <functional>
#include <string>

#include "exportcontrol/savedialog/MediaType.h"
#include "exportcontrol/savedialog/SaveDialogHost.h"

namespace exportcontrol {

// Last-error codes the export stores itself (2 to 18 come from the kernel and the
// exporters through OnError).
inline constexpr short kExportOk = 0;
inline constexpr short kExportFailed = 1;
inline constexpr short kExportNoResources = 19;
inline constexpr short kExportNoInput = 20;

// The private message by which a worker hands a function to the control's window:
// WPARAM 0, LPARAM a `const std::function<void()>*`. The control's window procedure hands
// it to HandleUiCall.
inline constexpr platform::win::UINT kUiCallMessage = 0x8000 /* WM_APP */ + 0x3C1;

class ExportHost : public SaveDialogHost {
public:
    // The model and script properties (TjmName, TpsName); read on the UI thread before
    // the worker starts.
    virtual std::string TjmName() const = 0;
    virtual std::string TpsName() const = 0;

    // The last-error code (any thread).
    virtual short GetLastErrorCode() const = 0;
    virtual void SetLastErrorCode(short code) = 0;
    // Stores the code and shows its message, if the code has one, in a box owned by
    // `owner` (the progress dialog during an export). Any thread: from a worker the box
    // runs on the UI thread (Box below).
    virtual void ShowExportError(short code, platform::win::HWND owner) = 0;

    // Runs `fn` on the UI thread and returns once it has run: at once when called there
    // (or when the host has no window), else by SendMessage(Window(), kUiCallMessage, 0, &fn)
    // while the calling worker waits.
    virtual void RunOnUiThread(const std::function<void()>& fn);

    // A message box from any thread (MessageBox through RunOnUiThread).
    int Box(platform::win::HWND owner, const std::string& text, const std::string& caption,
            platform::win::UINT type);
    // The box of ExprRes text `id`, caption 61707, OK button (any thread).
    void ShowResourceMessageFromAnyThread(int id, platform::win::HWND owner);
};

// For the control's window procedure: runs the function of a kUiCallMessage and answers
// true; false for any other message.
bool HandleUiCall(platform::win::UINT msg, platform::win::WPARAM w, platform::win::LPARAM l);

}  // namespace exportcontrol

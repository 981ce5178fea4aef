/*
 * Registers the window classes used by the editor and its views, and skips any class already known
 * to the system so that repeat calls still succeed. RegisterAllEditorClasses registers the editor
 * classes and then the view classes under a once flag, and keeps the combined result for every
 * later call.
 */
#include "voxbench/window/ViewClasses.h"

#include <mutex>

#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/window/BitmapButton.h"
#include "voxbench/window/ToolbarStrip.h"

namespace voxbench::window {

using namespace platform::win;
namespace views = voxbench::views;

namespace {

// GetClassInfo with a null instance finds a class already registered in the process, and that
// counts as success. Each window of the class gets `extra` bytes of window storage.
bool Register(const char* name, WNDPROC proc, UINT style, int brush, int extra = 0) {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, name, &wc)) return true;
    wc = WNDCLASS{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
    wc.lpszClassName = name;
    return RegisterClass(wc) != 0;
}

}  // namespace

bool RegisterEditorClasses() {
    bool ok = Register(kEditorClass, &CWaveEditor::EditorWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, BLACK_BRUSH);
    // `&& ok` comes after the call, so the second class is still registered when the first one
    // failed.
    ok = Register(kPlaybackNotifyClass, &CWaveEditor::PlaybackNotifyProc, CS_HREDRAW | CS_VREDRAW, BLACK_BRUSH) && ok;
    return ok;
}

bool RegisterViewClasses() {
    bool ok = views::RegisterWaveFormClasses() != 0;
    ok = views::RegisterKeyTrackClass() != 0 && ok;
    ok = Register(kStripClass, &ToolbarStripProc, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH, sizeof(void*));
    ok = Register(kButtonClass, &BitmapButtonProc, CS_HREDRAW | CS_VREDRAW, WHITE_BRUSH, sizeof(void*)) && ok;
    return ok;
}

bool RegisterAllEditorClasses() {
    static std::once_flag once;
    static bool ok = false;
    // `&&` short-circuits, so the view classes are registered only if both editor classes
    // succeeded. A failure is cached and returned on every later call without a retry.
    std::call_once(once, [] { ok = RegisterEditorClasses() && RegisterViewClasses(); });
    return ok;
}

}  // namespace voxbench::window

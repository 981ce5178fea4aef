/*
 * Registers the panel, response and image window classes with their static procedures and
 * remembers the instance they were registered under. ContentInstance hands that instance to window
 * creation, as in CreateCustomImage. A class already registered under the instance is skipped, so
 * a repeated call registers nothing new but still records the instance and sets the flag.
 */
#include "panel/content/Content.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

static HINSTANCE g_instance = nullptr;
static bool g_registered = false;

HINSTANCE ContentInstance() { return g_instance; }

bool ContentClassesRegistered() { return g_registered; }

int RegisterContentWindowClasses(HINSTANCE instance) {
    g_instance = instance;
    struct ClassEntry {
        const char* name;
        UINT style;
        WNDPROC proc;
        bool arrow;
    };
    // Only the panel class has the arrow cursor. The other two have none, and ResponseProc sets a
    // cursor itself on WM_SETCURSOR.
    const ClassEntry classes[] = {
        {kPanelClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, &CContent::PanelProc, true},
        {kResponseClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, &CContent::ResponseProc, false},
        {kImageClass, CS_VREDRAW | CS_HREDRAW, &CContent::ImageProc, false},
    };
    for (const ClassEntry& s : classes) {
        WNDCLASS existing;
        // A class already known under this instance is left as it is.
        if (GetClassInfo(instance, s.name, &existing)) continue;
        WNDCLASS wc;
        wc.style = s.style;
        wc.lpfnWndProc = s.proc;
        wc.hInstance = instance;
        wc.hCursor = s.arrow ? LoadCursor(nullptr, IDC_ARROW) : nullptr;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = s.name;
        RegisterClass(wc);
    }
    g_registered = true;
    return 1;
}

}  // namespace panel

/*
 * Finds the child a UI script names by gathering every visible skinned panel under a root window,
 * depth first, so that parents come before their children. FindPanelChild then asks those panels
 * in reverse order. It returns the first match whose response window is both visible and enabled.
 * If no such match exists, it falls back to the first match it met, which may be hidden or
 * disabled, with clickable left false.
 */
#include "mainapp/uiscript/PanelChildFinder.h"

#include <vector>

#include "panel/content/Content.h"
#include "platform/io/Paths.h"
#include "platform/win/User.h"

namespace mainapp::uiscript {

namespace win = platform::win;

namespace {

// The visible panels of window's tree, parents before their children.
void CollectPanels(win::HWND window, std::vector<panel::CContent*>& out) {
    // A hidden window stops the walk, so no panel anywhere in its subtree is collected, even one
    // whose own window is marked visible.
    if (!window || !win::IsWindowVisible(window)) return;
    // A panel's own window, or a window it took over (the skinned dialogs and boxes).
    const bool panel = platform::io::EqualsNoCase(win::GetClassNameString(window), panel::kPanelClass) ||
                       win::GetWindowLongPtr(window, win::GWLP_WNDPROC) ==
                           reinterpret_cast<win::LONG_PTR>(&panel::CContent::PanelProc);
    // The user data is read only on a window already recognised as a panel, so another window's
    // user data is never treated as a CContent; a null value adds nothing.
    if (panel) {
        if (auto* content = reinterpret_cast<panel::CContent*>(win::GetWindowLongPtr(window, win::GWLP_USERDATA)))
            out.push_back(content);
    }
    for (win::HWND c = win::GetWindow(window, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT))
        CollectPanels(c, out);
}

}  // namespace

PanelChild FindPanelChild(win::HWND root, const std::string& name) {
    std::vector<panel::CContent*> panels;
    CollectPanels(root, panels);
    PanelChild found;
    // The walk runs from the last panel collected to the first, so a deeper or later sibling panel
    // is asked before the panel that holds it.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        const int index = (*it)->GetChildByName(name.c_str());
        win::HWND window = index >= 0 ? (*it)->GetChildResponseHWND(index) : nullptr;
        if (!window) continue;
        const bool shown = win::IsWindowVisible(window);
        if (shown && win::IsWindowEnabled(window)) return {window, true, shown, *it, index};
        // Only the first fallback is kept, so it comes from the latest panel that has the name at
        // all.
        if (!found.window) found = {window, false, shown, *it, index};
    }
    return found;
}

}  // namespace mainapp::uiscript

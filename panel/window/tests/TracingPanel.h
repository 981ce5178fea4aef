/*
 * Overrides CContent's call-backs so that each one appends a line to trace. Each then either
 * returns 1 or hands the call to the base, so the panel's own behaviour still runs. Tests drain
 * the collected lines with Take between steps.
 */
#pragma once
// A panel that writes each call-back as a line ("ChildClick 3"), for the tests of the
// panel's windows, controls and dialogs.
#include <string>
#include <vector>

#include "panel/content/Content.h"

namespace paneltest {

using namespace platform::win;

class TracingPanel : public panel::CContent {
public:
    std::vector<std::string> trace;
    // Messages of the panel window that BeforeProc answers nonzero for.
    std::vector<platform::win::UINT> swallow;

    // Moves the lines out and then clears the member, so it is left empty and the next Take
    // returns only later call-backs.
    std::vector<std::string> Take() {
        auto t = std::move(trace);
        trace.clear();
        return t;
    }
    // Builds "what index v1 v2 ...", for example "ChildScroll 10 60".
    void Log(const std::string& what, int index, const std::vector<int>& values = {}) {
        std::string s = what + " " + std::to_string(index);
        for (int v : values) s += " " + std::to_string(v);
        trace.push_back(s);
    }

    // A listed message returns 1 and so skips the panel's own handling. Every other message goes
    // to the base.
    DWORD BeforeProc(HWND h, UINT m, WPARAM w, LPARAM l) override {
        for (UINT s : swallow)
            if (s == m) return 1;
        return CContent::BeforeProc(h, m, w, l);
    }
    int MouseDown(short b, short x, short y) override {
        Log("MouseDown", b, {x, y});
        return 1;
    }
    int Click() override {
        trace.push_back("Click");
        return 1;
    }
    // Hands the call to the base after logging it, so the base's handling still runs.
    int ChildClick(int i, const char* n) override {
        Log("ChildClick", i);
        return CContent::ChildClick(i, n);
    }
    int ChildDblClick(int i, const char*, UINT, short b, short, short) override {
        Log("ChildDblClick", i, {b});
        return 1;
    }
    int ChildMouseDown(int i, const char* n, UINT k, short b, short x, short y) override {
        // Left-button downs (b == 1) are not logged, so click tests see only ChildClick. Other
        // buttons appear with their number, for example 3 for the right button.
        if (b != 1) Log("ChildMouseDown", i, {b});
        return CContent::ChildMouseDown(i, n, k, b, x, y);
    }
    int ChildMoveIn(int i, const char* n) override {
        Log("ChildMoveIn", i);
        return CContent::ChildMoveIn(i, n);
    }
    int ChildMoveOut(int i, const char* n) override {
        Log("ChildMoveOut", i);
        return CContent::ChildMoveOut(i, n);
    }
    int ChildScroll(int i, const char*, int v) override {
        Log("ChildScroll", i, {v});
        return 1;
    }
    int ChildChange(int i, const char*, int v) override {
        Log("ChildChange", i, {v});
        return 1;
    }
    int ChildDrop(int i, platform::win::HDROP) override {
        Log("ChildDrop", i);
        return 1;
    }
};

}  // namespace paneltest

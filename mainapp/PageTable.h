#pragma once
// The host's seven page slots (0 main page, 1 card, 2 messenger, 3 create model, 4 create
// script, 5 always empty, 6 file manager): switching, broadcasting, the sub-proc that gets
// Esc, the Esc and Enter rules, and the ordered tear-down.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"

namespace mainapp {

class PageTable {
public:
    static constexpr int kSlots = 7;
    static constexpr int kMainPage = 0;
    static constexpr int kEmptySlot = 5;
    using Trace = std::function<void(const std::string&)>;

    void SetTrace(Trace trace) { trace_ = std::move(trace); }

    // Slot 5 stays empty whatever is given.
    void Set(int slot, CQVZOProcBase* page);
    CQVZOProcBase* At(int slot) const;
    int current() const { return current_; }
    CQVZOProcBase* CurrentPage() const { return At(current_); }

    // InitProc of every page from slot `first` on, in slot order; the slot of the first that
    // fails, or -1.
    int InitAll(int first = 0);
    // The switch: the current page is told (OnProcChanged) and may refuse to be left, or
    // hold the switch to carry it out itself later; a target whose StartProc fails leaves
    // no page current. Always 0.
    int Goto(int page);
    // OnCommunication of every page in slot order; 1.
    int FireCommunication(void* record);

    // Sub-procs nest (a page's dialog opened from its sub-page): the newest registered one
    // is the sub-proc; releasing it makes the one it was opened from the sub-proc again.
    void RegisterSubproc(CQVZOProcBase* page);
    void ReleaseSubproc(CQVZOProcBase* page);
    CQVZOProcBase* subproc() const { return subprocs_.empty() ? nullptr : subprocs_.back(); }

    // Esc: to the sub-proc when one is registered, else back to the main page from any
    // other page.
    void Escape();
    // Enter: OnDialogEnter of the current page.
    void Enter();

    // The current page is left and deactivated (answers not heeded), then every page loses
    // its accelerators and is destroyed; `release` gets every page but the main page.
    void TearDown(const std::function<void(CQVZOProcBase*)>& release);

private:
    void Note(const std::string& line) const {
        if (trace_) trace_(line);
    }

    std::array<CQVZOProcBase*, kSlots> pages_{};
    int current_ = -1;
    std::vector<CQVZOProcBase*> subprocs_;  // oldest first
    Trace trace_;
};

}  // namespace mainapp

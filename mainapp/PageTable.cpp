/*
 * Holds the seven page pointers and the current slot. It carries out switches, broadcasts, Esc and
 * Enter routing, and tear-down by calling the pages' lifecycle methods in a fixed order. Sub-procs
 * form a stack in subprocs_ with the newest at the back. The table never deletes a page; TearDown
 * passes every page except slot 0 to the caller's release.
 */
#include "mainapp/PageTable.h"

#include <algorithm>

namespace mainapp {

void PageTable::Set(int slot, CQVZOProcBase* page) {
    // Out-of-range slots and slot 5 are ignored without notice.
    if (slot < 0 || slot >= kSlots || slot == kEmptySlot) return;
    pages_[size_t(slot)] = page;
}

CQVZOProcBase* PageTable::At(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return pages_[size_t(slot)];
}

int PageTable::InitAll(int first) {
    for (int i = std::max(first, 0); i < kSlots; ++i) {
        // Empty slots are skipped, and the first failure stops the loop, so the later pages stay
        // uninitialised.
        if (pages_[size_t(i)] && !pages_[size_t(i)]->InitProc()) {
            Note("init failed " + std::to_string(i));
            return i;
        }
    }
    return -1;
}

int PageTable::Goto(int page) {
    CQVZOProcBase* target = At(page);
    if (!target) return 0;
    CQVZOProcBase* old = CurrentPage();
    // The old page is told before LeaveProc, even when the switch is then refused.
    if (old) old->OnProcChanged(current_, page);
    if (old && !old->LeaveProc()) {
        // Held and refused differ only in the trace line; both return without changing current_.
        const bool held = old->HeldSwitch() == page;
        Note("switch " + std::to_string(current_) + " -> " + std::to_string(page) + (held ? " held" : " refused"));
        return 0;
    }
    // Entering the page that is already current goes through a whole cycle: the page is put
    // away before it starts again, so that what the new start shows stays shown (the old page
    // of a switch between two pages is put away after the new one started).
    const bool again = old == target;
    if (again) old->DeactiveProc();
    if (!target->StartProc()) {
        Note("switch " + std::to_string(current_) + " -> " + std::to_string(page) + " failed");
        // With current_ at -1, CurrentPage is null, so Enter and the return to the main page on
        // Esc do nothing until a later Goto succeeds.
        current_ = -1;
        return 0;
    }
    const int from = current_;
    current_ = page;
    if (old && !again) old->DeactiveProc();
    target->ActiveProc();
    Note("switch " + std::to_string(from) + " -> " + std::to_string(page));
    return 0;
}

int PageTable::FireCommunication(void* record) {
    for (CQVZOProcBase* page : pages_)
        if (page) page->OnCommunication(record);
    return 1;
}

void PageTable::RegisterSubproc(CQVZOProcBase* page) {
    if (!page) return;
    // Erasing first means that registering a page again moves it to the top instead of adding a
    // duplicate.
    std::erase(subprocs_, page);
    subprocs_.push_back(page);
}

void PageTable::ReleaseSubproc(CQVZOProcBase* page) { std::erase(subprocs_, page); }

void PageTable::Escape() {
    if (CQVZOProcBase* sub = subproc()) {
        sub->OnDialogCancel();
        return;
    }
    // Nothing happens on the main page or when no page is current.
    if (current_ != -1 && current_ != kMainPage) Goto(kMainPage);
}

void PageTable::Enter() {
    if (CQVZOProcBase* page = CurrentPage()) page->OnDialogEnter();
}

void PageTable::TearDown(const std::function<void(CQVZOProcBase*)>& release) {
    if (CQVZOProcBase* page = CurrentPage()) {
        page->LeaveProc();
        page->DeactiveProc();
    }
    for (int i = 0; i < kSlots; ++i) {
        CQVZOProcBase* page = pages_[size_t(i)];
        if (!page) continue;
        page->LoadProcAccelerator(nullptr, nullptr);
        page->DestroyProc();
        Note("destroyed " + std::to_string(i));
    }
    for (int i = 0; i < kSlots; ++i) {
        CQVZOProcBase* page = pages_[size_t(i)];
        pages_[size_t(i)] = nullptr;
        // The slot is cleared before release, so the table never points at a released page, and
        // slot 0 is never passed to release.
        if (page && i != kMainPage && release) release(page);
    }
    current_ = -1;
    subprocs_.clear();
}

}  // namespace mainapp

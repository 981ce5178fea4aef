/*
 * Implements the windowless view by keeping every row, selection, button flag and shown box in
 * public fields that tests and the tool read back. Toolbar lookups go through FindButton, which
 * matches names without regard to case against the keys SetToolbar entered. Both MessageBox
 * overloads take the next scripted answer first and otherwise fall back to the standing answer,
 * then record the box and pass it to onMessage. Post queues tasks under a mutex from any thread;
 * RunPending and PumpUntil run them on the calling thread, which plays the part of the UI thread.
 */
#include "album/logic/HeadlessAlbumView.h"

#include <strings.h>

namespace album {

namespace {
// The keys SetToolbar enters. FindButton returns the stored key, so buttons and buttonStates keep
// this spelling whatever case a caller uses.
constexpr const char* kToolbarChildren[] = {"MoveUP", "MoveDown", "Cut", "Copy", "Del",  "Paste",
                                            "Add",    "Fit",      "Web", "View", "Expre"};
}

HeadlessAlbumView::HeadlessAlbumView() = default;

void HeadlessAlbumView::SetToolbar() {
    // Clearing first means a second call sets every one of these buttons back to enabled.
    buttons.clear();
    for (const char* name : kToolbarChildren) buttons[name] = true;
}

std::string HeadlessAlbumView::FindButton(std::string_view name) const {
    // Names must be the same length and match without case, so "cut" finds "Cut" but "Cu" finds
    // nothing; the stored spelling is returned so callers can index the map with it.
    for (const auto& [key, on] : buttons)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return key;
    // Empty means no such child; before SetToolbar the map is empty and every lookup ends here.
    return {};
}

bool HeadlessAlbumView::ButtonEnabled(const std::string& name) const {
    std::string key = FindButton(name);
    // An unknown name reads as disabled; at() cannot throw here because the key came from the map.
    return !key.empty() && buttons.at(key);
}

std::vector<std::string> HeadlessAlbumView::Labels() const {
    std::vector<std::string> labels;
    // A row without columns gives an empty label, so label i still belongs to row i.
    for (const ItemRow& row : items) labels.push_back(row.columns.empty() ? std::string() : row.columns[0]);
    return labels;
}

void HeadlessAlbumView::FillCategories(const std::vector<CategoryRow>& rows) {
    categories = rows;
    // After a refill no row is current until SelectCategory is called.
    currentCategory = -1;
}

void HeadlessAlbumView::SelectCategory(int index) {
    // Any index out of range, -1 included, leaves no current row, the -1 the interface uses for
    // none.
    currentCategory = index >= 0 && index < static_cast<int>(categories.size()) ? index : -1;
}

void HeadlessAlbumView::ClearItems() {
    items.clear();
    selected.clear();
    currentItem = -1;
    // clears counts each call, so a test can see whether the list was rebuilt or only appended to.
    ++clears;
}

void HeadlessAlbumView::InsertItems(const std::vector<ItemRow>& rows) {
    for (const ItemRow& row : rows) {
        items.push_back(row);
        // selected grows with items, keeping both the same length; new rows start unselected.
        selected.push_back(false);
    }
}

std::vector<int> HeadlessAlbumView::SelectedItems() const {
    std::vector<int> out;
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i]) out.push_back(static_cast<int>(i));
    return out;
}

void HeadlessAlbumView::SetItemSelected(int index, bool on) {
    if (index >= 0 && index < static_cast<int>(selected.size())) selected[index] = on;
}

void HeadlessAlbumView::SelectOnlyItem(int index) {
    // Every other row is deselected; an out-of-range index deselects all and still becomes
    // currentItem.
    for (size_t i = 0; i < selected.size(); ++i) selected[i] = static_cast<int>(i) == index;
    currentItem = index;
}

void HeadlessAlbumView::SetItemText(int index, const std::string& text) {
    if (index >= 0 && index < static_cast<int>(items.size())) {
        // A row inserted without columns gets column 0 made here so the label has somewhere to go.
        if (items[index].columns.empty()) items[index].columns.resize(1);
        items[index].columns[0] = text;
    }
}

void HeadlessAlbumView::SetItemThumbnail(int index, const std::string& thumbnailKey) {
    if (index >= 0 && index < static_cast<int>(items.size())) items[size_t(index)].thumbnailKey = thumbnailKey;
}

bool HeadlessAlbumView::EnableButton(std::string_view name, bool enable) {
    std::string key = FindButton(name);
    // false for an unknown name, as the interface promises for a missing child or no toolbar yet.
    if (key.empty()) return false;
    buttons[key] = enable;
    return true;
}

void HeadlessAlbumView::SetButtonState(std::string_view name, int state, int face) {
    std::string key = FindButton(name);
    // Unknown names are ignored; the stored pair is state, then face.
    if (!key.empty()) buttonStates[key] = {state, face};
}

int HeadlessAlbumView::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    Shown shown{text, caption, type, 0, 0};
    // The low three bits pick the buttons: 1 is OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No; every other
    // type is answered like an OK box.
    const unsigned buttons = type & 7;
    const bool yesNo = buttons == 3 || buttons == 4;
    // Scripted answers are used first, whatever box they meet.
    if (!answers.empty()) {
        shown.answer = answers.front();
        answers.pop_front();
    } else if (!yesNo) {
        // Unscripted, a box that is not Yes/No answers IDOK 1, except an OK/Cancel box under a
        // standing Cancel, which answers IDCANCEL 2.
        shown.answer = buttons == 1 && standing == Standing::Cancel ? 2 : 1;
    } else {
        switch (standing) {
        case Standing::Yes:
        case Standing::YesAll: shown.answer = 6; break;
        // Cancel gives IDCANCEL 2 only when the box has a Cancel button (type 3); a plain Yes/No
        // box gets IDNO 7, as do Default and No.
        case Standing::Cancel: shown.answer = buttons == 3 ? 2 : 7; break;
        default: shown.answer = 7; break;
        }
    }
    messages.push_back(shown);
    // onMessage sees the box after it is recorded, with its answer already set.
    if (onMessage) onMessage(shown);
    return shown.answer;
}

int HeadlessAlbumView::MessageBox(const std::string& text, const std::string& caption,
                                  const std::vector<panel::MSGBUTTONLIST>& rows, bool) {
    // type 0 with the row count marks a box with the caller's rows; skipSkin is ignored.
    Shown shown{text, caption, 0, static_cast<int>(rows.size()), 0};
    auto rowNamed = [&](const char* name) -> const panel::MSGBUTTONLIST* {
        for (const auto& row : rows)
            if (strcasecmp(row.name, name) == 0) return &row;
        return nullptr;
    };
    if (!answers.empty()) {
        shown.answer = answers.front();
        answers.pop_front();
    } else {
        const char* wanted = standing == Standing::Yes      ? "Yes"
                             : standing == Standing::YesAll ? "Yes_All"
                             : standing == Standing::No     ? "No"
                             : standing == Standing::Cancel ? "Cancel"
                                                            : nullptr;
        const panel::MSGBUTTONLIST* chosen = wanted ? rowNamed(wanted) : nullptr;
        // A box with no Yes_All row takes its Yes row for a standing YesAll.
        if (!chosen && standing == Standing::YesAll) chosen = rowNamed("Yes");
        // The loop does not stop, so with several rows flagged isDefault the last one is chosen.
        if (!chosen)
            for (const auto& row : rows)
                if (row.isDefault) chosen = &row;
        // Otherwise the first row; a box with no rows at all answers 0.
        if (!chosen && !rows.empty()) chosen = &rows.front();
        shown.answer = chosen ? chosen->id : 0;
    }
    messages.push_back(shown);
    if (onMessage) onMessage(shown);
    return shown.answer;
}

void HeadlessAlbumView::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Waiters are woken after the lock is released, from whichever thread posted.
    posted_.notify_all();
}

int HeadlessAlbumView::RunPending() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out lets the tasks run unlocked, so a task that posts again queues
        // for the next round instead of running now or deadlocking on the mutex.
        now.swap(tasks_);
    }
    for (auto& task : now) task();
    return static_cast<int>(now.size());
}

bool HeadlessAlbumView::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        RunPending();
        // done is asked after the queued tasks ran, since running them is what can make it true.
        if (done()) return true;
        std::unique_lock<std::mutex> lock(mutex_);
        // On timeout the queue gets one last run and done is asked once more, so a task posted
        // right at the deadline still counts.
        if (!posted_.wait_until(lock, until, [&] { return !tasks_.empty(); })) {
            lock.unlock();
            RunPending();
            return done();
        }
    }
}

}  // namespace album

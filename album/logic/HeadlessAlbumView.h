#pragma once
// An album view without windows: it keeps what the album shows (rows, selections, button
// states, view), records every message box and answers them from a script, and runs
// posted tasks when pumped. The command-line tool and the tests drive the album with it.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <condition_variable>
#include <string>
#include <vector>

#include "album/logic/AlbumView.h"

namespace album {

class HeadlessAlbumView : public AlbumView {
public:
    struct Shown {
        std::string text, caption;
        unsigned type = 0;        // standard boxes
        int buttonCount = 0;      // boxes with the caller's rows
        int answer = 0;
    };

    HeadlessAlbumView();

    // ---- Script ----------------------------------------------------------------------------
    // Answers the next boxes give, in order. When none are left a box answers with the
    // standing answer: the button of that meaning (Yes/No boxes: YesAll counts as Yes,
    // Cancel as No unless the box has Cancel), or by default its default button (No for
    // Yes/No boxes, OK for the others).
    enum class Standing { Default, Yes, No, YesAll, Cancel };
    std::deque<int> answers;
    Standing standing = Standing::Default;
    // Called with each box as it is shown (the tool prints them).
    std::function<void(const Shown&)> onMessage;

    // ---- What was shown ----------------------------------------------------------------------
    std::vector<CategoryRow> categories;
    int currentCategory = -1;
    int editedCategory = -1;
    std::vector<ItemRow> items;
    std::vector<bool> selected;
    int currentItem = -1;
    int editedItem = -1;
    bool reportView = false;
    int repaints = 0;
    int clears = 0;
    int busy = 0;              // SetBusy(true) minus SetBusy(false)
    int thumbnailClears = 0;
    std::vector<std::string> invalidated;
    std::vector<Shown> messages;
    ListKind focused = ListKind::Items;
    // Toolbar children by name; lookups ignore case. Absent until SetToolbar is called.
    std::map<std::string, bool> buttons;
    std::map<std::string, std::pair<int, int>> buttonStates;  // state, face

    // The album toolbar's children, all enabled.
    void SetToolbar();
    bool ButtonEnabled(const std::string& name) const;
    // Texts of column 0, row by row.
    std::vector<std::string> Labels() const;

    // ---- Tasks -------------------------------------------------------------------------------
    // Runs the tasks posted so far; answers how many ran.
    int RunPending();
    // Runs tasks as they come until `done` answers true or the time is up.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

    // ---- AlbumView ---------------------------------------------------------------------------
    void FillCategories(const std::vector<CategoryRow>& rows) override;
    void SelectCategory(int index) override;
    int CurrentCategory() const override { return currentCategory; }
    void EditCategoryLabel(int index) override { editedCategory = index; }
    void FocusList(ListKind list) override { focused = list; }
    void ClearItems() override;
    void InsertItems(const std::vector<ItemRow>& rows) override;
    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::vector<int> SelectedItems() const override;
    void SetItemSelected(int index, bool on) override;
    void SelectOnlyItem(int index) override;
    void SetItemText(int index, const std::string& text) override;
    void SetItemThumbnail(int index, const std::string& thumbnailKey) override;
    void EditItemLabel(int index) override { editedItem = index; }
    void SetReportView(bool report) override { reportView = report; }
    void RepaintItems() override { ++repaints; }
    void ClearThumbnails() override { ++thumbnailClears; }
    void InvalidateThumbnail(const std::string& path) override { invalidated.push_back(path); }
    bool EnableButton(std::string_view name, bool enable) override;
    void SetButtonState(std::string_view name, int state, int face) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    int MessageBox(const std::string& text, const std::string& caption,
                   const std::vector<panel::MSGBUTTONLIST>& buttons, bool skipSkin) override;
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    void Post(std::function<void()> task) override;

private:
    std::string FindButton(std::string_view name) const;

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace album

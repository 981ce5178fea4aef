// List boxes and combo boxes: sorted insert, item data, owner-drawn records, selection by
// mouse and keyboard and the notifications the parent sees.
#include <gtest/gtest.h>

#include "platform/win/Controls.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Owner-drawn items: the parent answers with this height and records what it is asked.
constexpr UINT kMeasuredHeight = 24;

// Parent window for the tests. It logs each WM_COMMAND as control id and notification code,
// answers measure requests with a fixed height, logs draw and delete requests, and orders
// string-less items by their item data. TakeTrace reads the log back.
LRESULT ListParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_COMMAND: Log("command " + std::to_string(LOWORD(w)) + " code " + std::to_string(HIWORD(w))); break;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        Log("measure type " + std::to_string(m->CtlType) + " id " + std::to_string(m->CtlID));
        // Every owner-drawn item, fixed or variable, gets this height, so tests can compare
        // LB_GETITEMHEIGHT against it.
        m->itemHeight = kMeasuredHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // Only the two masked state bits are logged, so other state bits, such as focus, never
        // enter the expected strings.
        Log("draw " + std::to_string(int(d->itemID)) + " data " + std::to_string(d->itemData) + " state " +
            std::to_string(d->itemState & (ODS_SELECTED | ODS_COMBOBOXEDIT)));
        return TRUE;
    }
    case WM_COMPAREITEM: {
        // Items are numbers kept as item data: order them by value.
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
        // Returns -1, 0 or 1; for example, item data 30 against 10 gives 1, so 30 sorts after 10.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_DELETEITEM: {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(l);
        Log("delete " + std::to_string(d->itemID) + " data " + std::to_string(d->itemData));
        return TRUE;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

class ListControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests move this clock with AdvanceClock before clicks that must not pair up into a
        // double click.
        UseVirtualClock(1000);
        EnsureClass("ListCtlParent", ListParentProc);
        parent = CreateWindowEx(0, "ListCtlParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                                nullptr, nullptr);
        // Creation messages are pumped and the trace thrown away, so each test starts with an
        // empty log.
        Pump();
        TakeTrace();
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
        // Pumped after the destroy so that queued messages are handled now and their log lines
        // cleared here.
        Pump();
        TakeTrace();
    }
    // Makes a visible child of the parent. The id given becomes LOWORD(wParam) of its WM_COMMAND,
    // the number after "command" in the trace.
    HWND Make(const char* cls, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
        Pump();
        return c;
    }
    // Asks for the length first and allocates one more byte for the terminator the get message
    // writes, then drops that byte. For example, "pear" has length 4, so the buffer is 5 and the
    // result 4.
    static std::string Text(HWND box, UINT getLen, UINT get, int i) {
        std::string s(size_t(SendMessage(box, getLen, WPARAM(i), 0)) + 1, '\0');
        SendMessage(box, get, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(s.size() - 1);
        return s;
    }
    static std::vector<std::string> Items(HWND box, bool combo = false) {
        std::vector<std::string> out;
        // Reads every item's text in index order, using the combo box or list box pair of
        // messages.
        int n = int(SendMessage(box, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            out.push_back(combo ? Text(box, CB_GETLBTEXTLEN, CB_GETLBTEXT, i) : Text(box, LB_GETTEXTLEN, LB_GETTEXT, i));
        return out;
    }
    HWND parent = nullptr;
};

TEST_F(ListControls, SortedAndPlainInsertAnswerTheIndex) {
    struct Case {
        const char* name;
        DWORD style;
        bool combo;
        std::vector<std::pair<int, const char*>> inserts;  // index for INSERTSTRING, -2 for ADDSTRING
        std::vector<LRESULT> answers;
        std::vector<std::string> order;
    };
    // First case traced: pear→0; Apple→0, before pear; banana→1; apple→1, after the Apple it
    // equals when case is folded; Zebra→4. Second: b→0, a→1, first at 0→0, -1 appends at 3, middle
    // at 2→2, and 9 is past the five items, so LB_ERR. Last: aux→0, because "aux" folds below "CD
    // Player".
    const Case cases[] = {
        {"sorted list, case folded, equal ones after", LBS_SORT, false,
         {{-2, "pear"}, {-2, "Apple"}, {-2, "banana"}, {-2, "apple"}, {-2, "Zebra"}},
         {0, 0, 1, 1, 4},
         {"Apple", "apple", "banana", "pear", "Zebra"}},
        {"unsorted list appends and inserts", 0, false,
         {{-2, "b"}, {-2, "a"}, {0, "first"}, {-1, "last"}, {2, "middle"}, {9, "beyond"}},
         {0, 1, 0, 3, 2, LB_ERR},
         {"first", "b", "middle", "a", "last"}},
        {"sorted list: INSERTSTRING keeps the place asked for", LBS_SORT, false,
         {{-2, "m"}, {-2, "c"}, {0, "z"}},
         {0, 0, 0},
         {"z", "c", "m"}},
        {"sorted drop-down list", CBS_DROPDOWNLIST | CBS_SORT, true,
         {{-2, "Line In"}, {-2, "CD Player"}, {-2, "Microphone"}, {-2, "aux"}},
         {0, 0, 2, 0},
         {"aux", "CD Player", "Line In", "Microphone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = Make(c.combo ? "COMBOBOX" : "LISTBOX", c.style, 10, 10, 150, 120, 40);
        ASSERT_TRUE(box);
        std::vector<LRESULT> answers;
        // -2 selects ADDSTRING. Any other value, -1 included, goes to INSERTSTRING as the index.
        for (auto [at, text] : c.inserts) {
            UINT add = c.combo ? CB_ADDSTRING : LB_ADDSTRING, ins = c.combo ? CB_INSERTSTRING : LB_INSERTSTRING;
            answers.push_back(at == -2 ? SendMessage(box, add, 0, reinterpret_cast<LPARAM>(text))
                                       : SendMessage(box, ins, WPARAM(intptr_t(at)), reinterpret_cast<LPARAM>(text)));
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(Items(box, c.combo), c.order);
        DestroyWindow(box);
    }
    Pump();
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});  // adding items notifies nobody
}

TEST_F(ListControls, ListBoxSelectionDataAndNotifications) {
    HWND box = Make("LISTBOX", LBS_NOTIFY | WS_BORDER, 10, 10, 150, 100, 41);
    for (const char* t : {"one", "two", "three", "four"}) SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    EXPECT_EQ(SendMessage(box, LB_SETITEMDATA, 2, 777), TRUE);
    EXPECT_EQ(SendMessage(box, LB_GETITEMDATA, 2, 0), 777);
    // Item data for an index past the end answers LB_ERR.
    EXPECT_EQ(SendMessage(box, LB_GETITEMDATA, 9, 0), LB_ERR);
    // There is no selection until one is set.
    EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), LB_ERR);
    // Setting the selection from the program is silent.
    EXPECT_EQ(SendMessage(box, LB_SETCURSEL, 1, 0), 1);
    Pump();
    TakeTrace();
    RECT r;
    // The item rectangle is in the box's client coordinates; ClientToScreen turns the point into
    // the screen coordinates that input::Click takes.
    ASSERT_EQ(SendMessage(box, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)), 1);
    POINT at{r.left + 5, (r.top + r.bottom) / 2};
    ClientToScreen(box, &at);
    input::Click(input::Button::Left, at.x, at.y);  // focus, then a new selection
    Pump();
    EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), 3);
    AdvanceClock(1000);  // not a double click
    input::Click(input::Button::Left, at.x, at.y);  // the same item again: no change
    Pump();
    input::KeyPress(VK_UP);
    input::KeyPress(VK_HOME);
    input::KeyPress(VK_HOME);  // already there
    input::KeyPress('F', 'f');  // first item starting with "f"
    Pump();
    EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), 3);
    // The first click logs code 4 and then 1. The repeated click and the second Home add nothing.
    // Up (3→2), Home (→0) and F (→3, "four") each add one code 1.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 41 code 4", "command 41 code 1", "command 41 code 1",
                                                      "command 41 code 1", "command 41 code 1"}));
    // A double click reports LBN_DBLCLK; deleting answers the count left.
    ASSERT_EQ(SendMessage(box, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
    POINT first{r.left + 5, (r.top + r.bottom) / 2};
    ClientToScreen(box, &first);
    // The clock moves first, so the first of these two clicks cannot pair with the earlier click.
    // The pair then logs a selection change followed by the double click.
    AdvanceClock(1000);
    input::Click(input::Button::Left, first.x, first.y);
    input::Click(input::Button::Left, first.x, first.y);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 41 code 1", "command 41 code 2"}));
    // Four items minus one leaves 3. Index 0 was the selected item, so no selection remains.
    EXPECT_EQ(SendMessage(box, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), LB_ERR);  // the selected item went
    // The exact search ignores case: "THREE" finds "three" at index 1 once "one" is gone. "fo"
    // then matches "four" as a prefix at index 2.
    EXPECT_EQ(SendMessage(box, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("THREE")), 1);
    EXPECT_EQ(SendMessage(box, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("fo")), 2);
    EXPECT_EQ(SendMessage(box, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("x")), LB_ERR);
    // Without LBS_NOTIFY a click selects silently.
    HWND quiet = Make("LISTBOX", 0, 200, 10, 100, 100, 42);
    SendMessage(quiet, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    TakeTrace();
    // The parent is a borderless popup at the origin, so 210,15 lands on the quiet box's first
    // row.
    input::Click(input::Button::Left, 210, 15);
    Pump();
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
    // Box 42 still logs its focus notice without LBS_NOTIFY; only its selection change is
    // unreported.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 41 code 5", "command 42 code 4"}));  // focus moves
}

TEST_F(ListControls, ExtendedSelectionWithShiftAndControl) {
    HWND box = Make("LISTBOX", LBS_EXTENDEDSEL, 10, 10, 150, 200, 43);
    for (int i = 0; i < 6; ++i) SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
    auto clickItem = [&](int i, bool shift, bool ctrl) {
        RECT r;
        SendMessage(box, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        if (shift) input::KeyDown(VK_SHIFT);
        if (ctrl) input::KeyDown(VK_CONTROL);
        AdvanceClock(1000);
        // Adds 10 to each coordinate because the box sits at 10,10 in a parent at the origin; this
        // stands in for ClientToScreen.
        input::Click(input::Button::Left, 10 + r.left + 5, 10 + (r.top + r.bottom) / 2);
        if (shift) input::KeyUp(VK_SHIFT);
        if (ctrl) input::KeyUp(VK_CONTROL);
        Pump();
    };
    auto selected = [&] {
        int got[8] = {};
        // The buffer holds 8 indices, enough for the 6 items.
        int n = int(SendMessage(box, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(got)));
        return std::vector<int>(got, got + n);
    };
    clickItem(1, false, false);
    // Shift extends from the last plain click on item 1 to item 3, which selects 1, 2 and 3.
    clickItem(3, true, false);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
    clickItem(2, false, true);  // ctrl toggles one off
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    clickItem(5, false, false);  // a plain click starts over
    EXPECT_EQ(selected(), (std::vector<int>{5}));
    // With TRUE and index -1 every item is selected; the answer 0 means success.
    EXPECT_EQ(SendMessage(box, LB_SETSEL, TRUE, -1), 0);  // all
    EXPECT_EQ(SendMessage(box, LB_GETSELCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessage(box, LB_SETCURSEL, 0, 0), LB_ERR);  // single-selection message refused
}

TEST_F(ListControls, OwnerDrawnItemsAskTheParent) {
    // Fixed height asked once at creation; items without strings sorted by WM_COMPAREITEM.
    HWND box = Make("LISTBOX", LBS_OWNERDRAWFIXED | LBS_SORT, 10, 10, 150, 3 * kMeasuredHeight, 44);
    // Measured once when the box is created, before any item exists.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"measure type 2 id 44"}));
    EXPECT_EQ(SendMessage(box, LB_GETITEMHEIGHT, 0, 0), LRESULT(kMeasuredHeight));
    // Without LBS_HASSTRINGS, lParam is kept as item data, so these numbers are what
    // WM_COMPAREITEM orders: 30, 10, 20, 40 become 10, 20, 30, 40.
    for (int v : {30, 10, 20, 40}) SendMessage(box, LB_ADDSTRING, 0, v);
    std::vector<LRESULT> data;
    for (int i = 0; i < 4; ++i) data.push_back(SendMessage(box, LB_GETITEMDATA, WPARAM(i), 0));
    EXPECT_EQ(data, (std::vector<LRESULT>{10, 20, 30, 40}));
    SendMessage(box, LB_SETCURSEL, 1, 0);
    // UpdateWindow paints at once, so the draw requests reach the trace without pumping.
    UpdateWindow(box);
    // Three rows fit: each drawn by the parent, the selected one flagged.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"draw 0 data 10 state 0", "draw 1 data 20 state 1",
                                                      "draw 2 data 30 state 0"}));
    // Deleting index 2 (data 30) out of four leaves three. The parent is told, along with the
    // item's data.
    EXPECT_EQ(SendMessage(box, LB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"delete 2 data 30"}));
    // Variable heights are asked per item.
    HWND var = Make("LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 200, 10, 150, 100, 45);
    TakeTrace();
    // With variable height, each item is measured as it is added.
    SendMessage(var, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("tall"));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"measure type 2 id 45"}));
    EXPECT_EQ(SendMessage(var, LB_GETITEMHEIGHT, 0, 0), LRESULT(kMeasuredHeight));
    EXPECT_EQ(Items(var), (std::vector<std::string>{"tall"}));
}

TEST_F(ListControls, LongListsScrollWithTheKeyboardAndTheBar) {
    HWND box = Make("LISTBOX", LBS_NOTIFY | WS_VSCROLL, 10, 10, 150, 100, 46);
    for (int i = 0; i < 40; ++i) SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    // The scroll bar is the box's first child window, a separate control, so its position is read
    // with SB_CTL.
    HWND bar = GetWindow(box, GW_CHILD);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(IsWindowVisible(bar));
    SetFocus(box);
    input::KeyPress(VK_END);
    Pump();
    // Number of whole rows in the 100-pixel box. For example, items 16 high give 6 rows, so End
    // makes item 39 current and puts 34 at the top.
    int page = 100 / int(SendMessage(box, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), 39);
    EXPECT_EQ(SendMessage(box, LB_GETTOPINDEX, 0, 0), 40 - page);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40 - page);
    SendMessage(box, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(SendMessage(box, LB_GETTOPINDEX, 0, 0), 0);
    SendMessage(box, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
    // Page down from the top moves by one row less than a page, so the last visible row becomes
    // the top row: with 6 rows the top index becomes 5.
    EXPECT_EQ(SendMessage(box, LB_GETTOPINDEX, 0, 0), page - 1);
    SendMessage(box, LB_RESETCONTENT, 0, 0);
    // Emptying the list hides the bar again.
    EXPECT_FALSE(IsWindowVisible(bar));
}

TEST_F(ListControls, DropDownListChoosesWithMouseAndKeyboard) {
    HWND combo = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT, 20, 20, 160, 150, 50);
    RECT wr;
    GetWindowRect(combo, &wr);
    // Only the edit or selection field counts toward the window's height. The 150 asked for at
    // creation is the room the list drops into.
    EXPECT_LT(wr.height(), 40);  // the field alone; the rest is the list's room
    // A new font changes the field's height, not the room of the list.
    HFONT small = CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
    SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(small), TRUE);
    RECT room;
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&room));
    // Still the 150 pixels given at creation, even with the smaller font.
    EXPECT_EQ(room.height(), 150);
    SendMessage(combo, WM_SETFONT, 0, TRUE);
    DeleteObject(small);
    // wr is read again after restoring the default font, so the clicks below use the field's
    // current size.
    GetWindowRect(combo, &wr);
    for (const char* t : {"Microphone", "Line In", "CD Player"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(combo, CB_SETITEMDATA, 2, 1234);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 1234);
    // Sorted order is CD Player, Line In, Microphone, so index 0 shows "CD Player", and the data
    // 1234 belongs to Microphone.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(GetWindowTextString(combo), "CD Player");
    Pump();
    TakeTrace();
    // Open with a click, choose the third line.
    input::Click(input::Button::Left, wr.left + 10, wr.top + 5);
    Pump();
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    int item = int(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    AdvanceClock(1000);
    // The list opens just below the field: wr.bottom + 1 plus two and a half item heights is the
    // middle of the third line, index 2. With items 16 high that is bottom + 41.
    input::Click(input::Button::Left, wr.left + 10, wr.bottom + 1 + 2 * item + item / 2);
    Pump();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetWindowTextString(combo), "Microphone");
    // Opening logs codes 3 and 7. Choosing logs 9, 8 and 1, in that order.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 50 code 3", "command 50 code 7", "command 50 code 9",
                                                      "command 50 code 8", "command 50 code 1"}));
    // Open, move down in the list, Escape: the choice is cancelled.
    input::KeyPress(VK_F4);
    input::KeyPress(VK_UP);
    input::KeyPress(VK_ESCAPE);
    Pump();
    // After Escape the selection stays at 1, the item that Up moved to while the list was open.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    // Closed: arrows change the selection and tell the parent at once.
    input::KeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    // The two steps log, in order: opening 7, Up 1, Escape 10 and 8, then the closed-box Down 1.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 50 code 7", "command 50 code 1", "command 50 code 10",
                                                      "command 50 code 8", "command 50 code 1"}));
    // A click outside the open list closes it without a choice.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    AdvanceClock(1000);
    input::Click(input::Button::Left, 400, 350);
    Pump();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The list closes with codes 10 and 8, and no selection change is logged.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 50 code 7", "command 50 code 10", "command 50 code 8"}));
}

TEST_F(ListControls, DropDownWithEditFieldAndOwnerDrawnField) {
    HWND combo = Make("COMBOBOX", CBS_DROPDOWN, 20, 20, 160, 150, 51);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Arial"));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Courier"));
    TakeTrace();
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(GetWindowTextString(combo), "Courier");  // the program's choice is silent
    // Setting the selection from the program logs nothing.
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
    SetFocus(combo);
    input::KeyPress('X', 'x');
    Pump();
    // Typing into the edit field logs codes 3, 6 and 5 in that order. The typed "x" replaces the
    // selected "Courier".
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 51 code 3", "command 51 code 6", "command 51 code 5"}));
    EXPECT_EQ(GetWindowTextString(combo), "x");
    // An owner-drawn drop-down list draws its field through the parent.
    HWND drawn = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 20, 60, 160, 150, 52);
    SendMessage(drawn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    SendMessage(drawn, CB_SETITEMDATA, 0, 9);
    SendMessage(drawn, CB_SETCURSEL, 0, 0);
    TakeTrace();
    UpdateWindow(drawn);
    // The field is drawn through the parent with item 0's index and data. Its logged state differs
    // from the 0 and 1 seen for list rows.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"draw 0 data 9 state 4096"}));
}

}  // namespace

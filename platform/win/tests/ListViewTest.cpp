// List views: selection and focus by mouse and keyboard with the notifications the parent
// sees (and may refuse), sorting with a compare callback, label editing accepted and
// refused, the custom-draw stages, scrolling, and image lists.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>

#include "platform/win/Controls.h"
#include "platform/win/ListView.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// What the parent answers; each test sets what it needs.
struct ParentAnswers {
    // Only a change whose new state includes LVIS_SELECTED is refused, so losing the selection is
    // still allowed. The default of -1 matches no item, because every test gives its items values
    // of 0 or more.
    LPARAM refuseSelectOf = -1;     // LVN_ITEMCHANGING refused for the item with this value
    LRESULT beginEdit = FALSE;      // LVN_BEGINLABELEDIT: TRUE refuses
    // When set, the parent destroys the edit box from inside LVN_BEGINLABELEDIT. LVM_EDITLABEL
    // must then cope with the box vanishing before it returns.
    bool destroyEditOnBegin = false;
    LRESULT endEdit = TRUE;         // LVN_ENDLABELEDIT: TRUE keeps the text
    LRESULT prePaint = CDRF_DODEFAULT;
    // Consulted for item and sub-item stages only, and only while logDrawing is on. An empty
    // function leaves those stages at CDRF_DODEFAULT.
    std::function<LRESULT(const NMLVCUSTOMDRAW&)> itemPaint;
    // On by default, so LVN_ITEMCHANGED lines reach the trace. Tests that check other
    // notifications turn it off to keep their expected traces short.
    bool logStates = true;
    // While off, NM_CUSTOMDRAW is answered CDRF_DODEFAULT without a trace line, so prePaint and
    // itemPaint have no effect.
    bool logDrawing = false;
    // Acts once: the handler clears the flag before refilling. A nested LVN_GETDISPINFO raised
    // during the refill therefore does not refill again.
    bool refillOnDispInfo = false;  // a parent that refills the list while it is drawn
};
// Global because LvParentProc is a plain window procedure with no per-window data. SetUp and
// TearDown reset it to the defaults so one test's answers never reach the next.
ParentAnswers answers;

// Turns a custom-draw stage into the words used in the expected traces. Any other stage falls back
// to its hex value.
std::string StageName(DWORD stage) {
    switch (stage) {
    case CDDS_PREPAINT: return "prepaint";
    case CDDS_POSTPAINT: return "postpaint";
    case CDDS_ITEMPREPAINT: return "item pre";
    case CDDS_ITEMPOSTPAINT: return "item post";
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return "sub pre";
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM: return "sub post";
    }
    return "stage " + Hex(stage);
}

// Window procedure of the parent window. Every WM_NOTIFY from the list views is answered from
// `answers`, and most of them also become one trace line through Log. All other messages go to
// DefWindowProc.
LRESULT LvParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_NOTIFY) return DefWindowProc(h, msg, w, l);
    auto* hdr = reinterpret_cast<NMHDR*>(l);
    switch (hdr->code) {
    case LVN_ITEMCHANGING: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
        // Returning TRUE refuses the whole change. With refuseSelectOf = 3, a click on item 3 has
        // uNewState containing LVIS_SELECTED, so it is refused. The accompanying deselection of
        // item 2 has uNewState 0, so it passes.
        return nm->lParam == answers.refuseSelectOf && (nm->uNewState & LVIS_SELECTED) ? TRUE : FALSE;
    }
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
        if (answers.logStates)
            Log("changed " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + ">" + std::to_string(nm->uNewState));
        return 0;
    }
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK: {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(l);
        // The nested conditional picks the prefix; iItem is -1 when the click hit no item.
        Log(std::string(hdr->code == NM_CLICK ? "click " : hdr->code == NM_DBLCLK ? "dblclk " : "rclick ") + std::to_string(nm->iItem));
        return 0;
    }
    case LVN_GETDISPINFO: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
        if (answers.refillOnDispInfo) {
            answers.refillOnDispInfo = false;
            // Empties the list and inserts 50 plain-text items from inside a notification the list
            // sends while painting. The test then checks that painting survives and the count ends
            // at 50.
            SendMessage(hdr->hwndFrom, LVM_DELETEALLITEMS, 0, 0);
            for (int i = 0; i < 50; ++i) {
                std::string text = "a refilled item with a long text, number " + std::to_string(i);
                LVITEM it;
                it.mask = LVIF_TEXT;
                it.iItem = i;
                it.pszText = text.data();
                SendMessage(hdr->hwndFrom, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
            }
        }
        // snprintf is bounded by the control's cchTextMax, so a small buffer gets a truncated text
        // rather than an overrun. Item 3 yields "cb 3".
        if (di->item.mask & LVIF_TEXT) std::snprintf(di->item.pszText, size_t(di->item.cchTextMax), "cb %d", di->item.iItem);
        // Every callback image resolves to index 0.
        if (di->item.mask & LVIF_IMAGE) di->item.iImage = 0;
        return 0;
    }
    case LVN_ITEMACTIVATE: Log("activate " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem)); return 0;
    // VK_RETURN is 0x0D, which is why the expected trace holds "key D".
    case LVN_KEYDOWN: Log("key " + Hex(reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey)); return 0;
    case LVN_COLUMNCLICK: Log("column " + std::to_string(reinterpret_cast<NMLISTVIEW*>(l)->iSubItem)); return 0;
    case LVN_BEGINLABELEDIT: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
        Log("begin edit " + std::to_string(di->item.iItem) + " \"" + di->item.pszText + "\"");
        // The edit box is fetched through LVM_GETEDITCONTROL and destroyed while the list view is
        // still inside LVM_EDITLABEL.
        if (answers.destroyEditOnBegin) DestroyWindow(reinterpret_cast<HWND>(SendMessage(hdr->hwndFrom, LVM_GETEDITCONTROL, 0, 0)));
        return answers.beginEdit;
    }
    case LVN_ENDLABELEDIT: {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
        // A null pszText means the edit was cancelled, for example with Escape. Otherwise the line
        // carries the typed text, whether or not the parent later keeps it.
        Log("end edit " + std::to_string(di->item.iItem) + (di->item.pszText ? " \"" + std::string(di->item.pszText) + "\"" : " cancelled"));
        // FALSE makes the list view keep the old label. The "refused at the end" case relies on
        // this: its trace shows "renamed" but the item text stays "item 1".
        return answers.endEdit;
    }
    case NM_CUSTOMDRAW: {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
        if (!answers.logDrawing) return CDRF_DODEFAULT;
        DWORD stage = cd->nmcd.dwDrawStage;
        std::string line = StageName(stage);
        // Item stages add the item index, and sub-item stages add ".column", giving lines such as
        // "sub pre 0.1".
        if (stage & CDDS_ITEM) line += " " + std::to_string(cd->nmcd.dwItemSpec);
        if (stage & CDDS_SUBITEM) line += "." + std::to_string(cd->iSubItem);
        Log(line);
        // Only the prepaint answer decides whether item stages and the postpaint stage follow. All
        // other whole-control stages are answered with the default.
        if (stage == CDDS_PREPAINT) return answers.prePaint;
        if ((stage & CDDS_ITEM) && answers.itemPaint) return answers.itemPaint(*cd);
        return CDRF_DODEFAULT;
    }
    }
    // Notifications not handled above are answered 0.
    return 0;
}

class ListViews : public ::testing::Test {
protected:
    void SetUp() override {
        // All timing in these tests moves through AdvanceClock. Single clicks, double clicks and
        // the delayed label edit therefore depend only on those explicit steps.
        UseVirtualClock(1000);
        answers = ParentAnswers{};
        EnsureClass("LvParent", LvParentProc);
        // The parent is a borderless popup at the screen origin, and the list views sit at its
        // client origin. Raw screen points used by some tests, such as (200, 5) or (100, 290),
        // therefore land at about the same spot in the list.
        parent = CreateWindowEx(0, "LvParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                                nullptr);
        // Creation messages are pumped and their trace discarded, so each test starts from an
        // empty trace.
        Pump();
        TakeTrace();
    }
    void TearDown() override {
        // Turned off before destroying, so whatever state changes the teardown causes add no
        // lines.
        answers.logStates = false;
        if (IsWindow(parent)) DestroyWindow(parent);
        Pump();
        TakeTrace();
        answers = ParentAnswers{};
    }
public:
    // A report view at (0, 0) with two columns and `n` items "item i" whose value is i.
    HWND MakeReport(DWORD style, int n, int height = 300) {
        // Every list view is 300 pixels wide and uses child id 60. Height defaults to 300 but can
        // be smaller for the scrolling test.
        HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 300, height, parent,
                                 reinterpret_cast<HMENU>(uintptr_t(60)), nullptr, nullptr);
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        // Column widths of 150 and 80 place "Name" over x 0 to 150 and "Size" over x 150 to 230.
        // This is why the header click at x 200 reports column 1.
        col.cx = 150;
        col.pszText = const_cast<char*>("Name");
        SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
        col.pszText = const_cast<char*>("Size");
        col.cx = 80;
        SendMessage(lv, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&col));
        // Item i is inserted at index i with value i. Its value equals its starting position,
        // which is what refuseSelectOf is compared against.
        for (int i = 0; i < n; ++i) Add(lv, "item " + std::to_string(i), i, i);
        Pump();
        TakeTrace();
        return lv;
    }
    // Returns the index the control chose, or -1. In a list sorted by style the requested index is
    // ignored.
    static LRESULT Add(HWND lv, const std::string& text, LPARAM value, int at) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = at;
        it.pszText = const_cast<char*>(text.c_str());
        it.lParam = value;
        return SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    static std::string ItemText(HWND lv, int i, int sub = 0) {
        // Texts longer than 63 characters come back truncated; every text read in these tests is
        // shorter.
        char buf[64] = {};
        LVITEM it;
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        SendMessage(lv, LVM_GETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    static std::vector<int> Selected(HWND lv) {
        std::vector<int> out;
        // Starting from -1 finds the first selected item. Each later call searches after i, and
        // the loop stops when the result is -1.
        for (int i = int(SendMessage(lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
             i = int(SendMessage(lv, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
            out.push_back(i);
        return out;
    }
    static POINT LabelPoint(HWND lv, int i) {
        RECT r;
        // LVM_GETITEMRECT reads which part of the item to measure from the left field of the
        // rectangle it receives.
        r.left = LVIR_LABEL;
        SendMessage(lv, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        // Eight pixels into the label and halfway down the row, in client coordinates, then
        // converted to screen coordinates for input::Click.
        POINT p{r.left + 8, (r.top + r.bottom) / 2};
        ClientToScreen(lv, &p);
        return p;
    }
    // The modifier key is held only around the click, so later steps start with no keys down.
    void ClickItem(HWND lv, int i, UINT modifier = 0) {
        AdvanceClock(1000);  // never a double click
        POINT p = LabelPoint(lv, i);
        if (modifier) input::KeyDown(modifier);
        input::Click(input::Button::Left, p.x, p.y);
        if (modifier) input::KeyUp(modifier);
        Pump();
    }
    HWND parent = nullptr;
};

TEST_F(ListViews, SelectionFollowsMouseAndKeys) {
    // Steps run in order on one list and their effects add up. After each step the selected items
    // and the focused item are compared with the table.
    struct Step {
        const char* what;
        std::function<void(ListViews*, HWND)> act;
        std::vector<int> selected;
        int focused;
    };
    // Worked through: ctrl+click on 3 sets the mark, so shift+click on 5 selects 3 to 5.
    // Ctrl+click on 4 removes it but still moves the focus there, so Down goes from 4 to 5 alone.
    // Shift+Up twice from 5 keeps 5 as the mark and reaches 3. After End, typing "i" wraps past
    // item 7 to the first label starting with it, item 0.
    const Step steps[] = {
        {"click selects one", [](ListViews* t, HWND lv) { t->ClickItem(lv, 1); }, {1}, 1},
        {"ctrl+click adds", [](ListViews* t, HWND lv) { t->ClickItem(lv, 3, VK_CONTROL); }, {1, 3}, 3},
        {"shift+click takes the range from the mark", [](ListViews* t, HWND lv) { t->ClickItem(lv, 5, VK_SHIFT); }, {3, 4, 5}, 5},
        {"ctrl+click removes", [](ListViews* t, HWND lv) { t->ClickItem(lv, 4, VK_CONTROL); }, {3, 5}, 4},
        {"down arrow selects the next alone", [](ListViews*, HWND) { input::KeyPress(VK_DOWN); }, {5}, 5},
        {"shift+up extends", [](ListViews*, HWND) {
             input::KeyDown(VK_SHIFT);
             input::KeyPress(VK_UP);
             input::KeyPress(VK_UP);
             input::KeyUp(VK_SHIFT);
         }, {3, 4, 5}, 3},
        {"home", [](ListViews*, HWND) { input::KeyPress(VK_HOME); }, {0}, 0},
        {"end", [](ListViews*, HWND) { input::KeyPress(VK_END); }, {7}, 7},
        {"typing finds the next label", [](ListViews*, HWND) { input::KeyPress('I', 'i'); }, {0}, 0},
        {"a click on empty space clears", [](ListViews*, HWND) {
             AdvanceClock(1000);
             input::Click(input::Button::Left, 100, 290);
         }, {}, 0},
    };
    // Eight rows in a 300-pixel-high view; the last step clicks at y 290, which the table expects
    // to be below every row.
    HWND lv = MakeReport(0, 8);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(this, lv);
        Pump();
        EXPECT_EQ(Selected(lv), s.selected);
        EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), s.focused);
    }
    // The cleared selection also shows in the selected count.
    EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListViews, NotificationsOfAClickAndARefusal) {
    HWND lv = MakeReport(LVS_SINGLESEL, 4);
    ClickItem(lv, 1);
    // The first click gives item 1 both focus and selection in one change, reported before the
    // click notification.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"changed 1 0>3", "click 1"}));
    ClickItem(lv, 2);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"changed 1 3>0", "changed 2 0>3", "click 2"}));
    // The parent refuses to let item 3 be selected: the selection stays.
    answers.refuseSelectOf = 3;
    // Item 2 loses its selection, but the change for item 3 is refused as a whole. No line for
    // item 3 appears, and nothing is left selected.
    ClickItem(lv, 3);
    EXPECT_EQ(Selected(lv), std::vector<int>{});  // item 2 let go, item 3 refused
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"changed 2 3>0", "click 3"}));
    answers.refuseSelectOf = -1;
    // Double click, Enter, a key and a column click.
    POINT p = LabelPoint(lv, 0);
    // Two clicks with no clock step between them form a double click. The first selects item 0 and
    // reports "click 0"; the second reports "dblclk 0" and then "activate 0".
    AdvanceClock(1000);
    input::Click(input::Button::Left, p.x, p.y);
    input::Click(input::Button::Left, p.x, p.y);
    Pump();
    // Enter first reaches the parent as LVN_KEYDOWN and then activates the focused item 0 again.
    input::KeyPress(VK_RETURN);
    Pump();
    AdvanceClock(1000);
    input::Click(input::Button::Left, 200, 5);  // the "Size" header
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"changed 0 0>3", "click 0", "dblclk 0", "activate 0", "key D",
                                                      "activate 0", "column 1"}));
    // Setting the state from the program notifies too; a single-selection list keeps one.
    LVITEM s;
    // wParam 2 selects item 2 from the program. Because the list is single-selection, item 0 loses
    // its selection ("3>1") but keeps the focus, and item 2 gains only the selection ("0>2").
    s.state = s.stateMask = LVIS_SELECTED;
    SendMessage(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&s));
    EXPECT_EQ(Selected(lv), std::vector<int>{2});
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"changed 0 3>1", "changed 2 0>2"}));
}

TEST_F(ListViews, SortingWithACompareCallback) {
    // Index 99 is past the end, so each item is appended. The starting order is v30, v10, v40,
    // v20.
    HWND lv = MakeReport(0, 0);
    const int values[] = {30, 10, 40, 20};
    for (int v : values) Add(lv, "v" + std::to_string(v), v, 99);
    LVITEM sub;
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>("big");
    // At this point index 2 holds "v40"; the sub-item check below follows it through the sorts.
    SendMessage(lv, LVM_SETITEMTEXT, 2, reinterpret_cast<LPARAM>(&sub));  // item "v40"
    LVITEM s;
    s.state = s.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // "v30" is selected and focused before sorting. It ends at index 2 when ascending and at index
    // 1 when descending.
    SendMessage(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&s));  // "v30"
    struct Case {
        const char* name;
        LPARAM direction;
        std::vector<std::string> order;
        int selected;
    };
    const Case cases[] = {{"ascending", 1, {"v10", "v20", "v30", "v40"}, 2}, {"descending", -1, {"v40", "v30", "v20", "v10"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda captures nothing, so it converts to PFNLVCOMPARE. It receives the items'
        // values and the wParam of LVM_SORTITEMS as dir. Descending: compare(30, 10) = -1 × 1 =
        // -1, so v30 comes before v10.
        PFNLVCOMPARE compare = [](LPARAM a, LPARAM b, LPARAM dir) { return int(dir) * (a < b ? -1 : a > b ? 1 : 0); };
        EXPECT_TRUE(SendMessage(lv, LVM_SORTITEMS, WPARAM(c.direction), reinterpret_cast<LPARAM>(compare)));
        std::vector<std::string> order;
        for (int i = 0; i < 4; ++i) order.push_back(ItemText(lv, i));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(Selected(lv), std::vector<int>{c.selected});  // the state travels with the item
        LVFINDINFO fi;
        fi.flags = LVFI_PARAM;
        fi.lParam = 40;
        // The item is found by its value because its index changes with every sort.
        int at = int(SendMessage(lv, LVM_FINDITEM, WPARAM(-1), reinterpret_cast<LPARAM>(&fi)));
        EXPECT_EQ(ItemText(lv, at, 1), "big");  // sub-items too
    }
    // A list sorted by style places each new item by its text.
    HWND sorted = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | LVS_LIST | LVS_SORTASCENDING, 320, 0, 200, 200, parent,
                                 nullptr, nullptr, nullptr);
    // In a style-sorted list the requested index is ignored. "Apple" asked for index 5 but goes
    // first, and "melon" lands between "Apple" and "pear" at 1.
    EXPECT_EQ(Add(sorted, "pear", 0, 0), 0);
    EXPECT_EQ(Add(sorted, "Apple", 0, 5), 0);
    EXPECT_EQ(Add(sorted, "melon", 0, 0), 1);
}

TEST_F(ListViews, LabelEditingAcceptedRefusedAndCancelled) {
    struct Case {
        const char* name;
        LRESULT begin;
        bool destroyOnBegin;
        UINT key;  // ends the edit
        LRESULT end;
        std::string text;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"accepted", FALSE, false, VK_RETURN, TRUE, "renamed", {"begin edit 1 \"item 1\"", "end edit 1 \"renamed\""}},
        {"refused at the end", FALSE, false, VK_RETURN, FALSE, "item 1", {"begin edit 1 \"item 1\"", "end edit 1 \"renamed\""}},
        {"cancelled with Escape", FALSE, false, VK_ESCAPE, TRUE, "item 1", {"begin edit 1 \"item 1\"", "end edit 1 cancelled"}},
        {"refused at the start", TRUE, false, 0, TRUE, "item 1", {"begin edit 1 \"item 1\""}},
        {"edit box destroyed by the parent", FALSE, true, 0, TRUE, "item 1", {"begin edit 1 \"item 1\""}},
    };
    // Each case builds a fresh three-item list, so a refused or cancelled edit cannot affect the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND lv = MakeReport(LVS_EDITLABELS, 3);
        answers.beginEdit = c.begin;
        answers.destroyEditOnBegin = c.destroyOnBegin;
        answers.endEdit = c.end;
        answers.logStates = false;
        // LVM_EDITLABEL returns the edit box, or null when the parent refused or destroyed it. The
        // cases with no ending key are exactly the ones expecting null.
        auto edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 1, 0));
        EXPECT_EQ(edit != nullptr, c.key != 0);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0)), edit);
        if (edit) {
            EXPECT_EQ(GetFocus(), edit);
            // Each letter is sent as its upper-case virtual key together with the lower-case
            // character, for example 'R' with 'r'.
            for (char ch : std::string("renamed")) input::KeyPress(UINT(std::toupper(ch)), ch);
            input::KeyPress(c.key);
            Pump();
            // After Enter or Escape the edit box is gone and the keyboard focus is back on the
            // list view.
            EXPECT_FALSE(IsWindow(edit));
            EXPECT_EQ(GetFocus(), lv);
        }
        EXPECT_EQ(ItemText(lv, 1), c.text);
        EXPECT_EQ(TakeTrace(), c.trace);
        // The list is destroyed and its trace dropped, so only the next case's own lines are
        // compared.
        DestroyWindow(lv);
        Pump();
        TakeTrace();
    }
}

TEST_F(ListViews, ASecondClickOnTheSelectedLabelStartsEditingAfterTheDoubleClickTime) {
    HWND lv = MakeReport(LVS_EDITLABELS, 3);
    answers.logStates = false;
    // ClickItem advances the clock by 1000 ms before each click, so the second click on the
    // already-selected label is not a double click. Instead it arms the label edit.
    ClickItem(lv, 2);
    ClickItem(lv, 2);
    EXPECT_FALSE(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0));  // waits for a possible double click
    // Once the double-click time has passed without a second click, the pumped messages start the
    // edit.
    AdvanceClock(GetDoubleClickTime() + 1);
    Pump();
    auto edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    // Clicking elsewhere ends the edit and keeps the text.
    ClickItem(lv, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"click 2", "click 2", "begin edit 2 \"item 2\"",
                                                      "end edit 2 \"item 2\"", "click 0"}));
}

TEST_F(ListViews, CustomDrawStagesAndSkippedItems) {
    // LVS_SHOWSELALWAYS makes the selection visible even though the list does not have the focus,
    // which the pixel check below relies on.
    HWND lv = MakeReport(LVS_SHOWSELALWAYS, 3);
    answers.logStates = false;
    LVITEM s;
    s.state = s.stateMask = LVIS_SELECTED;
    // wParam -1 applies the state to every item.
    SendMessage(lv, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&s));
    answers.logDrawing = true;
    answers.prePaint = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    answers.itemPaint = [](const NMLVCUSTOMDRAW& cd) -> LRESULT {
        // Item 0 asks for sub-item stages and its own postpaint. Item 1 skips all default drawing
        // and gets no further stages. Item 2 takes the default, so only its prepaint line appears.
        if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd.nmcd.dwItemSpec == 0) return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd.nmcd.dwItemSpec == 1) return CDRF_SKIPDEFAULT;
        return CDRF_DODEFAULT;
    };
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"prepaint", "item pre 0", "sub pre 0.0", "sub pre 0.1", "item post 0",
                                                      "item pre 1", "item pre 2", "postpaint"}));
    // Item 1 was left to the parent (which drew nothing); item 2 shows its selection.
    HDC dc = GetDC(lv);
    RECT r1, r2;
    r1.left = r2.left = LVIR_LABEL;
    SendMessage(lv, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
    SendMessage(lv, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
    // Right of the short texts.
    COLORREF skipped = GetPixel(dc, r1.right - 4, r1.top + 2), drawn = GetPixel(dc, r2.right - 4, r2.top + 2);
    ReleaseDC(lv, dc);
    EXPECT_EQ(skipped, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(drawn, GetSysColor(COLOR_BTNFACE));  // selected, list without the focus
    // Without item notifications asked for, only the whole-control stages come.
    answers.prePaint = CDRF_DODEFAULT;
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"prepaint"}));
}

TEST_F(ListViews, CallbackTextsAndAParentThatRefillsTheListWhileItIsDrawn) {
    HWND lv = MakeReport(0, 0);
    answers.logStates = false;
    for (int i = 0; i < 5; ++i) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        // Text and image both come from the parent's LVN_GETDISPINFO handler each time they are
        // needed.
        it.pszText = LPSTR_TEXTCALLBACK;
        it.iImage = I_IMAGECALLBACK;
        SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    EXPECT_EQ(ItemText(lv, 3), "cb 3");
    LVFINDINFO fi;
    fi.flags = LVFI_STRING;
    // The search is expected to find "cb 2" although the case differs, so the callback text takes
    // part in the comparison.
    fi.psz = "CB 2";
    EXPECT_EQ(SendMessage(lv, LVM_FINDITEM, WPARAM(-1), reinterpret_cast<LPARAM>(&fi)), 2);
    SetFocus(lv);
    // The next paint asks for callback text, which triggers the one-time refill of 50 items in the
    // middle of drawing.
    answers.refillOnDispInfo = true;
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 50);
}

TEST_F(ListViews, ScrollingByPagesAndToTheFocus) {
    // A hundred rows in a 200-pixel-high view; `page` is the number of rows that fit completely.
    HWND lv = MakeReport(0, 100, 200);
    answers.logStates = false;
    int page = int(SendMessage(lv, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 2);
    // The vertical scroll bar is taken as the list view's first child window and passed as lParam
    // of WM_VSCROLL.
    HWND bar = GetWindow(lv, GW_CHILD);
    ASSERT_TRUE(bar);
    SendMessage(lv, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
    // A page scroll keeps one row of overlap. With page = 7, the top moves from 0 to 6.
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), page - 1);
    SendMessage(lv, LVM_ENSUREVISIBLE, 99, FALSE);
    // Making the last row visible puts it at the bottom. With page = 7, the top becomes 93, and
    // the scroll bar's position follows.
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 100 - page);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100 - page);
    SetFocus(lv);
    input::KeyPress(VK_HOME);
    Pump();
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
    // Page Down moves the focus a page on; the second one scrolls. Hit tests see the scrolled rows.
    input::KeyPress(VK_NEXT);
    input::KeyPress(VK_NEXT);
    Pump();
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2 * (page - 1));
    int top = int(SendMessage(lv, LVM_GETTOPINDEX, 0, 0));
    EXPECT_EQ(top, page - 1);
    LVHITTESTINFO ht;
    RECT r;
    r.left = LVIR_BOUNDS;
    SendMessage(lv, LVM_GETITEMRECT, WPARAM(top), reinterpret_cast<LPARAM>(&r));
    // Client coordinates, twenty pixels in and two below the top of the first visible row, so the
    // hit test must account for the scrolling.
    ht.pt = {20, r.top + 2};
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), top);
    EXPECT_EQ(ht.flags, LVHT_ONITEMLABEL);
}

TEST_F(ListViews, IconViewKeysMoveAcrossRows) {
    HIMAGELIST il = ImageList_Create(32, 32, ILC_COLOR24, 1, 1);
    HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, 350, 300, parent, nullptr, nullptr,
                             nullptr);
    SendMessage(lv, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(il));
    // Cells are 100 × 80, so a 350-pixel-wide view holds three per row.
    SendMessage(lv, LVM_SETICONSPACING, 0, MAKELPARAM(100, 80));
    for (int i = 0; i < 10; ++i) Add(lv, "icon " + std::to_string(i), i, i);
    answers.logStates = false;
    RECT icon;
    icon.left = LVIR_ICON;
    SendMessage(lv, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&icon));
    // Item 4 is in row 1, column 1. The 32-pixel icon is centred in the 100-pixel cell: (100 - 32)
    // / 2 = 34, so it spans x 134 to 166 and starts 2 pixels below the cell top at 80.
    EXPECT_EQ(icon, (RECT{100 + 34, 80 + 2, 100 + 66, 80 + 34}));  // second row, second cell, centred
    SetFocus(lv);
    struct Step {
        UINT key;
        int focused;
    };
    // Three per row (350 / 100).
    for (Step s : {Step{VK_HOME, 0}, Step{VK_RIGHT, 1}, Step{VK_DOWN, 4}, Step{VK_DOWN, 7}, Step{VK_LEFT, 6}, Step{VK_END, 9},
                   Step{VK_UP, 6}}) {
        input::KeyPress(s.key);
        Pump();
        EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), s.focused) << "key " << s.key;
    }
    // The list view returns the same handle it was given.
    EXPECT_EQ(SendMessage(lv, LVM_GETIMAGELIST, LVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(il));
    DestroyWindow(lv);
    EXPECT_FALSE(ImageList_Destroy(il));  // the list view destroyed the image list it owned
}

TEST_F(ListViews, TiledBackgroundPictureAndAMissingOne) {
    HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, 100, 60, parent, nullptr, nullptr,
                             nullptr);
    // A 30 x 20 tile: red with a green top-left pixel.
    HDC screen = GetDC(nullptr);
    // The tile is built off screen in a memory DC compatible with the screen and deselected before
    // the list view uses it.
    HBITMAP tile = CreateCompatibleBitmap(screen, 30, 20);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, tile);
    RECT all{0, 0, 30, 20};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    SetPixel(mem, 0, 0, RGB(0, 255, 0));
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    LVBKIMAGE bk;
    bk.ulFlags = LVBKIF_SOURCE_HBITMAP | LVBKIF_STYLE_TILE;
    bk.hbm = tile;
    EXPECT_TRUE(SendMessage(lv, LVM_SETBKIMAGE, 0, reinterpret_cast<LPARAM>(&bk)));
    UpdateWindow(lv);
    HDC dc = GetDC(lv);
    // The 30 × 20 tile repeats from the client origin. Every sampled point has x a multiple of 30
    // and y a multiple of 20, so each lands on a tile's green corner. (45, 30) lies inside a tile
    // and shows red.
    for (POINT p : {POINT{0, 0}, POINT{30, 0}, POINT{60, 20}, POINT{90, 40}}) EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 45, 30), RGB(255, 0, 0));
    ReleaseDC(lv, dc);
    // A picture file that is not there: no picture, the background colour again.
    bk.ulFlags = LVBKIF_SOURCE_URL | LVBKIF_STYLE_TILE;
    bk.pszImage = const_cast<char*>("/nonexistent/album-bg-r.bmp");
    // Setting a missing file fails, and the earlier tiled picture is no longer drawn.
    EXPECT_FALSE(SendMessage(lv, LVM_SETBKIMAGE, 0, reinterpret_cast<LPARAM>(&bk)));
    UpdateWindow(lv);
    dc = GetDC(lv);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOW));
    ReleaseDC(lv, dc);
    DestroyWindow(lv);
    // The bitmap is deleted only after the list view that drew it has been destroyed.
    DeleteObject(tile);
    DeleteObject(red);
}

TEST(ImageLists, IconsScaledIntoTheListWithTheirTransparency) {
    // A 4 x 4 icon: opaque red, its right half transparent; made into a file and read back.
    Surface picture(4, 4, 0);
    // Only columns 0 and 1 are filled; columns 2 and 3 keep the Surface's initial value and become
    // the transparent half.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) picture.at(x, y) = 0xFFFF0000u;
    const std::vector<uint8_t> file = EncodeIconFile(picture);
    ASSERT_FALSE(file.empty());
    HICON icon = CreateIconFromFileBytes(file, "red.ico");
    ASSERT_NE(icon, nullptr);
    // The icon keeps the file name it was created from.
    EXPECT_EQ(CursorName(reinterpret_cast<HCURSOR>(icon)), "red.ico");
    // The slots are 8 × 8, so the 4 × 4 icon is scaled by two; ILC_MASK keeps its transparency.
    HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 2, 1);
    EXPECT_EQ(ImageList_AddIcon(il, icon), 0);
    EXPECT_EQ(ImageList_AddIcon(il, icon), 1);
    // Replacing an existing slot returns its index. A slot past the end or a null icon returns -1,
    // and the count stays at 2.
    EXPECT_EQ(ImageList_ReplaceIcon(il, 1, icon), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(il, 5, icon), -1);
    EXPECT_EQ(ImageList_AddIcon(il, nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(il), 2);
    HDC screen = GetDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, target);
    RECT all{0, 0, 8, 8};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(mem, &all, blue);
    EXPECT_TRUE(ImageList_Draw(il, 0, mem, 0, 0, ILD_TRANSPARENT));
    // Target pixel (3, 7) maps to source (1, 3), in the opaque left half. Target (4, 0) maps to
    // source (2, 0), in the transparent half.
    EXPECT_EQ(GetPixel(mem, 3, 7), RGB(255, 0, 0));  // scaled to twice its size
    EXPECT_EQ(GetPixel(mem, 4, 0), RGB(0, 0, 255));  // the transparent half shows through
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(target);
    DeleteObject(blue);
    ReleaseDC(nullptr, screen);
    ImageList_Destroy(il);
    DestroyIcon(icon);
    // Three bytes are not an icon file, so no icon is made.
    EXPECT_EQ(CreateIconFromFileBytes(std::vector<uint8_t>{1, 2, 3}, "x.ico"), nullptr);
}

TEST(ImageLists, MasksBackgroundsAndBlending) {
    // A strip of two 2x2 pictures: red with one masked pixel, and green.
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 4, 2);
    // Mask pixels are black where the picture is opaque. The one white pixel at (1, 1) makes that
    // pixel of the red picture transparent.
    HBITMAP mask = CreateCompatibleBitmap(screen, 4, 2);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, strip);
    RECT a{0, 0, 2, 2}, b{2, 0, 4, 2};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, &a, red);
    FillRect(mem, &b, green);
    SelectObject(mem, mask);
    RECT all{0, 0, 4, 2};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(mem, 1, 1, RGB(255, 255, 255));
    HIMAGELIST il = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 2, 1);
    // The 4-pixel-wide strip adds two 2-pixel images and returns the index of the first, 0. The
    // masked add below appends two more starting at 2.
    EXPECT_EQ(ImageList_Add(il, strip, mask), 0);
    // Green is the transparent colour here, so image 3 is fully transparent while image 2 stays
    // solid red.
    EXPECT_EQ(ImageList_AddMasked(il, strip, RGB(0, 255, 0)), 2);  // the green picture is all transparent
    EXPECT_EQ(ImageList_GetImageCount(il), 4);
    // A null bitmap adds nothing and leaves the count at 4.
    EXPECT_EQ(ImageList_Add(il, nullptr, nullptr), -1);
    // Draw onto blue.
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 2);
    SelectObject(mem, target);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT t{0, 0, 8, 2};
    FillRect(mem, &t, blue);
    // Image 0 at x 0 leaves the blue at (1, 1), its masked pixel. Image 3 at x 2 draws nothing, so
    // (2, 0) stays blue.
    EXPECT_TRUE(ImageList_Draw(il, 0, mem, 0, 0, ILD_TRANSPARENT));
    EXPECT_TRUE(ImageList_Draw(il, 3, mem, 2, 0, ILD_TRANSPARENT));
    // With a background colour set, ILD_NORMAL fills masked pixels with it. Image 0 drawn at x 4
    // shows white at (5, 1) and red at (4, 0).
    ImageList_SetBkColor(il, RGB(255, 255, 255));
    EXPECT_TRUE(ImageList_Draw(il, 0, mem, 4, 0, ILD_NORMAL));
    // Index 9 is past the four images, so drawing fails.
    EXPECT_FALSE(ImageList_Draw(il, 9, mem, 0, 0, ILD_NORMAL));
    struct Px {
        int x, y;
        COLORREF c;
    };
    for (Px p : {Px{0, 0, RGB(255, 0, 0)}, Px{1, 1, RGB(0, 0, 255)}, Px{2, 0, RGB(0, 0, 255)}, Px{4, 0, RGB(255, 0, 0)},
                 Px{5, 1, RGB(255, 255, 255)}})
        EXPECT_EQ(GetPixel(mem, p.x, p.y), p.c) << p.x << "," << p.y;
    // Selected pictures are half the highlight colour.
    ImageList_Draw(il, 0, mem, 6, 0, ILD_SELECTED | ILD_TRANSPARENT);
    COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    // Each channel is the average of the picture and the highlight: red (255, 0, 0) gives ((255 +
    // R) / 2, G / 2, B / 2).
    EXPECT_EQ(GetPixel(mem, 6, 0), RGB((255 + GetRValue(hl)) / 2, GetGValue(hl) / 2, GetBValue(hl) / 2));
    // Index -1 removes every image.
    EXPECT_TRUE(ImageList_Remove(il, -1));
    EXPECT_EQ(ImageList_GetImageCount(il), 0);
    EXPECT_TRUE(ImageList_Destroy(il));
    EXPECT_FALSE(ImageList_Draw(il, 0, mem, 0, 0, ILD_NORMAL));  // a stale list is refused
    // A zero width is rejected and no list is created.
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR24, 1, 1), nullptr);
    SelectObject(mem, old);
    DeleteDC(mem);
    for (HGDIOBJ o : {HGDIOBJ(strip), HGDIOBJ(mask), HGDIOBJ(target), HGDIOBJ(red), HGDIOBJ(green), HGDIOBJ(blue)}) DeleteObject(o);
    ReleaseDC(nullptr, screen);
}

}  // namespace

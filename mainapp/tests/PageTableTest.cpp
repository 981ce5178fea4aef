// The page slots: switching (refused leave, failed start, the same page, the empty slot),
// Esc to a sub-proc or back to the main page, broadcast order and the ordered tear-down.
#include <gtest/gtest.h>

#include <memory>

#include "mainapp/PageTable.h"

using namespace mainapp;

namespace {

// A page that writes what is asked of it into a shared log and answers as told.
class LogPage : public CQVZOProcBase {
public:
    LogPage(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    int InitProc() override { return Say("init"), init; }
    int StartProc() override { return Say("start"), start; }
    int LeaveProc() override { return Say("leave"), leave; }
    void DeactiveProc() override { Say("deactivate"); }
    void ActiveProc() override { Say("activate"); }
    int DestroyProc() override { return Say("destroy"), 1; }
    void OnCommunication(void*) override { Say("communication"); }
    void OnDialogEnter() override { Say("enter"); }
    void OnDialogCancel() override { Say("cancel"); }
    void OnProcChanged(int from, int to) override {
        if (noteChanges) Say("changed " + std::to_string(from) + " " + std::to_string(to));
    }
    int HeldSwitch() const override { return held; }
    int init = 1, start = 1, leave = 1;
    bool noteChanges = false;
    int held = -1;

private:
    void Say(const std::string& what) { log_->push_back(name_ + " " + what); }
    std::string name_;
    std::vector<std::string>* log_;
};

class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < PageTable::kSlots; ++i) {
            pages.push_back(std::make_unique<LogPage>("p" + std::to_string(i), &log));
            table.Set(i, pages.back().get());
        }
    }
    LogPage& page(int i) { return *pages[size_t(i)]; }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<LogPage>> pages;
    PageTable table;
};

using Log = std::vector<std::string>;

TEST_F(Pages, SwitchingRules) {
    EXPECT_EQ(table.At(5), nullptr);  // slot 5 stays empty
    EXPECT_EQ(table.Goto(0), 0);
    EXPECT_EQ(Take(), (Log{"p0 start", "p0 activate"}));
    EXPECT_EQ(table.current(), 0);

    table.Goto(1);
    EXPECT_EQ(Take(), (Log{"p0 leave", "p1 start", "p0 deactivate", "p1 activate"}));

    struct Case {
        int target;
        Log expected;
        int currentAfter;
    };
    const Case cases[] = {
        {5, {}, 1},   // empty slot
        {7, {}, 1},   // outside the table
        {-1, {}, 1},
        // The same page again: put away before it starts anew, so that it stays shown.
        {1, {"p1 leave", "p1 deactivate", "p1 start", "p1 activate"}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Goto(c.target), 0);
        EXPECT_EQ(Take(), c.expected) << c.target;
        EXPECT_EQ(table.current(), c.currentAfter) << c.target;
    }
    // The current page refuses to be left.
    page(1).leave = 0;
    table.Goto(2);
    EXPECT_EQ(Take(), (Log{"p1 leave"}));
    EXPECT_EQ(table.current(), 1);
    page(1).leave = 1;
    // A start that fails leaves no page current; the next switch asks nobody to leave.
    page(2).start = 0;
    table.Goto(2);
    EXPECT_EQ(Take(), (Log{"p1 leave", "p2 start"}));
    EXPECT_EQ(table.current(), -1);
    table.Goto(3);
    EXPECT_EQ(Take(), (Log{"p3 start", "p3 activate"}));
}

TEST_F(Pages, TheCurrentPageIsToldBeforeItLeavesAndMayHoldTheSwitch) {
    Log trace;
    table.SetTrace([&](const std::string& line) { trace.push_back(line); });
    for (int i = 0; i < PageTable::kSlots; ++i)
        if (i != PageTable::kEmptySlot) page(i).noteChanges = true;
    table.Goto(1);  // no page current yet: nobody is told
    EXPECT_EQ(Take(), (Log{"p1 start", "p1 activate"}));
    table.Goto(2);
    EXPECT_EQ(Take(), (Log{"p1 changed 1 2", "p1 leave", "p2 start", "p1 deactivate", "p2 activate"}));
    // A refusal that keeps the switch is traced as held; one for another target is not.
    page(2).leave = 0;
    page(2).held = 3;
    table.Goto(3);
    table.Goto(4);
    EXPECT_EQ(Take(), (Log{"p2 changed 2 3", "p2 leave", "p2 changed 2 4", "p2 leave"}));
    EXPECT_EQ(table.current(), 2);
    EXPECT_EQ(Log(trace.end() - 2, trace.end()), (Log{"switch 2 -> 3 held", "switch 2 -> 4 refused"}));
}

TEST_F(Pages, EscapeAndEnter) {
    table.Goto(0);
    Take();
    table.Escape();  // on the main page: nothing
    EXPECT_EQ(Take(), Log{});
    table.Enter();
    EXPECT_EQ(Take(), Log{"p0 enter"});
    table.Goto(1);
    Take();
    table.RegisterSubproc(&page(4));
    table.Escape();  // the registered dialog panel gets it
    EXPECT_EQ(Take(), Log{"p4 cancel"});
    table.ReleaseSubproc(&page(3));  // not the registered one: kept
    EXPECT_EQ(table.subproc(), &page(4));
    // A dialog opened from the sub-proc: Esc goes to it while it is open, then to the
    // sub-proc it came from again, never past it.
    table.RegisterSubproc(&page(6));
    table.Escape();
    EXPECT_EQ(Take(), Log{"p6 cancel"});
    table.ReleaseSubproc(&page(6));
    EXPECT_EQ(table.subproc(), &page(4));
    table.Escape();
    EXPECT_EQ(Take(), Log{"p4 cancel"});
    table.ReleaseSubproc(&page(4));
    table.Escape();  // back to the main page
    EXPECT_EQ(Take(), (Log{"p1 leave", "p0 start", "p1 deactivate", "p0 activate"}));
}

TEST_F(Pages, InitBroadcastAndTearDownInOrder) {
    page(3).init = 0;
    EXPECT_EQ(table.InitAll(), 3);
    EXPECT_EQ(Take(), (Log{"p0 init", "p1 init", "p2 init", "p3 init"}));
    table.FireCommunication(nullptr);
    EXPECT_EQ(Take(), (Log{"p0 communication", "p1 communication", "p2 communication", "p3 communication",
                           "p4 communication", "p6 communication"}));
    table.Goto(2);
    Take();
    page(2).leave = 0;  // not heeded at the end
    std::vector<CQVZOProcBase*> released;
    table.TearDown([&](CQVZOProcBase* p) { released.push_back(p); });
    EXPECT_EQ(Take(), (Log{"p2 leave", "p2 deactivate", "p0 destroy", "p1 destroy", "p2 destroy", "p3 destroy",
                           "p4 destroy", "p6 destroy"}));
    EXPECT_EQ(released, (std::vector<CQVZOProcBase*>{&page(1), &page(2), &page(3), &page(4), &page(6)}));
    EXPECT_EQ(table.current(), -1);
    EXPECT_EQ(table.At(1), nullptr);
    // A second tear-down finds nothing to release.
    table.TearDown([&](CQVZOProcBase*) { ADD_FAILURE() << "released twice"; });
}

}  // namespace

/*
 * Tests the digit padding, the frame file naming, and the default answers and message pumping of
 * the progress interface.
 */
#include <gtest/gtest.h>

#include "common/DigitHelper.h"
#include "common/ProgressInterface.h"

// Padding only adds leading zeros: 12345 at four digits keeps all five, and zero digits leaves 42
// as it is.
TEST(DigitHelper, PadsAndKeepsAllDigits) {
    struct Case { int value, digits; const char* want; };
    for (auto c : {Case{7, 4, "0007"}, Case{0, 4, "0000"}, Case{9999, 4, "9999"},
                   Case{12345, 4, "12345"}, Case{10000, 4, "10000"}, Case{42, 0, "42"}})
        EXPECT_EQ(DigitHelper(c.value, c.digits), c.want) << c.value;
}

// A trailing ".bmp" is replaced, not doubled, while the dot in "w.x" belongs to a folder and
// stays; an index past four digits keeps every digit.
TEST(FrameFileName, DropsExtensionAndAppendsIndex) {
    EXPECT_EQ(FrameFileName("/tmp/w/qvb5a3f-", 12), "/tmp/w/qvb5a3f-0012.bmp");
    EXPECT_EQ(FrameFileName("/tmp/w/frame.bmp", 3), "/tmp/w/frame0003.bmp");
    EXPECT_EQ(FrameFileName("C:\\w.x\\f", 10001), "C:\\w.x\\f10001.bmp");
}

TEST(ProgressInterface, DefaultsAndPumpAfterProgress) {
    struct P : CProgressInterface {
        int calls = 0;
        // Answers 1 on the first call and 0 from the second on, so the two ReportProgress calls
        // return 1 and then 0.
        int OnProgress(int) override { ++calls; return calls < 2; }
    } p;
    static int pumped = 0;
    // The hook is global, so it is cleared again before the test ends.
    qvcommon::ProgressPumpHook() = [](void*, int limit) { pumped += limit; };
    EXPECT_EQ(p.ReportProgress(10), 1);
    EXPECT_EQ(pumped, 0);  // no window, no pumping
    p.m_hWnd = &p;
    EXPECT_EQ(p.ReportProgress(20), 0);
    EXPECT_EQ(pumped, 4);
    qvcommon::ProgressPumpHook() = nullptr;
    CProgressInterface base;
    int idx = 3;
    EXPECT_EQ(base.OnStatus(1), 1);
    EXPECT_EQ(base.OnFramesDone(), 1);
    EXPECT_EQ(base.OnChooseOption(&idx), 1);
}

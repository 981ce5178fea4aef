/*
 * Tests that a Capture records each Print or Printf text exactly, including a formatted 3000-byte
 * text.
 */
#include <gtest/gtest.h>

#include "platform/diag/Diagnostics.h"

using namespace platform::diag;

TEST(Diagnostics, CaptureSeesExactTexts) {
    Capture cap;
    Print("RK: one\n");
    Printf("value %d\n", 42);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"RK: one\n", "value 42\n"}));
    cap.clear();
    std::string longText(3000, 'x');
    Printf("%s", longText.c_str());
    EXPECT_EQ(cap.joined(), longText);
}

/*
 * Checks that rkDebugPrint formats with printf rules, sends the RK: prefix, the text and a line
 * feed as three separate writes, and cuts the formatted text at 255 characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/diag/Diagnostics.h"
#include "render/RKDebug.h"

using platform::diag::Capture;

TEST(RKDebugPrint, WritesPrefixTextAndLineFeedInThreeCalls) {
    Capture cap;
    rkDebugPrint("Unknown texture format : %d", 7);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"RK:", "Unknown texture format : 7", "\n"}));
}

TEST(RKDebugPrint, CutsLongTextsAt255Characters) {
    Capture cap;
    const std::string text(300, 'x');
    rkDebugPrint("%s", text.c_str());
    EXPECT_EQ(cap.joined(), "RK:" + std::string(255, 'x') + "\n");
}

// The publishing stand-in, called through the shared library as the file manager calls it:
// publishing is never available and every request is refused, whatever is asked.
#include <gtest/gtest.h>

#include "platform/netlink/NetLink.h"

namespace {

TEST(NetLink, PublishingIsNeverAvailableAndEveryRequestIsRefused) {
    struct Case {
        const char* product;
        const char* version;
        int action;
        const char* model;
        const char* script;
    };
    const Case cases[] = {
        {"Parlamo", "3.0", 101, "/albums/people/ann.tjm", "/albums/hello/hi.tps"},
        {"Parlamo", "2.0", 101, "", ""},
        {"", "", 0, nullptr, nullptr},
        {nullptr, nullptr, -1, nullptr, "/albums/hello/hi.tps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vlInternetProductIntegration(c.product, c.version), 0) << (c.product ? c.product : "(null)");
        EXPECT_EQ(vlInternetApply(c.action, c.model, c.script), 0) << c.action;
    }
}

}  // namespace

// The update check opens the update page with the product and edition through the opener,
// and refuses what it cannot open.
#include <gtest/gtest.h>

#include "mainapp/freshcheck/FreshCheck.h"
#include "platform/win/process/ProcessLauncher.h"

using namespace freshcheck;
namespace win = platform::win;

namespace {

// Swaps in a recording launcher so that the opener's launch is captured instead of run.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        auto recorder = std::make_unique<win::RecordingLauncher>();
        launcher = recorder.get();
        win::SetProcessLauncher(std::move(recorder));
    }
    // Clears the global launcher so that the next test never sees this fixture's recorder.
    void TearDown() override { win::SetProcessLauncher(nullptr); }
    win::RecordingLauncher* launcher = nullptr;
};

TEST_F(UpdateCheck, OpensThePageWithProductAndEdition) {
    const VLCHECKRECORD record{"QV", "RU", "Software\\Vastrel\\Parlamo\\3.0", "Software\\Vastrel\\Shared\\Parlamo"};
    // The mode argument is ignored, so any value works here.
    const int32_t r = VLByCheckUpdate("http://update.example.org/chk.asp", 1, &record);
    ASSERT_TRUE(VLSUCCEED(r)) << r;
    const auto requests = launcher->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].argv,
              (std::vector<std::string>{"xdg-open", "http://update.example.org/chk.asp?product=QV&edition=RU"}));
}

TEST_F(UpdateCheck, RefusedArgumentsOpenNothing) {
    const VLCHECKRECORD good{"QV", "RU", "", ""};
    const VLCHECKRECORD noProduct{nullptr, "RU", "", ""};
    // The address is longer than kMaxAddressLength by the length of its prefix.
    const std::string longAddress = "http://example.org/" + std::string(kMaxAddressLength, 'a');
    // One character over the tag limit, so it must be refused.
    const std::string longTag(kMaxTagLength + 1, 'Q');
    const VLCHECKRECORD longProduct{longTag.c_str(), "RU", "", ""};
    struct Case {
        const char* address;
        const VLCHECKRECORD* record;
        int32_t result;
    };
    const Case cases[] = {
        {nullptr, &good, kVlBadArgument},
        {"", &good, kVlBadArgument},
        {"http://example.org/chk.asp", nullptr, kVlBadArgument},
        {"http://example.org/chk.asp", &noProduct, kVlBadArgument},
        {"http://example.org/chk.asp", &longProduct, kVlBadArgument},
        {longAddress.c_str(), &good, kVlBadArgument},
        {"file:///etc/passwd", &good, kVlNotWebAddress},
        {"chk.asp", &good, kVlNotWebAddress},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VLByCheckUpdate(c.address, 1, c.record), c.result) << (c.address ? c.address : "(null)");
        // Guards the table itself: every case must expect a failure.
        EXPECT_FALSE(VLSUCCEED(c.result));
    }
    // None of the refused arguments reached the launcher.
    EXPECT_TRUE(launcher->requests().empty());
    // A launcher that cannot start the opener.
    launcher->failNext("no xdg-open");
    // failNext makes the next launch fail, so OpenUrl reports failure. An address that already has
    // a query still passes the checks.
    EXPECT_EQ(VLByCheckUpdate("https://example.org/chk.asp?x=1", 1, &good), kVlCannotOpen);
}

TEST(UpdatePage, QueryValuesAreEncoded) {
    // A space and an ampersand must both be encoded so that they cannot split or break the query.
    const VLCHECKRECORD record{"Q V", "R&U", "", ""};
    EXPECT_EQ(UpdatePageAddress("https://example.org/chk.asp?lang=en", &record),
              "https://example.org/chk.asp?lang=en&product=Q%20V&edition=R%26U");
}

}  // namespace

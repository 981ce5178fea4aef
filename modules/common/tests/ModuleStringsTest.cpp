// A module's strings: the QVZOResource bundle over the module's table over the kit's, the
// "*" rule, and a buffer that is too small.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "modules/common/ModuleStrings.h"
#include "platform/io/TempDir.h"

using modules::ModuleStrings;
namespace fs = std::filesystem;

namespace {

TEST(ModuleStrings, BundleOverModuleOverKit) {
    platform::io::PrivateTempDir program;
    ASSERT_TRUE(program.Create("qv-modstrings-"));
    fs::create_directories(fs::path(program.path()) / "QVZOResource");
    std::ofstream(fs::path(program.path()) / "QVZOResource/resources.txt")
        << "[Strings]\n3089=Bundle card info\n3090=*left to the module\n3109=\n";
    const ModuleStrings strings("[Strings]\n3089=Module card info\n3090=Card path is Error.\n3087=Own launch text\n",
                                program.path());
    ASSERT_NE(strings.library(), nullptr);
    const std::pair<uint32_t, const char*> cases[] = {
        {3089, "Bundle card info"},          // the bundle wins
        {3090, "Card path is Error."},       // "*" in the bundle: the module's own
        {3087, "Own launch text"},           // the module's over the kit's
        {3086, "Launch Dovazoz Editor error."},  // the kit's
        {3109, ""},                          // an empty bundle text is taken as it is
        {1, ""},                             // unknown
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(strings.Get(id), text) << id;

    char buffer[64];
    EXPECT_EQ(strings.LoadModuleString(3090, buffer, sizeof buffer), 19);
    EXPECT_STREQ(buffer, "Card path is Error.");
    EXPECT_EQ(strings.LoadModuleString(3090, buffer, 19), 0);  // no room for the terminator
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(strings.LoadModuleString(1, buffer, sizeof buffer), 0);
    EXPECT_EQ(strings.LoadModuleString(3090, nullptr, 10), 0);
}

TEST(ModuleStrings, WithoutABundleTheTablesServe) {
    const ModuleStrings strings("[Strings]\n5062=Frame info error.\n", "/nonexistent/program");
    EXPECT_EQ(strings.library(), nullptr);
    EXPECT_EQ(strings.Get(5062), "Frame info error.");
    EXPECT_EQ(strings.Get(3177), "Wave File(*.wav)|*.wav||");
}

}  // namespace

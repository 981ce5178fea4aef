/*
 * Checks SplitWindowsArguments against a table of command lines and the argument lists expected
 * from them. The cases cover blank lines, quoting, doubled quotes, backslash runs before and away
 * from a quote, an unterminated quote and a trailing backslash.
 */
#include <gtest/gtest.h>

#include "platform/text/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLineTest, SplitsAsTheOriginalRuntimeDoes) {
    const struct {
        const char* line;
        Args args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a.dll", {"a.dll"}},
        {"\"Hello model.tjm\" \"_qvpk1224.tps\"", {"Hello model.tjm", "_qvpk1224.tps"}},
        {"\"/p\" \"d.ini\"  \t\"m.tjm\"", {"/p", "d.ini", "m.tjm"}},
        {"\"\"", {""}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"a\\\\b", {"a\\\\b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
        {"\"unterminated part", {"unterminated part"}},
        {"X:\\Mail\\", {"X:\\Mail\\"}},
    };
    // Each failure message carries its input line.
    for (const auto& c : cases) EXPECT_EQ(platform::text::SplitWindowsArguments(c.line), c.args) << c.line;
}

}  // namespace

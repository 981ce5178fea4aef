/*
 * Runs short shell commands through RunProgramLogged and checks its result and error text for a
 * clean exit, a non-zero exit, a kill by signal, a program that cannot start, and an empty
 * argument list. The log file lives in a private temporary folder, so it goes with the test.
 */
#include <gtest/gtest.h>

#include "platform/io/RunProgram.h"
#include "platform/io/TempDir.h"

using platform::io::RunProgramLogged;

namespace {

TEST(RunProgram, ExitStatusAndReasons) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("run-program-"));
    const std::string log = dir.file("log.txt");
    struct Case {
        std::vector<std::string> args;
        std::string name;
        bool ok;
        const char* reason;  // part of the error
    };
    const Case cases[] = {
        {{"sh", "-c", "echo fine"}, "", true, ""},
        {{"sh", "-c", "echo one; echo two >&2; exit 3"}, "", false, "sh failed: one two"},
        {{"sh", "-c", "exit 1"}, "helper", false, "helper failed: "},
        {{"sh", "-c", "kill -9 $$"}, "", false, "sh failed"},
        {{"/nonexistent/program"}, "", false, "cannot run /nonexistent/program"},
        {{}, "", false, "no program"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(RunProgramLogged(c.args, log, &error, c.name), c.ok) << c.reason;
        // An empty reason is found in any text, so the clean-exit case checks only the result.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

TEST(PythonTool, PassesArgumentsAndInputThroughUntouched) {
    const auto result = runPythonTool(
        "-c", {"import sys; print(sys.argv[1] + '|' + sys.stdin.read()); sys.exit(3)", "it's $HOME; \"quoted\""},
        std::string("line\0nul", 8));
    if (!result) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(result->exitStatus, 3);
    EXPECT_EQ(result->output, std::string("it's $HOME; \"quoted\"|line\0nul\n", 30));
}

TEST(PythonTool, RunsAnyProgramTheSameWay) {
    const ToolResult echoed = runTool("/bin/cat", {}, std::string("a\0b", 3));
    EXPECT_EQ(echoed.exitStatus, 0);
    EXPECT_EQ(echoed.output, std::string("a\0b", 3));
    EXPECT_EQ(runTool("/nonexistent/program", {}, "").exitStatus, 127);
}

}  // namespace
}  // namespace velmo

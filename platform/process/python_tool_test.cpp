/*
 * Runs real programs through the one-shot tool calls and the long-lived session, and compares exit
 * status and output byte for byte. Strings that hold a NUL are built with an explicit length, or
 * they would end at it. The Python cases are skipped when the start call comes back empty; those
 * on /bin/cat and /bin/true need no interpreter.
 */
#include <gtest/gtest.h>

#include "platform/process/python_tool.hpp"
#include "platform/process/tool_session.hpp"

namespace velmo {
namespace {

TEST(PythonTool, PassesArgumentsAndInputThroughUntouched) {
    const auto result = runPythonTool(
        "-c", {"import sys; print(sys.argv[1] + '|' + sys.stdin.read()); sys.exit(3)", "it's $HOME; \"quoted\""},
        std::string("line\0nul", 8));
    if (!result) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(result->exitStatus, 3);
    // The argument is 20 bytes, the bar 1, the input 8, and print adds a newline: 30.
    EXPECT_EQ(result->output, std::string("it's $HOME; \"quoted\"|line\0nul\n", 30));
}

TEST(PythonTool, RunsAnyProgramTheSameWay) {
    const ToolResult echoed = runTool("/bin/cat", {}, std::string("a\0b", 3));
    EXPECT_EQ(echoed.exitStatus, 0);
    EXPECT_EQ(echoed.output, std::string("a\0b", 3));
    // A program that cannot be started shows up as status 127, not as an exception.
    EXPECT_EQ(runTool("/nonexistent/program", {}, "").exitStatus, 127);
}

// Echoes each input reversed; fails on "boom" with a message and goes on.
constexpr const char* kReversingTool = R"py(
import sys
while True:
    head = sys.stdin.buffer.readline()
    if not head:
        break
    data = sys.stdin.buffer.read(int(head))
    verdict, answer = (b"failed", b"no boom") if data == b"boom" else (b"ok", data[::-1])
    sys.stdout.buffer.write(verdict + b" " + str(len(answer)).encode() + b"\n" + answer)
    sys.stdout.buffer.flush()
)py";

TEST(ToolSession, AnswersManyInputsInTurnAndGoesOnAfterAFailure) {
    const auto session = startPythonSession("-c", {kReversingTool});
    if (!session) GTEST_SKIP() << "python3 is not installed";
    const std::string large(300'000, 'x');
    const struct {
        std::string input;
        int exitStatus;
        std::string output;
    } cases[] = {
        {"abc", 0, "cba"},
        {std::string("a\n\0b", 4), 0, std::string("b\0\na", 4)},
        {"", 0, ""},
        {"boom", 1, "no boom"},
        {large + "y", 0, "y" + large},
        {"after", 0, "retfa"},
    };
    // One session serves the cases in order, so "after" passes only if the failed "boom" left the
    // stream at the start of a new message.
    for (const auto& c : cases) {
        const ToolResult result = session->ask(c.input);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(ToolSession, AToolThatEndsIsAnErrorNotAHang) {
    ToolSession session("/bin/true", {});
    // The tool may be gone before the send or only before the answer is read; ask() throws
    // std::runtime_error either way.
    EXPECT_THROW((void)session.ask("anything"), std::runtime_error);
}

}  // namespace
}  // namespace velmo

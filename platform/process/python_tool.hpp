#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct ToolResult {
    int exitStatus = 0;
    std::string output;  // what the program wrote to its standard output
};

// The Python 3 interpreter to run the project's tools with; empty when none is installed.
[[nodiscard]] std::optional<std::string> pythonProgram();

// Runs a Python program (one of the project's tools/) with `input` on its standard input. Tests
// use it to read what we wrote with a parser we did not write. No shell is involved, so arguments
// pass through as given. Empty when no Python 3 is installed.
[[nodiscard]] std::optional<ToolResult> runPythonTool(const std::string& script,
                                                            const std::vector<std::string>& arguments,
                                                            std::string_view input);

// Runs any program (a path, or a name looked up on PATH) in the same way: `input` on its standard input, its standard
// output collected, no shell.
[[nodiscard]] ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                                 std::string_view input);

}  // namespace velmo

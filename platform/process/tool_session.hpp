#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/python_tool.hpp"

namespace velmo {

// One of the project's tools kept running to answer many inputs, for tests that would otherwise
// start an interpreter once per input (a tenth of a second each, more on a busy machine). Each
// input goes as "<length>\n<bytes>"; each answer comes back as "ok <length>\n<bytes>" or
// "failed <length>\n<text>", which `ask` gives as exit status 0 or 1. The tool's standard error is
// the test's own.
class ToolSession {
public:
    ToolSession(const std::string& program, const std::vector<std::string>& arguments);
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // Throws std::runtime_error when the tool has gone or answered out of turn.
    [[nodiscard]] ToolResult ask(std::string_view input);

private:
    std::mutex mutex_;
    int socket_ = -1;
    int child_ = -1;
};

// A Python tool in a session; empty when no Python 3 is installed.
[[nodiscard]] std::unique_ptr<ToolSession> startPythonSession(const std::string& script,
                                                              const std::vector<std::string>& arguments);

}  // namespace velmo

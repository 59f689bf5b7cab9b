#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class FakeGmailServer;

// How one start of a program ended.
struct FakeGmailChildEnd {
    bool killed = false;
    int exitStatus = 0;  // when not killed; -1 when it ended by a signal of its own
};

// Runs a program that talks to the fake, its output appended to a log, and kills it with SIGKILL
// once the fake has received a given number of requests (from anyone) and a given delay more has
// passed; without a request number it runs to its end. For the crash-safety rounds, whose parent
// keeps the fake alive across the program's restarts.
class FakeGmailChildRun {
public:
    FakeGmailChildRun(FakeGmailServer& server, std::filesystem::path log) : server_(server), log_(std::move(log)) {}

    // Waits for the program's end either way; `requests` is how many requests the fake received
    // meanwhile.
    FakeGmailChildEnd run(const std::vector<std::string>& arguments, std::optional<int> killAtRequest,
                          std::chrono::microseconds killDelay, int& requests);
    // The last 20,000 bytes of the log: enough for a sanitizer's report.
    [[nodiscard]] std::string logTail() const;

private:
    FakeGmailServer& server_;
    std::filesystem::path log_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int requests_ = 0;
    bool triggered_ = false;
    bool exited_ = false;
};

}  // namespace velmo

#pragma once
#include "platform/log/log_line.hpp"
#include "platform/log/log_sink.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace velmo {

// Keeps every line it receives, for tests and the debug driver to read back.
class RecordingLogSink final : public LogSink {
public:
    void write(const LogLine& line) override;

    [[nodiscard]] std::vector<LogLine> lines() const;
    [[nodiscard]] std::vector<std::string> messages() const;
    // The messages from the `first`th line on (none past the end), and how many lines there are:
    // a reader that polls takes only what came since its mark.
    [[nodiscard]] std::vector<std::string> messagesFrom(std::size_t first) const;
    [[nodiscard]] std::size_t count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace velmo

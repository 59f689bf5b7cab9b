#pragma once
#include <string>
#include <vector>

#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"

namespace velmo {

// Records every line at every level, private values in the clear, for as long as it lives: the
// way tests show that a secret never reaches the log, whatever the log's settings.
class LogCapture {
public:
    LogCapture() : level_(Logger::minimumLevel()), reveals_(Logger::revealsPrivate()), scope_(sink_) {
        Logger::setMinimumLevel(LogLevel::debug);
        Logger::setRevealsPrivate(true);
    }
    ~LogCapture() {
        Logger::setMinimumLevel(level_);
        Logger::setRevealsPrivate(reveals_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::string> messages() const { return sink_.messages(); }
    [[nodiscard]] std::vector<LogLine> lines() const { return sink_.lines(); }

private:
    RecordingLogSink sink_;
    LogLevel level_;
    bool reveals_;
    ScopedLogSink scope_;
};

}  // namespace velmo

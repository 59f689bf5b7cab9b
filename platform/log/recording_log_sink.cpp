#include "platform/log/recording_log_sink.hpp"

namespace velmo {

void RecordingLogSink::write(const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<LogLine> RecordingLogSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> RecordingLogSink::messages() const { return messagesFrom(0); }

std::vector<std::string> RecordingLogSink::messagesFrom(std::size_t first) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> messages;
    for (std::size_t index = first; index < lines_.size(); ++index) messages.push_back(lines_[index].message);
    return messages;
}

std::size_t RecordingLogSink::count() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

void RecordingLogSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace velmo

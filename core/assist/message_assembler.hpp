#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/assist/assist_progress.hpp"
#include "core/assist/messages_result.hpp"
#include "core/assist/stream_event.hpp"

namespace velmo {

// The running state of one attempt's answer, fed one event's data at a time; a retried attempt
// starts a new one, so nothing of a failed attempt carries over.
class MessageAssembler {
public:
    // The request id is the answer's "request-id" header; absent when it had none.
    explicit MessageAssembler(std::optional<std::string> requestID = std::nullopt);

    // Decodes one event's data and applies it. Data that does not decode as a StreamEvent is
    // ignored, as are event types that carry nothing for the answer. Throws the AssistError that
    // an "error" event names (AssistError::from without status or wait).
    void apply(std::string_view eventData, const AssistProgressCallback& progress);

    // Appends text to one block, counts its characters (grapheme clusters of the piece alone) and,
    // when the piece is not empty, reports the running count as AssistProgress::writing.
    void append(std::string_view text, std::int64_t block, const AssistProgressCallback& progress);

    // Each count the event carries replaces the one of the same name: the last value wins.
    void merge(const StreamEvent::Usage& usage);

    // The answer of a finished stream: "end_turn" and "stop_sequence" complete it with every
    // block's text in ascending index order, "refusal" declines it, "max_tokens" and
    // "model_context_window_exceeded" truncate it. Throws AssistError: interrupted when the stream
    // did not stop or gave no reason, unexpectedResponse for a reason not named here.
    [[nodiscard]] MessagesResult result() const;

    [[nodiscard]] const MessagesResponseInfo& info() const noexcept { return info_; }
    [[nodiscard]] std::int64_t characters() const noexcept { return characters_; }
    [[nodiscard]] const std::optional<std::string>& stopReason() const noexcept { return stopReason_; }
    [[nodiscard]] bool finished() const noexcept { return finished_; }

private:
    MessagesResponseInfo info_;
    std::map<std::int64_t, std::string> text_;  // by block index
    std::int64_t characters_ = 0;
    std::optional<std::string> stopReason_;
    std::optional<StreamEvent::StopDetails> stopDetails_;
    bool finished_ = false;
};

}  // namespace velmo

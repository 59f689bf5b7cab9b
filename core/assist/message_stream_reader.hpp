#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/assist/assist_progress.hpp"
#include "core/assist/message_assembler.hpp"
#include "core/assist/messages_result.hpp"
#include "core/assist/server_sent_event_parser.hpp"

namespace velmo {

template <class T>
class AsyncStream;

// Reads one attempt's answer body, a server-sent event stream, byte by byte into a
// MessageAssembler: pieces may be cut anywhere. Each event's data is applied as it completes; the
// event's name plays no part, the data's "type" decides.
class MessageStreamReader {
public:
    explicit MessageStreamReader(std::optional<std::string> requestID = std::nullopt);

    // Takes the next piece of the body. Throws the AssistError of an "error" event.
    void read(std::string_view bytes, const AssistProgressCallback& progress);
    // The body has ended: a last line without its terminator is taken, data still pending is
    // applied as a last event, and the assembler gives its result (or throws its AssistError).
    [[nodiscard]] MessagesResult finish(const AssistProgressCallback& progress);

    [[nodiscard]] const MessageAssembler& assembler() const noexcept { return assembler_; }

private:
    ServerSentEventParser parser_;
    MessageAssembler assembler_;
};

// Reads a streamed answer body to its end. Errors of the body stream itself (the transport's
// UrlError, cancellation) pass through unchanged for the client to map; the stream's own failures
// are AssistErrors.
[[nodiscard]] asio::awaitable<MessagesResult> readMessageStream(AsyncStream<std::string> body,
                                                                std::optional<std::string> requestID,
                                                                AssistProgressCallback progress);

}  // namespace velmo

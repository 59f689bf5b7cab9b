/*
 * Turns the bytes of a streamed answer into a result by feeding them to an event parser, whose
 * events go straight to the assembler. Pieces must be read in order, and finish comes after the
 * last one.
 */
#include "core/assist/message_stream_reader.hpp"

#include <utility>

#include "platform/async/async_stream.hpp"

namespace velmo {
namespace {

// The event's name plays no part: its data's "type" decides.
auto applyingTo(MessageAssembler& assembler, const AssistProgressCallback& progress) {
    // Both arguments are captured by reference, so the returned function must not be kept beyond
    // the call it is passed to.
    return [&assembler, &progress](const ServerSentEventParser::Event& event) { assembler.apply(event.data, progress); };
}

}  // namespace

MessageStreamReader::MessageStreamReader(std::optional<std::string> requestID)
    : assembler_(std::move(requestID)) {}

void MessageStreamReader::read(std::string_view bytes, const AssistProgressCallback& progress) {
    parser_.read(bytes, applyingTo(assembler_, progress));
}

MessagesResult MessageStreamReader::finish(const AssistProgressCallback& progress) {
    // The parser is finished first, so that an event it releases only at the end still counts in
    // the result.
    parser_.finish(applyingTo(assembler_, progress));
    return assembler_.result();
}

asio::awaitable<MessagesResult> readMessageStream(AsyncStream<std::string> body, std::optional<std::string> requestID,
                                                  AssistProgressCallback progress) {
    MessageStreamReader reader(std::move(requestID));
    while (auto piece = co_await body.next()) reader.read(*piece, progress);
    co_return reader.finish(progress);
}

}  // namespace velmo

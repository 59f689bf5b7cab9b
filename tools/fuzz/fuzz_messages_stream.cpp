// The writing help's answer stream: bytes into the server-sent event parser and the message
// assembler, whole, cut in two and byte by byte, and the request body around any text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assist/assist_error.hpp"
#include "core/assist/message_stream_reader.hpp"
#include "core/assist/messages_request.hpp"
#include "core/assist/server_sent_event_parser.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::AssistError;
using velmo::AssistProgress;
using velmo::MessagesResult;

struct StreamOutcome {
    std::optional<MessagesResult> result;
    std::optional<AssistError> error;
    std::vector<std::int64_t> reports;
    bool operator==(const StreamOutcome&) const = default;
};

// Reads the bytes in pieces of at most `piece` bytes (0: whole). Only an AssistError may leave the
// reader: anything else ends the run as an uncaught exception.
StreamOutcome readInPieces(std::string_view bytes, std::size_t piece) {
    StreamOutcome outcome;
    const velmo::AssistProgressCallback progress = [&outcome](const AssistProgress& report) {
        const auto* writing = std::get_if<AssistProgress::Writing>(&report.value);
        VELMO_FUZZ_EXPECT(writing != nullptr);
        // Each report counts a piece of at least one character more.
        VELMO_FUZZ_EXPECT(outcome.reports.empty() || writing->characters > outcome.reports.back());
        outcome.reports.push_back(writing->characters);
    };
    velmo::MessageStreamReader reader("req");
    try {
        if (piece == 0) {
            reader.read(bytes, progress);
        } else {
            for (std::size_t start = 0; start < bytes.size(); start += piece) reader.read(bytes.substr(start, piece), progress);
        }
        outcome.result = reader.finish(progress);
    } catch (const AssistError& error) {
        outcome.error = error;
    }
    VELMO_FUZZ_EXPECT(outcome.reports.empty() || outcome.reports.back() == reader.assembler().characters());
    return outcome;
}

void expectWholeText(const MessagesResult& result) {
    if (const auto* completed = std::get_if<MessagesResult::Completed>(&result.value)) {
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(completed->text));
    }
    const auto& info = result.info();
    VELMO_FUZZ_EXPECT(!info.model || velmo::isValidUTF8(*info.model));
    VELMO_FUZZ_EXPECT(info.requestID == "req");
}

void fuzzParser(std::string_view bytes, std::size_t cut) {
    std::vector<velmo::ServerSentEventParser::Event> whole;
    std::vector<velmo::ServerSentEventParser::Event> split;
    velmo::ServerSentEventParser first;
    velmo::ServerSentEventParser second;
    const auto into = [](auto& events) { return [&events](velmo::ServerSentEventParser::Event event) { events.push_back(std::move(event)); }; };
    first.read(bytes, into(whole));
    first.finish(into(whole));
    second.read(bytes.substr(0, cut), into(split));
    second.read(bytes.substr(cut), into(split));
    second.finish(into(split));
    VELMO_FUZZ_EXPECT(whole == split);
    for (const auto& event : whole) {
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(event.data));
        VELMO_FUZZ_EXPECT(event.data.find('\r') == std::string::npos);
        VELMO_FUZZ_EXPECT(!event.name || velmo::isValidUTF8(*event.name));
    }
}

// The body is JSON whatever the text holds, and gives back valid text exactly.
void fuzzRequestBody(std::string_view text) {
    velmo::MessagesRequest request{.model = "m", .maxTokens = 1, .fallbacks = std::string(text)};
    request.messages.push_back({.role = "user", .content = {{.type = "text", .text = std::string(text)}}});
    const auto body = request.encodedBody();
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(body));
    const auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    VELMO_FUZZ_EXPECT(parsed.is_object());
    VELMO_FUZZ_EXPECT(parsed.begin().key() == "fallbacks");
    if (velmo::isValidUTF8(text)) {
        VELMO_FUZZ_EXPECT(parsed["fallbacks"] == text);
        VELMO_FUZZ_EXPECT(parsed["messages"][0]["content"][0]["text"] == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = velmo::fuzz::text(data, size);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

    fuzzParser(bytes, cut);

    const auto whole = readInPieces(bytes, 0);
    if (whole.result) expectWholeText(*whole.result);
    VELMO_FUZZ_EXPECT(whole.result.has_value() != whole.error.has_value());
    VELMO_FUZZ_EXPECT(readInPieces(bytes, 1) == whole);
    if (cut > 0) VELMO_FUZZ_EXPECT(readInPieces(bytes, cut) == whole);

    fuzzRequestBody(bytes);
    return 0;
}

/*
 * Checks the stub's canned answers at each level where they are used: the bare response against
 * golden files, the transport by its heads, bodies and errors, and the relay by its address and
 * token. The event streams also go through the message reader, and a Python script reads the
 * bodies independently. Coroutines run on the shared runtime's workers while blockOn holds the
 * test thread until the result or exception is there.
 */
#include "ui/session/writing_help_stub.hpp"

#include <gtest/gtest.h>

#include <asio/awaitable.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/assist/assist_error.hpp"
#include "core/assist/assist_relay.hpp"
#include "core/assist/message_stream_reader.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Binary mode leaves line endings as they are stored, so the comparison is byte for byte.
std::string stubGolden(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/assist/" + name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

HttpRequest stubRequest(std::string path, std::string host = std::string(WritingHelpStub::host)) {
    return HttpRequest{.method = "POST", .url = "https://" + host + path, .body = std::string("{}")};
}

TEST(WritingHelpStub, EventStreamsEqualTheirGoldenFilesAndReadAsTheirAnswers) {
    const struct {
        WritingHelpStubMode mode;
        const char* golden;
    } cases[] = {
        {WritingHelpStubMode::alternatives, "stub-alternatives.sse"},
        {WritingHelpStubMode::declined, "stub-declined.sse"},
        {WritingHelpStubMode::slow, "stub-slow.sse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const WritingHelpStub::Response response = WritingHelpStub::response(c.mode);
        EXPECT_EQ(response.body, stubGolden(c.golden));
        EXPECT_EQ(response.status, 200);
        // An open body is the slow mode's mark; its text and status are checked like the others'.
        EXPECT_EQ(response.finishes, c.mode != WritingHelpStubMode::slow);
    }
    // Yields the whole body as one chunk and finishes the stream before the reader starts, so the
    // reader meets a complete answer and an end.
    const auto read = [](WritingHelpStubMode mode) {
        auto [body, producer] = AsyncStream<std::string>::make();
        (void)producer.yield(WritingHelpStub::response(mode).body);
        producer.finish();
        return blockOn(AsyncRuntime::shared().workers(), readMessageStream(std::move(body), "req_stub", {}));
    };
    const MessagesResult alternatives = read(WritingHelpStubMode::alternatives);
    const auto* completed = std::get_if<MessagesResult::Completed>(&alternatives.value);
    ASSERT_NE(completed, nullptr);
    // The completed text is itself a JSON document, so it needs a parse of its own to reach the
    // alternatives.
    const auto document = nlohmann::json::parse(completed->text);
    ASSERT_EQ(document["alternatives"].size(), 3U);
    EXPECT_EQ(document["alternatives"][2], "Thursday works. Samples are printed and coming with me. Morning or afternoon, your call.");
    EXPECT_TRUE(std::holds_alternative<MessagesResult::Declined>(read(WritingHelpStubMode::declined).value));
}

TEST(WritingHelpStub, AnswersEveryPathOfTheStubHostAlikeAndNoOtherHost) {
    const struct {
        WritingHelpStubMode mode;
        int status;
        // No value here means that the header has to be absent, not that it goes unchecked.
        std::optional<std::string> requestID;
        std::string errorType;
        std::string message;
    } cases[] = {
        {WritingHelpStubMode::limit, 429, std::nullopt, "relay_daily_limit",
         "The writing help reached today's limit for this computer. Try again tomorrow."},
        {WritingHelpStubMode::unavailable, 503, std::nullopt, "relay_unavailable",
         "Velmo's writing help isn't available right now. Try again later."},
        {WritingHelpStubMode::overloaded, 529, "req_stub", "overloaded_error", "Overloaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto transport = WritingHelpStub::transport(c.mode);
        for (const char* path : {"/v1/install", "/v1/write", "/v1/messages"}) {
            const HttpResponse response = blockOn(AsyncRuntime::shared().workers(), transport->send(stubRequest(path)));
            EXPECT_EQ(response.head.status, c.status);
            EXPECT_EQ(headerValue(response.head.headers, "content-type"), "application/json");
            EXPECT_EQ(headerValue(response.head.headers, "request-id"), c.requestID);
            const auto body = nlohmann::json::parse(response.body);
            EXPECT_EQ(body, (nlohmann::json{{"type", "error"}, {"error", {{"type", c.errorType}, {"message", c.message}}}}));
        }
    }
    // The offline mode is included to show that the host is judged before the mode: another host
    // gives cannotFindHost even where the stub host would give notConnectedToInternet.
    for (const WritingHelpStubMode mode : {WritingHelpStubMode::alternatives, WritingHelpStubMode::offline}) {
        const auto transport = WritingHelpStub::transport(mode);
        try {
            (void)blockOn(AsyncRuntime::shared().workers(), transport->send(stubRequest("/v1/write", "relay.example.com")));
            ADD_FAILURE() << "another host was answered";
        } catch (const UrlError& error) {
            EXPECT_EQ(error.code(), UrlError::Code::cannotFindHost);
        }
    }
    // The error has to come out of stream() itself, before a head exists; a transport that
    // returned a head and failed in the body would reach the failure line.
    try {
        const auto offline = WritingHelpStub::transport(WritingHelpStubMode::offline);
        (void)blockOn(AsyncRuntime::shared().workers(), offline->stream(stubRequest("/v1/write"), HttpProgress()));
        ADD_FAILURE() << "offline gave a head";
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), UrlError::Code::notConnectedToInternet);
    }
}

TEST(WritingHelpStub, SlowAnswerStaysOpenUntilTheCallerCancels) {
    const auto transport = WritingHelpStub::transport(WritingHelpStubMode::slow);
    // Written by the coroutine on a worker and read by the test thread, so both fields are touched
    // under the mutex.
    struct Read {
        std::mutex mutex;
        std::string received;
        bool ended = false;
    };
    auto read = std::make_shared<Read>();
    const Task reader = Task::spawn(AsyncRuntime::shared().workers(), [transport, read]() -> asio::awaitable<void> {
        HttpProgress unreported;
        HttpStreamedResponse response = co_await transport->stream(stubRequest("/v1/write"), std::move(unreported));
        // An empty result from next() means the body ended by itself, and only then do the lines
        // after the loop run; a cancel is expected to leave the coroutine before them.
        while (auto chunk = co_await response.body.next()) {
            std::lock_guard lock(read->mutex);
            read->received.append(*chunk);
        }
        std::lock_guard lock(read->mutex);
        read->ended = true;
    });
    // The whole answer arrives, however busy the machine; only then is the open body checked.
    const std::string golden = stubGolden("stub-slow.sse");
    // At least the golden length is enough to stop waiting; the exact text is compared at the end,
    // where surplus bytes would show.
    const auto hasAll = [&read, &golden] {
        std::lock_guard lock(read->mutex);
        return read->received.size() >= golden.size();
    };
    // The deadline turns a stub that sends too little into a failed comparison instead of an
    // endless wait.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!hasAll() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    // A body that wrongly ended after its last chunk has this moment to show it; a right one
    // passes however long the moment lasts.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(reader.isFinished());
    reader.cancel();
    // Joining first means the coroutine is over, so what it left in the shared record is final
    // when it is checked.
    blockOn(AsyncRuntime::shared().workers(), reader.join(WaitErrors::dropped));
    std::lock_guard lock(read->mutex);
    EXPECT_FALSE(read->ended) << "the body never ends by itself";
    EXPECT_EQ(read->received, golden);
}

TEST(WritingHelpStub, RelayUsesThePlaceholderTokenBelowTheStubHost) {
    const auto relay = WritingHelpStub::relay(AsyncRuntime::shared().workers(), WritingHelpStubMode::alternatives);
    EXPECT_EQ(relay->writeURL(), "https://writing-help.stub.invalid/v1/write");
    EXPECT_EQ(blockOn(AsyncRuntime::shared().workers(), relay->token()), "demo-relay-pass-mock-values");
    // A renewal would need an identity, and the stub's yields nothing, so the call has to end in
    // notSignedIn instead of a new token.
    try {
        (void)blockOn(AsyncRuntime::shared().workers(), relay->renewToken("demo-relay-pass-mock-values"));
        ADD_FAILURE() << "the stub relay installed";
    } catch (const AssistError& error) {
        EXPECT_EQ(error, AssistError(AssistError::Case::notSignedIn));
    }
}

TEST(WritingHelpStub, PythonReadsEveryDataLineAndErrorBody) {
    // Offline is left out because its load fails before there is any body to read.
    for (const WritingHelpStubMode mode :
         {WritingHelpStubMode::alternatives, WritingHelpStubMode::declined, WritingHelpStubMode::limit,
          WritingHelpStubMode::unavailable, WritingHelpStubMode::overloaded, WritingHelpStubMode::slow}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const auto result = runPythonTool(sourceTreePath("tools/json_lines.py"), {}, WritingHelpStub::response(mode).body);
        // Without Python there is no result; the skip leaves the whole test, so the remaining
        // modes are not tried either.
        if (!result) GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(result->exitStatus, 0) << result->output;
        EXPECT_FALSE(result->output.empty());
    }
}

}  // namespace
}  // namespace velmo

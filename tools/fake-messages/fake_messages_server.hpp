#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// One scripted answer of the loopback Messages server.
struct FakeMessagesAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    // The body, each piece written and flushed on its own; the whole length is announced.
    std::vector<std::string> pieces{};
    std::string contentType = "text/event-stream";
    // Closes the connection once this many body bytes are out, the whole length still announced.
    std::optional<std::size_t> closeAfter{};
    // The last piece waits until releaseHeld() is called or the server stops.
    bool holdLastPiece = false;
};

// A whole streamed message of one text block holding `text`, ended by "end_turn", as the
// provider sends it.
[[nodiscard]] FakeMessagesAnswer streamedMessage(std::string_view text);

// A request as the server received it.
struct FakeMessagesRequest {
    std::string method{};
    std::string path{};
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};

    // The value of the first header of this name, compared without regard to ASCII case.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

// How the server is reached: plain HTTP, or HTTPS on a fresh self-signed certificate for
// 127.0.0.1 that a client must be told to trust (`certificatePem`).
enum class FakeMessagesScheme { http, https };

// A loopback stand-in for the provider's Messages API: a server on 127.0.0.1 at a free port,
// owned by the test, that answers each request with the next scripted answer in order (the
// standing answer, else a 500 with no body, when none is left) and records every request. Held
// pieces end early when the server stops, so a test's end never waits for one.
class FakeMessagesServer {
public:
    explicit FakeMessagesServer(FakeMessagesScheme scheme = FakeMessagesScheme::http);
    ~FakeMessagesServer();
    FakeMessagesServer(const FakeMessagesServer&) = delete;
    FakeMessagesServer& operator=(const FakeMessagesServer&) = delete;

    // "http://127.0.0.1:<port>" (or https), without a trailing "/".
    [[nodiscard]] std::string baseUrl() const;
    [[nodiscard]] int port() const;
    // The certificate an https server presents; empty over http.
    [[nodiscard]] const std::string& certificatePem() const;

    void enqueue(FakeMessagesAnswer answer);
    // An answer for requests on this path alone (the relay's "/v1/install" and "/v1/write"),
    // taken before the shared ones; the paths' queues keep their own order.
    void enqueue(std::string_view path, FakeMessagesAnswer answer);
    // The answer to every request that finds no scripted one left.
    void setStandingAnswer(FakeMessagesAnswer answer);
    // Every request received, in the order of arrival.
    [[nodiscard]] std::vector<FakeMessagesRequest> requests() const;

    // How many answers wait now before their last piece; and lets every one of them go.
    [[nodiscard]] int heldPieces() const;
    // Returns once `count` answers wait before their last piece, however long the machine takes to
    // send the pieces before it; at once when the server stops.
    void waitUntilHeld(int count = 1) const;
    void releaseHeld();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmo

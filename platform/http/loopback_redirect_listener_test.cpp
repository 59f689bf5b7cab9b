#include "platform/http/loopback_redirect_listener.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

constexpr std::string_view kPath = "/oauth2redirect";
constexpr std::string_view kState = "Zm9vYmFy-state_0123456789abcdefghijklmnopq";

// A plain blocking connection from the test's thread, as a browser would make it. A receive
// time-out guards against a listener that never answers, so such a fault fails instead of hanging.
class RedirectConnection {
public:
    explicit RedirectConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval patience{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        connectError_ = connected_ ? 0 : errno;
    }
    ~RedirectConnection() { ::close(fd_); }
    RedirectConnection(const RedirectConnection&) = delete;
    RedirectConnection& operator=(const RedirectConnection&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    [[nodiscard]] int connectError() const { return connectError_; }

    void send(std::string_view bytes) const {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // True when the listener closes the connection, false when the receive time-out passes first.
    [[nodiscard]] bool closedByListener() const {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
            if (count == 0) return true;
            if (count < 0) return errno == ECONNRESET;
        }
    }

    // Everything until the listener closes the connection.
    [[nodiscard]] std::string readAll() const {
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }

private:
    int fd_;
    bool connected_ = false;
    int connectError_ = 0;
};

std::string get(std::string_view target, std::string_view method = "GET") {
    return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

// The status line's code of an answer, 0 when there is none.
int statusOf(std::string_view answer) {
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
    return std::stoi(std::string(answer.substr(9, 3)));
}

std::string exchange(int port, std::string_view request) {
    RedirectConnection connection(port);
    EXPECT_TRUE(connection.connected());
    connection.send(request);
    return connection.readAll();
}

class LoopbackRedirectListenerTest : public ::testing::Test {
protected:
    // receive() runs on the runtime's workers while the test plays the browser.
    void startReceiving() {
        auto outcome = std::make_shared<std::promise<Url>>();
        received = outcome->get_future();
        auto body = [listener = listener.get(), outcome]() -> asio::awaitable<void> {
            try {
                outcome->set_value(co_await listener->receive(std::string(kState)));
            } catch (...) {
                outcome->set_exception(std::current_exception());
            }
        };
        task = Task::spawn(runtime.workers(), std::move(body));
    }

    AsyncRuntime runtime{2, 1};
    std::unique_ptr<LoopbackRedirectListener> listener =
        std::make_unique<LoopbackRedirectListener>(runtime.workers(), std::string(kPath));
    std::optional<Task> task;
    std::future<Url> received;
};

TEST_F(LoopbackRedirectListenerTest, TakesTheRedirectWithTheAttemptsStateAndThenClosesForGood) {
    EXPECT_GT(listener->port(), 0);
    EXPECT_EQ(listener->redirectURI(), "http://127.0.0.1:" + std::to_string(listener->port()) + "/oauth2redirect");
    startReceiving();

    // The state arrives percent-encoded and in the middle; every item is kept as sent.
    const std::string target = "/oauth2redirect?code=4%2F0Ab_c&state=Zm9vYmFy%2Dstate_0123456789abcdefghijklmnopq"
                               "&scope=email%20openid&authuser=0";
    const std::string answer = exchange(listener->port(), get(target));

    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    EXPECT_NE(answer.find("You can close this tab"), std::string::npos);
    EXPECT_EQ(received.get().text(), listener->redirectURI() + target.substr(kPath.size()));

    RedirectConnection second(listener->port());
    EXPECT_FALSE(second.connected());
    EXPECT_EQ(second.connectError(), ECONNREFUSED);
}

TEST_F(LoopbackRedirectListenerTest, RefusedRequestsLeaveTheAttemptWaiting) {
    startReceiving();
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"another path", get("/favicon.ico"), 404},
        {"the path with a suffix", get("/oauth2redirect/x?state=" + std::string(kState)), 404},
        {"no state", get("/oauth2redirect?code=abc"), 403},
        {"another state", get("/oauth2redirect?code=abc&state=Zm9vYmFy-state_0123456789abcdefghijklmnopQ"), 403},
        {"a refusal without the state", get("/oauth2redirect?error=access_denied&state=old"), 403},
        {"the right state, then a wrong one", get("/oauth2redirect?state=" + std::string(kState) + "&state=x"), 403},
        {"another method", get("/oauth2redirect?code=abc&state=" + std::string(kState), "POST"), 405},
        {"not HTTP", "hello\r\n\r\n", 400},
        {"a head too long", "GET /oauth2redirect?state=" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusOf(exchange(listener->port(), c.request)), c.status) << c.what;
    }
    EXPECT_EQ(received.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    const std::string refusal = "/oauth2redirect?error=access_denied&state=" + std::string(kState);
    const std::string answer = exchange(listener->port(), get(refusal));
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_EQ(received.get().text(), listener->redirectURI() + refusal.substr(kPath.size()));
}

TEST_F(LoopbackRedirectListenerTest, OneConnectionIsTakenAndTheOthersAreClosedUnanswered) {
    startReceiving();
    // A browser's speculative connection that never sends anything must not hold up the answer.
    RedirectConnection idle(listener->port());
    RedirectConnection late(listener->port());
    ASSERT_TRUE(idle.connected());
    ASSERT_TRUE(late.connected());

    EXPECT_EQ(statusOf(exchange(listener->port(), get("/oauth2redirect?code=1&state=" + std::string(kState)))), 200);
    EXPECT_EQ(received.get().text(), listener->redirectURI() + "?code=1&state=" + std::string(kState));

    late.send(get("/oauth2redirect?code=2&state=" + std::string(kState)));
    EXPECT_EQ(late.readAll(), "");
    EXPECT_EQ(idle.readAll(), "");
}

TEST_F(LoopbackRedirectListenerTest, IdleConnectionsNeitherHoldNorShutOutTheRedirect) {
    startReceiving();
    // Another local process holds far more connections open than a browser would, sending nothing.
    std::vector<std::unique_ptr<RedirectConnection>> idle;
    for (int n = 0; n < 40; ++n) {
        idle.push_back(std::make_unique<RedirectConnection>(listener->port()));
        ASSERT_TRUE(idle.back()->connected());
    }

    const std::string target = "/oauth2redirect?code=1&state=" + std::string(kState);
    EXPECT_EQ(statusOf(exchange(listener->port(), get(target))), 200);
    ASSERT_EQ(received.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(received.get().text(), listener->redirectURI() + target.substr(kPath.size()));
    for (const auto& connection : idle) EXPECT_TRUE(connection->closedByListener());
}

TEST_F(LoopbackRedirectListenerTest, AConnectionThatSendsNoWholeRequestInTimeIsClosed) {
    listener = std::make_unique<LoopbackRedirectListener>(runtime.workers(), std::string(kPath),
                                                          std::chrono::milliseconds(200));
    startReceiving();
    const std::string cases[] = {"", "GET /oauth2redirect?code=1&state=" + std::string(kState)};
    for (const auto& sent : cases) {
        RedirectConnection slow(listener->port());
        ASSERT_TRUE(slow.connected());
        if (!sent.empty()) slow.send(sent);
        EXPECT_TRUE(slow.closedByListener()) << "sent: " << sent;
    }
    EXPECT_EQ(received.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    const std::string target = "/oauth2redirect?code=2&state=" + std::string(kState);
    EXPECT_EQ(statusOf(exchange(listener->port(), get(target))), 200);
    EXPECT_EQ(received.get().text(), listener->redirectURI() + target.substr(kPath.size()));
}

TEST_F(LoopbackRedirectListenerTest, CancellingTheWaitClosesTheListener) {
    startReceiving();
    RedirectConnection idle(listener->port());
    ASSERT_TRUE(idle.connected());

    task->cancel();
    EXPECT_THROW(
        try { received.get(); } catch (const std::exception& error) {
            EXPECT_TRUE(isCancellation(error));
            throw;
        },
        std::system_error);
    EXPECT_EQ(idle.readAll(), "");
    RedirectConnection after(listener->port());
    EXPECT_EQ(after.connectError(), ECONNREFUSED);

    // Nothing more is ever received.
    startReceiving();
    EXPECT_THROW(received.get(), std::system_error);
}

TEST_F(LoopbackRedirectListenerTest, DestroyingTheListenerClosesIt) {
    const int port = listener->port();
    RedirectConnection waiting(port);
    ASSERT_TRUE(waiting.connected());

    listener.reset();

    EXPECT_EQ(waiting.readAll(), "");
    RedirectConnection after(port);
    EXPECT_EQ(after.connectError(), ECONNREFUSED);
}

}  // namespace
}  // namespace velmo

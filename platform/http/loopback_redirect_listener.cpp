#include "platform/http/loopback_redirect_listener.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/http/redirect_request.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

// A browser's redirect is a request line and a few headers; anything longer is not one.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Browsers open a few speculative connections; past this many at once the oldest makes room, so
// connections that send nothing can never shut the redirect out.
constexpr std::size_t kMaxConnections = 16;

const Logger& listenerLogger() {
    static const Logger logger("velmo", "network");
    return logger;
}

std::system_error cancelled() { return std::system_error(asio::error::operation_aborted); }

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        default: return "Bad Request";
    }
}

std::string_view pageText(int status) {
    switch (status) {
        case 200: return "Velmo has received Google\xE2\x80\x99s answer. You can close this tab and go back to Velmo.";
        case 403: return "This answer does not belong to the sign-in in progress.";
        case 404: return "Not found.";
        default: return "This request was not understood.";
    }
}

std::string response(int status) {
    const std::string page = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Velmo</title>") +
                             "</head><body><p>" + std::string(pageText(status)) + "</p></body></html>\n";
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reasonPhrase(status)) + "\r\n";
    text += "Content-Type: text/html; charset=utf-8\r\n";
    text += "Content-Length: " + std::to_string(page.size()) + "\r\n";
    if (status == 405) text += "Allow: GET\r\n";
    // The page is a dead end: nothing cached, nothing loaded, no address passed on.
    text += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n";
    text += "Content-Security-Policy: default-src 'none'\r\n";
    text += "Connection: close\r\n\r\n";
    return text + page;
}

}  // namespace

namespace detail {

// Lives on the listener's strand: every member is touched only there.
struct LoopbackListenerState {
    LoopbackListenerState(const asio::strand<asio::any_io_executor>& strand, std::string path,
                          std::chrono::milliseconds readDeadline)
        : strand(strand), acceptor(strand), path(std::move(path)), readDeadline(readDeadline) {}

    void closeAll() {
        closed = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        for (const auto& connection : connections) connection->close(ignored);
        connections.clear();
    }

    asio::strand<asio::any_io_executor> strand;
    tcp::acceptor acceptor;
    std::string path;
    std::chrono::milliseconds readDeadline;
    std::string origin;  // "http://127.0.0.1:<port>"
    std::string redirectURI;
    int port = 0;
    std::string expectedState;
    std::optional<Url> result;
    bool receiving = false;
    bool closed = false;
    // The connections still sending their request, oldest first.
    std::list<std::shared_ptr<tcp::socket>> connections;
};

}  // namespace detail

namespace {

using State = detail::LoopbackListenerState;

asio::awaitable<void> answer(std::shared_ptr<tcp::socket> socket, int status) {
    const std::string text = response(status);
    co_await asio::async_write(*socket, asio::buffer(text), kTuple);
    asio::error_code ignored;
    socket->shutdown(tcp::socket::shutdown_both, ignored);
    socket->close(ignored);
}

asio::awaitable<void> serveConnection(std::shared_ptr<State> state, std::shared_ptr<tcp::socket> socket) {
    // A connection that has not sent its whole request by the deadline is closed unanswered. The
    // flag outlives this frame for a timer that fired just as the request came in.
    asio::steady_timer deadline(state->strand, state->readDeadline);
    const auto reading = std::make_shared<bool>(true);
    deadline.async_wait([weak = std::weak_ptr<tcp::socket>(socket), reading](const asio::error_code& error) {
        const auto late = weak.lock();
        if (error || !*reading || !late || !late->is_open()) return;
        listenerLogger().notice("Loopback redirect: closed a connection that sent no request in time");
        asio::error_code ignored;
        late->close(ignored);
    });
    std::string head;
    auto [readError, length] =
        co_await asio::async_read_until(*socket, asio::dynamic_buffer(head, kMaxHeadBytes), "\r\n\r\n", kTuple);
    *reading = false;
    deadline.cancel();
    state->connections.remove(socket);
    if (state->closed || !socket->is_open()) co_return;
    RedirectRequestVerdict verdict;
    if (readError == asio::error::not_found) {
        verdict.status = 431;
    } else if (readError) {
        asio::error_code ignored;
        socket->close(ignored);
        co_return;
    } else {
        verdict = examineRedirectRequest(std::string_view(head).substr(0, length), state->path, state->expectedState,
                                         state->origin);
    }
    if (verdict.redirect) {
        // Taken: the listener and every other connection close now, so nothing else gets in,
        // and the waiting receive() wakes to the result; this browser still gets its page.
        state->result = std::move(verdict.redirect);
        state->closeAll();
    } else {
        listenerLogger().notice("Loopback redirect: refused a request with status %d", verdict.status);
    }
    co_await answer(std::move(socket), verdict.status);
}

asio::awaitable<Url> acceptUntilAnswered(std::shared_ptr<State> state, std::string expectedState) {
    if (state->closed) throw cancelled();
    if (state->receiving) throw std::logic_error("The loopback listener is already receiving.");
    state->receiving = true;
    // One attempt, one outcome: whichever way this ends, the listener is closed afterwards.
    struct CloseOnExit {
        State& state;
        ~CloseOnExit() { state.closeAll(); }
    } closeOnExit{*state};
    state->expectedState = std::move(expectedState);
    for (;;) {
        auto [waitError] = co_await state->acceptor.async_wait(tcp::acceptor::wait_read, kTuple);
        if (state->result) co_return *state->result;
        if (waitError == asio::error::operation_aborted || state->closed) throw cancelled();
        if (waitError) throw std::system_error(waitError);
        // accept4 rather than asio's accept, so the connection is never open to a child process.
        const int fd = ::accept4(state->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED || errno == EPROTO) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "accepting a loopback connection");
        }
        auto socket = std::make_shared<tcp::socket>(state->strand);
        asio::error_code assignError;
        socket->assign(tcp::v4(), fd, assignError);
        if (assignError) {
            ::close(fd);
            continue;
        }
        if (state->connections.size() >= kMaxConnections) {
            // The oldest is nearest its deadline and the least likely to be the browser's
            // request, which comes as soon as its connection opens.
            const auto oldest = state->connections.front();
            state->connections.pop_front();
            asio::error_code ignored;
            oldest->close(ignored);
            listenerLogger().notice("Loopback redirect: closed the oldest of %zu open connections",
                                    kMaxConnections);
        }
        state->connections.push_back(socket);
        asio::co_spawn(state->strand, serveConnection(state, std::move(socket)), asio::detached);
    }
}

}  // namespace

LoopbackRedirectListener::LoopbackRedirectListener(const asio::any_io_executor& executor, std::string path,
                                                   std::chrono::milliseconds readDeadline)
    : Actor(executor), state_(std::make_shared<State>(strand(), std::move(path), readDeadline)) {
    // Made close-on-exec from the start, so a browser launched meanwhile never holds the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "opening the loopback listener");
    asio::error_code error;
    state_->acceptor.assign(tcp::v4(), fd, error);
    if (error) {
        ::close(fd);
        throw std::system_error(error, "opening the loopback listener");
    }
    state_->acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    state_->acceptor.listen();
    state_->acceptor.native_non_blocking(true);
    state_->port = state_->acceptor.local_endpoint().port();
    state_->origin = "http://127.0.0.1:" + std::to_string(state_->port);
    state_->redirectURI = state_->origin + state_->path;
}

LoopbackRedirectListener::~LoopbackRedirectListener() {
    asio::post(state_->strand, [state = state_] { state->closeAll(); });
}

int LoopbackRedirectListener::port() const noexcept { return state_->port; }

const std::string& LoopbackRedirectListener::redirectURI() const noexcept { return state_->redirectURI; }

asio::awaitable<Url> LoopbackRedirectListener::receive(std::string state) {
    auto body = [shared = state_, expected = std::move(state)]() mutable {
        return acceptUntilAnswered(shared, std::move(expected));
    };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<void> LoopbackRedirectListener::close() {
    auto body = [shared = state_]() -> asio::awaitable<void> {
        shared->closeAll();
        co_return;
    };
    co_await isolated(std::move(body));
}

}  // namespace velmo

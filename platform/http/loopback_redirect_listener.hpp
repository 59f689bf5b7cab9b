#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "platform/async/actor.hpp"
#include "platform/url/url.hpp"

namespace velmo {
namespace detail {
struct LoopbackListenerState;
}

// The receiving end of an OAuth redirect to a loopback address (RFC 8252 section 7.3): a
// listener on 127.0.0.1 at a port the system picks, for one attempt. It takes exactly one
// request: a GET of its path whose "state" parameter is the attempt's. Requests elsewhere, of
// another method or without that state are answered with an error page and change nothing;
// once the one request is answered every connection and the listener itself close, so a
// second request finds nothing listening. A connection gets a few seconds to send its request
// before it is closed unanswered, and when many are open the oldest makes room for a new one, so
// idle connections from another local process cannot keep the browser out. No socket it opens is
// inherited by child processes.
class LoopbackRedirectListener : public Actor {
public:
    static constexpr std::chrono::milliseconds standardReadDeadline{5000};

    // Listens at once; connections wait in the system's backlog until receive() runs. `path`
    // begins with "/"; `readDeadline` runs from a connection's accepting to the end of its
    // request's head. Throws std::system_error when no socket can be opened.
    LoopbackRedirectListener(const asio::any_io_executor& executor, std::string path,
                             std::chrono::milliseconds readDeadline = standardReadDeadline);
    // Closes the listener and every connection; a receive() still waiting ends cancelled.
    ~LoopbackRedirectListener();
    LoopbackRedirectListener(const LoopbackRedirectListener&) = delete;
    LoopbackRedirectListener& operator=(const LoopbackRedirectListener&) = delete;

    [[nodiscard]] int port() const noexcept;
    // "http://127.0.0.1:<port>" followed by the path: the redirect address to register.
    [[nodiscard]] const std::string& redirectURI() const noexcept;

    // Serves connections until a GET of the path arrives whose "state" (read as a form value)
    // equals `state`; answers it with a short page for the browser, closes, and returns the
    // request's address as the browser sent it, on "http://127.0.0.1:<port>". Nothing but the
    // path is looked at before the state: without it a request is refused whatever else it
    // carries (a code, an error). Cancelling the caller closes the listener and throws the
    // cancellation error, as does a listener already closed. One receive at a time: a second
    // while one waits throws std::logic_error.
    [[nodiscard]] asio::awaitable<Url> receive(std::string state);

    // Stops listening and closes every connection; a receive() still waiting ends cancelled.
    [[nodiscard]] asio::awaitable<void> close();

private:
    std::shared_ptr<detail::LoopbackListenerState> state_;
};

}  // namespace velmo

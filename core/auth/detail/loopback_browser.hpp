#pragma once
// The user's browser as this room's tests play it: it receives the consent address from the
// sign-in, plays the consent page, and follows the redirect to the loopback listener over real
// TCP, each time on its own thread, as a browser in another process would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process/scripted_url_opener.hpp"
#include "platform/url/url.hpp"

namespace velmo::detail {

struct LoopbackAnswer {
    int status = 0;        // 0 when no answer came
    int connectError = 0;  // errno of a refused connection
    std::string text{};    // the whole answer, head and page
};

// One GET of an address on 127.0.0.1, read until the listener closes the connection. A receive
// time-out guards against a listener that never answers, so such a fault fails a test instead of
// hanging it.
inline LoopbackAnswer loopbackGet(const std::string& address) {
    LoopbackAnswer answer;
    const auto url = Url::parse(address);
    if (!url || !url->components().port) return answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(std::stoi(*url->components().port)));
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        answer.connectError = errno;
        ::close(fd);
        return answer;
    }
    const auto& query = url->percentEncodedQuery();
    const std::string request = "GET " + url->percentEncodedPath() + (query ? "?" + *query : std::string()) +
                                " HTTP/1.1\r\nHost: " + *url->percentEncodedHost() + "\r\nAccept: text/html\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            answer.text.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    if (answer.text.starts_with("HTTP/1.1 ") && answer.text.size() >= 12) {
        answer.status = std::stoi(answer.text.substr(9, 3));
    }
    return answer;
}

// "http://127.0.0.1:<port>/oauth2redirect" with a port of digits: a redirect address of the live agent.
inline bool isLoopbackRedirect(const std::string& text) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    constexpr std::string_view path = "/oauth2redirect";
    if (!text.starts_with(prefix) || !text.ends_with(path) || text.size() <= prefix.size() + path.size()) return false;
    const auto port = std::string_view(text).substr(prefix.size(), text.size() - prefix.size() - path.size());
    return port.find_first_not_of("0123456789") == std::string_view::npos;
}

class LoopbackBrowser {
public:
    // Plays the consent page for a consent address: the addresses the browser is then sent to,
    // visited in order; throwing is the user closing the page. Runs on the browser's thread.
    using Consent = std::function<std::vector<std::string>(const Url& consentAddress)>;

    explicit LoopbackBrowser(Consent consent)
        : consent_(std::move(consent)),
          opener_([this](const Url& url) {
              // The sign-in opens the browser from its own thread while the test may be waiting.
              std::lock_guard lock(mutex_);
              visits_.emplace_back([this, url] { visit(url); });
          }) {}
    ~LoopbackBrowser() { finish(); }
    LoopbackBrowser(const LoopbackBrowser&) = delete;
    LoopbackBrowser& operator=(const LoopbackBrowser&) = delete;

    ScriptedUrlOpener& opener() { return opener_; }

    // Waits until every visit begun so far has ended.
    void finish() {
        for (;;) {
            std::vector<std::thread> begun;
            {
                std::lock_guard lock(mutex_);
                begun.swap(visits_);
            }
            if (begun.empty()) return;
            for (auto& visit : begun) visit.join();
        }
    }

    // What the loopback answered, in order.
    std::vector<LoopbackAnswer> answers() {
        finish();
        std::lock_guard lock(mutex_);
        return answers_;
    }

private:
    void visit(const Url& consentAddress) {
        std::vector<std::string> addresses;
        try {
            addresses = consent_(consentAddress);
        } catch (...) {
            return;  // the user closed the page
        }
        for (const auto& address : addresses) {
            auto answer = loopbackGet(address);
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
        }
    }

    Consent consent_;
    ScriptedUrlOpener opener_;
    std::vector<std::thread> visits_;
    std::mutex mutex_;
    std::vector<LoopbackAnswer> answers_;
};

}  // namespace velmo::detail

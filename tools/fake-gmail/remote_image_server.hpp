/*
 * Runs small loopback servers, each on a thread that its constructor starts and its destructor
 * ends. A test gives the listener's port to the code under test and then looks at the counter.
 * With the image server it registers redirects, hands the client the certificate and an address,
 * and afterwards asks which paths came in. The redirects and the notes on requests are shared
 * between threads under one mutex, while the listener shares a single atomic counter.
 */
#pragma once
// A web image server and the local services a mail must never reach, for the tests of remote
// images: an HTTPS server named "remote.test" on 127.0.0.2 (a loopback address no interface
// holds, which a test alone may allow), and listeners on this machine's loopback addresses that
// only count the connections they accept.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/fake-gmail/self_signed_server.hpp"

namespace velmo {

// Closes each connection as soon as it is accepted, without reading or writing, so a connection
// counts whatever the client meant to send.
class CountingListener {
public:
    // On 127.0.0.1 (AF_INET) or ::1 (AF_INET6); throws where the address cannot be had.
    explicit CountingListener(int family) {
        socket_ = ::socket(family, SOCK_STREAM, 0);
        // Zeroed, so the port stays 0 and the system picks a free one; getsockname() below reads
        // back which.
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto& v4 = reinterpret_cast<sockaddr_in&>(address);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof v4;
        } else {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            length = sizeof v6;
        }
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 16) != 0) {
            // The destructor does not run when the constructor throws, so the socket is closed
            // here by hand.
            if (socket_ >= 0) ::close(socket_);
            throw std::runtime_error("the counting listener could not listen");
        }
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                        : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
        thread_ = std::thread([this] {
            while (true) {
                const int client = ::accept(socket_, nullptr, nullptr);
                // The thread's only way out: accept() fails once the destructor has shut the
                // socket down.
                if (client < 0) return;
                ++accepted;
                ::close(client);
            }
        });
    }
    // The order matters: shutdown() wakes the blocked accept(), join() waits for the thread, and
    // only then is the descriptor closed, so the thread cannot call accept() on a number the
    // system has since given to something else.
    ~CountingListener() {
        ::shutdown(socket_, SHUT_RDWR);
        thread_.join();
        ::close(socket_);
    }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;

    [[nodiscard]] int port() const noexcept { return port_; }
    // Goes up before the client's socket is closed, so a client that has seen its connection end
    // is already counted.
    std::atomic<int> accepted{0};

private:
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

inline std::string thisHostName() {
    // gethostname() may fill 255 of the 256 zeroed bytes, so the text ends in a zero even when a
    // long name is cut.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Answers "/ok.png" with `png`, each path of `redirects` with its status and Location, anything
// else with 404; notes the paths asked and whether a cookie or referrer came along.
class RemoteImageServer {
public:
    static constexpr const char* kAddress = "127.0.0.2";

    explicit RemoteImageServer(std::string png) : png_(std::move(png)) {
        auto tls = selfSignedServer("DNS:remote.test");
        server_ = std::move(tls.server);
        certificatePem = std::move(tls.certificatePem);
        server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            asked_.push_back(request.path);
            if (request.has_header("Cookie") || request.has_header("Referer")) ++withCookieOrReferrer_;
            // Goes out with redirects and 404s too, so a client that keeps cookies would bring it
            // back on a later request and be counted above.
            response.set_header("Set-Cookie", "seen=1");
            // Redirects are looked up first, so one registered for "/ok.png" hides the image.
            if (const auto found = redirects_.find(request.path); found != redirects_.end()) {
                response.status = found->second.first;
                response.set_header("Location", found->second.second);
            } else if (request.path == "/ok.png") {
                response.set_content(png_, "image/png");
            } else {
                response.status = 404;
            }
        });
        port_ = server_->bind_to_any_port(kAddress);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
    ~RemoteImageServer() {
        server_->stop();
        thread_.join();
    }
    RemoteImageServer(const RemoteImageServer&) = delete;
    RemoteImageServer& operator=(const RemoteImageServer&) = delete;

    // May be called while the server runs; a second call for a path replaces the first. After
    // redirect("/a", 302, "/ok.png") a client that follows the answer leaves both paths in
    // asked().
    void redirect(const std::string& path, int status, std::string location) {
        std::lock_guard lock(mutex_);
        redirects_[path] = {status, std::move(location)};
    }
    // Uses the name the certificate carries, not kAddress, so the client has to be told where
    // remote.test is. The path must bring its leading "/".
    [[nodiscard]] std::string url(const std::string& path) const {
        return "https://remote.test:" + std::to_string(port_) + path;
    }
    [[nodiscard]] std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Clears the paths alone; the count of cookies and referrers goes on.
    void forgetAsked() {
        std::lock_guard lock(mutex_);
        asked_.clear();
    }
    [[nodiscard]] int withCookieOrReferrer() {
        std::lock_guard lock(mutex_);
        return withCookieOrReferrer_;
    }

    std::string certificatePem;

private:
    std::string png_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> redirects_;
    std::vector<std::string> asked_;
    int withCookieOrReferrer_ = 0;
};

}  // namespace velmo

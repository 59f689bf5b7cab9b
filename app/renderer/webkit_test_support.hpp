#pragma once
// What the renderer's WebKit tests share: coroutines on the GLib main loop, loopback servers that
// note what they were asked, and inline-image providers that answer or hold their answers.
#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <webkit/webkit.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <netdb.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "platform/async/resumer.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/net/url_error.hpp"
#include "tools/fake-gmail/self_signed_server.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/inline_image_providing.hpp"
#include "ui/renderer/remote_image_fetcher.hpp"

namespace velmo::webkit_test {

inline std::string fixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/renderer/images/" + name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Coroutines on the GLib main loop, and a way to wait for one; those a test leaves parked end with it.
class LoopExecutor : public PolledIoContext {
public:
    template <class T>
    T run(asio::awaitable<T> work) {
        return runOnMainLoop(io, std::move(work));
    }
};

// What a loopback server was asked: paths and whether a cookie came along.
struct Recorded {
    std::mutex mutex;
    std::vector<std::string> paths;
    int withCookie = 0;

    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return paths;
    }
};

inline void serve(httplib::Server& server, Recorded& recorded, const std::string& png) {
    const auto answer = [&recorded, png](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(recorded.mutex);
            recorded.paths.push_back(request.path);
            if (request.has_header("Cookie")) ++recorded.withCookie;
        }
        response.set_header("Set-Cookie", "seen=1; Path=/; Max-Age=3600");
        if (request.path.ends_with(".png")) {
            response.set_content(png, "image/png");
        } else if (request.path.ends_with(".css")) {
            response.set_content("body { color: red }", "text/css");
        } else if (request.path.ends_with(".html")) {
            response.set_content("<html><body>served</body></html>", "text/html");
        } else {
            response.set_content("wOFF", "font/woff");
        }
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
}

// Where a CONNECT of the proxy goes: the address to reach for its "host:port", or none to refuse it.
struct ProxyDestination {
    sockaddr_storage address{};
    socklen_t length = 0;
};
using ProxyRoute = std::function<std::optional<ProxyDestination>(const std::string& hostAndPort)>;

// The address of `host` on `port` as the system resolves it, or none.
inline std::optional<ProxyDestination> resolvedDestination(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string bare = host.size() > 2 && host.front() == '[' ? host.substr(1, host.size() - 2) : host;
    if (::getaddrinfo(bare.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    ProxyDestination destination;
    std::memcpy(&destination.address, found->ai_addr, found->ai_addrlen);
    destination.length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return destination;
}

// A forward proxy on 127.0.0.1 through which pages reach the loopback servers under a web name
// ("remote.test"): the sanitiser refuses this machine's own hosts as image sources, so the servers
// must not look like one. Every CONNECT goes to the HTTPS server (or where `route` says), every
// plain request to the HTTP one, whatever host they name; the hosts asked for are noted.
class LoopbackProxy {
public:
    LoopbackProxy(int httpPort, int httpsPort, ProxyRoute route = nullptr)
        : httpPort_(httpPort), httpsPort_(httpsPort), route_(std::move(route)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0) {
            throw std::runtime_error("the loopback proxy could not listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptConnections(); });
    }
    ~LoopbackProxy() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        {
            // Wakes every tunnel still open, so its thread ends.
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (const int socket : open_) ::shutdown(socket, SHUT_RDWR);
        }
        for (auto& connection : connections_) connection.join();
        ::close(listener_);
    }
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    [[nodiscard]] int port() const noexcept { return port_; }

    Recorded hosts;  // "host:port" of each CONNECT, the host of each plain request

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void acceptConnections() {
        while (true) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(client);
                return;
            }
            open_.push_back(client);
            connections_.emplace_back([this, client] { relay(client); });
        }
    }

    int track(int socket) {
        std::lock_guard lock(mutex_);
        open_.push_back(socket);
        if (stopping_) ::shutdown(socket, SHUT_RDWR);
        return socket;
    }
    void forget(int socket) {
        {
            std::lock_guard lock(mutex_);
            open_.erase(std::remove(open_.begin(), open_.end(), socket), open_.end());
        }
        ::close(socket);
    }

    static bool sendAll(int socket, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // One client: its request head, then bytes both ways until either side closes.
    void relay(int client) {
        std::string head;
        std::size_t end = std::string::npos;
        char buffer[16384];
        while (end == std::string::npos && head.size() < 65536) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<std::size_t>(got));
            end = head.find("\r\n\r\n");
        }
        if (end == std::string::npos) {
            forget(client);
            return;
        }
        const std::string rest = head.substr(end + 4);
        head.resize(end + 2);
        const std::size_t lineEnd = head.find("\r\n");
        const std::string line = head.substr(0, lineEnd);
        const std::size_t space = line.find(' ');
        const std::size_t secondSpace = line.find(' ', space + 1);
        const std::string method = line.substr(0, space);
        std::string target = line.substr(space + 1, secondSpace - space - 1);
        std::string forwarded;
        int port = httpsPort_;
        std::optional<ProxyDestination> destination;
        if (method == "CONNECT") {
            note(target);
            if (route_) destination = route_(target);
            if (route_ && !destination) {
                sendAll(client, "HTTP/1.1 502 Bad Gateway\r\n\r\n");
                forget(client);
                return;
            }
            if (!sendAll(client, "HTTP/1.1 200 Connection Established\r\n\r\n")) {
                forget(client);
                return;
            }
            forwarded = rest;
        } else {
            // "GET http://host/path HTTP/1.1" reaches the server as "GET /path", on a connection that
            // closes after its answer, so no later request on it goes by unrewritten.
            port = httpPort_;
            const std::size_t authority = target.find("://");
            const std::size_t path = authority == std::string::npos ? 0 : target.find('/', authority + 3);
            if (authority != std::string::npos) note(target.substr(authority + 3, path - authority - 3));
            target = path == std::string::npos ? "/" : target.substr(path);
            forwarded = method + " " + target + line.substr(secondSpace) + "\r\n";
            for (std::size_t at = lineEnd + 2; at < head.size();) {
                const std::size_t next = head.find("\r\n", at);
                const std::string header = head.substr(at, next - at);
                std::string name = header.substr(0, header.find(':'));
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                if (name != "connection" && name != "proxy-connection") forwarded += header + "\r\n";
                at = next + 2;
            }
            forwarded += "Connection: close\r\n\r\n" + rest;
        }
        if (!destination) {
            destination.emplace();
            const sockaddr_in address = loopback(port);
            std::memcpy(&destination->address, &address, sizeof address);
            destination->length = sizeof address;
        }
        const int server = track(::socket(destination->address.ss_family, SOCK_STREAM, 0));
        if (::connect(server, reinterpret_cast<const sockaddr*>(&destination->address), destination->length) == 0 &&
            sendAll(server, forwarded)) {
            pump(client, server);
        }
        forget(server);
        forget(client);
    }

    static void pump(int client, int server) {
        pollfd sockets[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[16384];
        while (::poll(sockets, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (sockets[i].revents == 0) continue;
                const ssize_t got = ::recv(sockets[i].fd, buffer, sizeof buffer, 0);
                if (got <= 0 || !sendAll(sockets[1 - i].fd, std::string_view(buffer, static_cast<std::size_t>(got)))) {
                    return;
                }
            }
        }
    }

    void note(std::string host) {
        std::lock_guard lock(hosts.mutex);
        hosts.paths.push_back(std::move(host));
    }

    int httpPort_;
    int httpsPort_;
    ProxyRoute route_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<int> open_;
    std::vector<std::thread> connections_;
};

// An HTTP and an HTTPS server on 127.0.0.1 answering every path with `serve`, for the life of
// the object, which pages of a session it was given to reach as "remote.test" through its proxy.
class LoopbackServers {
public:
    LoopbackServers() {
        const std::string png = fixture("dot.png");
        serve(http, httpRequests, png);
        auto tls = selfSignedServer("IP:127.0.0.1,DNS:remote.test");
        https = std::move(tls.server);
        certificatePem_ = std::move(tls.certificatePem);
        serve(*https, httpsRequests, png);
        httpPort_ = http.bind_to_any_port("127.0.0.1");
        httpsPort_ = https->bind_to_any_port("127.0.0.1");
        httpThread_ = std::thread([this] { http.listen_after_bind(); });
        httpsThread_ = std::thread([this] { https->listen_after_bind(); });
        proxy = std::make_unique<LoopbackProxy>(httpPort_, httpsPort_);
    }
    ~LoopbackServers() {
        proxy.reset();
        http.stop();
        https->stop();
        httpThread_.join();
        httpsThread_.join();
    }
    LoopbackServers(const LoopbackServers&) = delete;
    LoopbackServers& operator=(const LoopbackServers&) = delete;

    // Pages of the session reach every host through the proxy, and take the HTTPS server's
    // self-signed certificate as remote.test's.
    void trustIn(WebKitNetworkSession* session) const {
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_pem(certificatePem_.c_str(), -1, &error);
        ASSERT_NE(certificate, nullptr);
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, std::string(kHost).c_str());
        g_object_unref(certificate);
        const std::string proxyURI = "http://127.0.0.1:" + std::to_string(proxy->port());
        WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxyURI.c_str(), nullptr);
        webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
        webkit_network_proxy_settings_free(settings);
    }

    // Remote images as the application fetches them: remote.test is the HTTPS server, the one
    // address of this machine they may reach.
    [[nodiscard]] std::shared_ptr<RemoteImageProviding> remoteImages() const;

    [[nodiscard]] std::string httpURL(const std::string& path) const { return "http://" + std::string(kHost) + path; }
    [[nodiscard]] std::string httpsURL(const std::string& path) const { return "https://" + std::string(kHost) + path; }

    static constexpr std::string_view kHost = "remote.test";

    httplib::Server http;
    std::unique_ptr<httplib::Server> https;
    Recorded httpRequests;
    Recorded httpsRequests;
    std::unique_ptr<LoopbackProxy> proxy;

private:
    std::string certificatePem_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    std::thread httpThread_;
    std::thread httpsThread_;
};

// Curl to the loopback HTTPS server: "https://remote.test/..." goes to its port, one connection
// per request.
class LoopbackImageTransport final : public HttpTransport {
public:
    LoopbackImageTransport(const std::string& certificatePem, int httpsPort)
        : curl_(CurlTransport::Configuration{.trustedCertificates = certificatePem}),
          onPort_("https://" + std::string(LoopbackServers::kHost) + ":" + std::to_string(httpsPort) + "/") {}

    asio::awaitable<HttpStreamedResponse> stream(HttpRequest request, HttpProgress progress) override {
        const std::string bare = "https://" + std::string(LoopbackServers::kHost) + "/";
        if (request.url.starts_with(bare)) request.url = onPort_ + request.url.substr(bare.size());
        // Kept open, a connection would hold the server's stop for its keep-alive wait.
        request.headers.push_back({"Connection", "close"});
        co_return co_await curl_.stream(std::move(request), std::move(progress));
    }

private:
    CurlTransport curl_;
    std::string onPort_;
};

inline std::shared_ptr<RemoteImageProviding> LoopbackServers::remoteImages() const {
    HostResolver resolver = [](std::string host) -> asio::awaitable<std::vector<std::string>> {
        if (host != kHost) throw UrlError(UrlError::Code::cannotFindHost);
        co_return std::vector<std::string>{"127.0.0.1"};
    };
    return std::make_shared<RemoteImageFetcher>(RemoteImageFetcher::Configuration{
        .transport = std::make_shared<LoopbackImageTransport>(certificatePem_, httpsPort_),
        .resolver = std::move(resolver),
        .allowsAddress = [](std::string_view address) { return address == "127.0.0.1"; }});
}

// Keeps every answer (none) until the test lets them go.
class HeldImages final : public InlineImageProviding {
public:
    asio::awaitable<std::optional<InlineImage>> image(std::string, std::string) override {
        std::function<void(std::shared_ptr<Resumer<std::optional<InlineImage>>>)> registration =
            [this](std::shared_ptr<Resumer<std::optional<InlineImage>>> resumer) { pending.push_back(resumer); };
        co_return co_await park<std::optional<InlineImage>>(std::move(registration));
    }
    void release() {
        for (auto& resumer : std::exchange(pending, {})) resumer->resume(std::nullopt);
    }
    std::vector<std::shared_ptr<Resumer<std::optional<InlineImage>>>> pending;
};

// The web content processes running below this one (directly, or under WebKit's sandbox),
// read from /proc.
inline int webProcessesBelowThisOne() {
    const auto parentOf = [](const std::string& pid) -> std::pair<std::string, std::string> {
        std::ifstream stat("/proc/" + pid + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) return {};
        const auto afterState = line.find(' ', close + 4);  // ") S PPID ..."
        return {line.substr(open + 1, close - open - 1), line.substr(close + 4, afterState - close - 4)};
    };
    const std::string self = std::to_string(::getpid());
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        const auto [name, parent] = parentOf(pid);
        if (name != "WebKitWebProces") continue;  // the kernel keeps 15 characters of a name
        for (std::string above = parent; !above.empty() && above != "0" && above != "1";
             above = parentOf(above).second) {
            if (above == self) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace velmo::webkit_test

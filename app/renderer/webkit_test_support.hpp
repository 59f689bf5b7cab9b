#pragma once
// What the renderer's WebKit tests share: coroutines on the GLib main loop, loopback servers that
// note what they were asked, and inline-image providers that answer or hold their answers.
#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <webkit/webkit.h>

#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "platform/async/resumer.hpp"
#include "tools/fake-gmail/self_signed_server.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/renderer/inline_image_providing.hpp"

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

// An HTTP and an HTTPS server on 127.0.0.1 answering every path with `serve`, for the life of
// the object.
class LoopbackServers {
public:
    LoopbackServers() {
        const std::string png = fixture("dot.png");
        serve(http, httpRequests, png);
        auto tls = selfSignedServer();
        https = std::move(tls.server);
        certificatePem_ = std::move(tls.certificatePem);
        serve(*https, httpsRequests, png);
        httpPort_ = http.bind_to_any_port("127.0.0.1");
        httpsPort_ = https->bind_to_any_port("127.0.0.1");
        httpThread_ = std::thread([this] { http.listen_after_bind(); });
        httpsThread_ = std::thread([this] { https->listen_after_bind(); });
    }
    ~LoopbackServers() {
        http.stop();
        https->stop();
        httpThread_.join();
        httpsThread_.join();
    }
    LoopbackServers(const LoopbackServers&) = delete;
    LoopbackServers& operator=(const LoopbackServers&) = delete;

    // Pages of the session take the HTTPS server's self-signed certificate.
    void trustIn(WebKitNetworkSession* session) const {
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_pem(certificatePem_.c_str(), -1, &error);
        ASSERT_NE(certificate, nullptr);
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, "127.0.0.1");
        g_object_unref(certificate);
    }

    [[nodiscard]] std::string httpURL(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
    }
    [[nodiscard]] std::string httpsURL(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
    }

    httplib::Server http;
    std::unique_ptr<httplib::Server> https;
    Recorded httpRequests;
    Recorded httpsRequests;

private:
    std::string certificatePem_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    std::thread httpThread_;
    std::thread httpsThread_;
};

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

}  // namespace velmo::webkit_test

#include "ui/renderer/remote_image_fetcher.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/net/ip_address.hpp"
#include "platform/net/url_error.hpp"
#include "tools/fake-gmail/remote_image_server.hpp"

namespace velmo {
namespace {

const std::string kPNG = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the picture";

// "remote.test" is the image server, the one loopback address the fetcher may reach here;
// "loopback.test" resolves to 127.0.0.1 and "mixed.test" to a public address and 127.0.0.1, as a
// hostile name server would answer.
struct RemoteImageFetcherTest : ::testing::Test {
    RemoteImageFetcher fetcher() const {
        auto curl = std::make_shared<CurlTransport>(CurlTransport::Configuration{.trustedCertificates = server.certificatePem});
        HostResolver resolver = [](std::string host) -> asio::awaitable<std::vector<std::string>> {
            if (host == "remote.test") co_return std::vector<std::string>{RemoteImageServer::kAddress};
            if (host == "loopback.test") co_return std::vector<std::string>{"127.0.0.1"};
            if (host == "mixed.test") co_return std::vector<std::string>{"203.0.113.9", "127.0.0.1"};
            throw UrlError(UrlError::Code::cannotFindHost);
        };
        return RemoteImageFetcher({.transport = curl,
                                   .resolver = std::move(resolver),
                                   .allowsAddress = [](std::string_view address) {
                                       return address == RemoteImageServer::kAddress || isPublicAddress(address);
                                   }});
    }
    static std::optional<InlineImage> fetch(RemoteImageFetcher& images, const std::string& url) {
        return blockOn(AsyncRuntime::shared().workers(), images.image(url));
    }

    RemoteImageServer server{kPNG};
};

TEST_F(RemoteImageFetcherTest, FetchesAnImageAndFollowsRedirectsThatStayOnTheWeb) {
    server.redirect("/hop", 302, "/ok.png");
    server.redirect("/absolute", 301, server.url("/hop"));
    server.redirect("/loop", 302, "/loop");
    auto images = fetcher();
    const InlineImage picture{{kPNG.begin(), kPNG.end()}};
    EXPECT_EQ(fetch(images, server.url("/ok.png")), picture);
    EXPECT_EQ(fetch(images, server.url("/absolute")), picture);
    EXPECT_EQ(fetch(images, server.url("/missing.png")), std::nullopt);
    server.forgetAsked();
    EXPECT_EQ(fetch(images, server.url("/loop")), std::nullopt);
    EXPECT_EQ(server.asked().size(), 6u);  // the first request and five redirects
    EXPECT_EQ(server.withCookieOrReferrer(), 0);
}

TEST_F(RemoteImageFetcherTest, NeverConnectsToThisMachineThroughARedirectOrAName) {
    CountingListener v4(AF_INET);
    std::optional<CountingListener> v6;
    try {
        v6.emplace(AF_INET6);
    } catch (const std::runtime_error&) {
        // A machine without IPv6 loopback has no such listener to reach.
    }
    const std::string p = ":" + std::to_string(v4.port());
    const std::string p6 = v6 ? ":" + std::to_string(v6->port()) : p;
    const std::pair<std::string, std::string> redirects[] = {
        {"/to-loopback", "https://127.0.0.1" + p + "/x.png"},
        {"/to-localhost", "https://localhost" + p + "/"},
        {"/to-ipv6-loopback", "https://[::1]" + p6 + "/"},
        {"/to-mapped", "https://[::ffff:127.0.0.1]" + p + "/"},
        {"/to-http-loopback", "http://127.0.0.1" + p + "/"},
        {"/to-this-host", "https://" + thisHostName() + p + "/"},
        {"/to-a-name-of-loopback", "https://loopback.test" + p + "/x.png"},
        {"/to-a-name-also-of-loopback", "https://mixed.test" + p + "/x.png"},
        {"/to-localhost-dots", "https://localhost.." + p + "/"},
        {"/to-6to4", "https://[2002:7f00:1::]" + p + "/"},
    };
    for (const auto& [path, location] : redirects) server.redirect(path, path == "/to-localhost" ? 307 : 302, location);
    auto images = fetcher();
    for (const auto& [path, location] : redirects) EXPECT_EQ(fetch(images, server.url(path)), std::nullopt) << location;
    // Named directly, as a page would name them.
    for (const std::string& url : {"https://loopback.test" + p + "/x.png", "https://mixed.test" + p + "/x.png",
                                   "https://127.0.0.1" + p + "/x.png"}) {
        EXPECT_EQ(fetch(images, url), std::nullopt) << url;
    }
    EXPECT_EQ(server.asked().size(), std::size(redirects));
    EXPECT_EQ(v4.accepted, 0);
    if (v6) EXPECT_EQ(v6->accepted, 0);
}

}  // namespace
}  // namespace velmo

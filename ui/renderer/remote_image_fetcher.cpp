/*
 * Fetches one remote image and returns its bytes, or nothing when a step is refused or fails with
 * a UrlError. Each round of the loop in image() takes a vetted https address, resolves its host,
 * checks all resulting addresses and only then sends the request. A redirect goes through the same
 * vetting and starts the next round, so no hop escapes the checks. Log lines carry error codes but
 * not the image's address.
 */
#include "ui/renderer/remote_image_fetcher.hpp"

#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/http/curl_transport.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/log/logger.hpp"
#include "platform/net/ip_address.hpp"
#include "platform/net/url_error.hpp"
#include "platform/url/url.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

constexpr std::chrono::seconds kDataWait{20};
// Applies to each request, so a chain of redirects can take longer in total.
constexpr std::chrono::seconds kRequestTime{60};
// Five redirects are followed and a sixth ends the fetch, which makes six requests at most.
constexpr int kMaxRedirects = 5;
constexpr std::size_t kMaxImageBytes = 16 * 1024 * 1024;

const Logger& fetchLog() {
    static const Logger log("velmo", "RemoteImages");
    return log;
}

// A public address can still belong to this computer, hence the second test.
bool isPublicAndNotOwn(std::string_view address) { return isPublicAddress(address) && !isAddressOfThisComputer(address); }

// The address as the page's sources are held to it: https, a plain host that is not this
// machine's or its network's; nothing otherwise.
std::optional<Url> vettedURL(std::string_view text) {
    ResourceResolver resolver(RemoteContentPolicy::allowed, {});
    const auto resolution = resolver.resolve(text);
    // Resolutions of another kind than Remote are refused, and the address used afterwards is the
    // resolver's, not the text passed in.
    const auto* remote = std::get_if<ResourceResolver::Remote>(&resolution);
    if (remote == nullptr) return std::nullopt;
    return Url::parse(remote->url);
}

// A redirect's Location: absolute, scheme-relative or path-absolute, read against `from`.
std::optional<Url> redirectTarget(const Url& from, const std::string& location) {
    if (location.starts_with('/') && !location.starts_with("//")) {
        const std::string& text = from.text();
        const auto pathStart = text.find('/', text.find("//") + 2);
        return vettedURL(text.substr(0, pathStart) + location);
    }
    return vettedURL(location);
}

}  // namespace

RemoteImageFetcher::RemoteImageFetcher() : RemoteImageFetcher(Configuration{}) {}

RemoteImageFetcher::RemoteImageFetcher(Configuration configuration) : configuration_(std::move(configuration)) {
    // Only parts left empty get a default, so a caller can replace the transport, the host lookup
    // or the address check separately.
    if (!configuration_.transport) {
        configuration_.transport = std::make_shared<CurlTransport>(CurlTransport::Configuration{.idleTimeout = kDataWait});
    }
    if (!configuration_.resolver) configuration_.resolver = systemHostResolver();
    if (!configuration_.allowsAddress) configuration_.allowsAddress = &isPublicAndNotOwn;
}

// Takes the text by value because a coroutine may run on after the caller's string is gone.
asio::awaitable<std::optional<InlineImage>> RemoteImageFetcher::image(std::string text) {
    std::optional<Url> url = vettedURL(text);
    for (int redirects = 0; url; ++redirects) {
        const std::optional<std::string> host = url->host();
        if (!host) co_return std::nullopt;
        std::vector<std::string> addresses;
        try {
            addresses = co_await configuration_.resolver(*host);
        } catch (const UrlError& error) {
            fetchLog().info("A remote image's host was not found (error %d)", static_cast<int>(error.code()));
            co_return std::nullopt;
        }
        if (addresses.empty()) co_return std::nullopt;
        // One refused address rejects the whole host, even if the address that would be used is
        // fine.
        for (const std::string& address : addresses) {
            if (!configuration_.allowsAddress(address)) {
                fetchLog().notice("A remote image was refused: its host leads to this machine or its network");
                co_return std::nullopt;
            }
        }
        // connectAddress hands over an address that was just checked; a second lookup of the host
        // could give a different answer.
        HttpRequest request{.method = "GET",
                            .url = url->text(),
                            .headers = {{"Accept", "image/*"}},
                            .idleTimeout = std::chrono::milliseconds(kDataWait),
                            .totalTimeout = std::chrono::milliseconds(kRequestTime),
                            .connectAddress = addresses.front()};
        // Declared outside the try block because the head and the body are read after it.
        std::optional<HttpStreamedResponse> response;
        try {
            HttpProgress noProgress;
            response.emplace(co_await configuration_.transport->stream(std::move(request), std::move(noProgress)));
        } catch (const UrlError& error) {
            fetchLog().info("A remote image could not be fetched (error %d)", static_cast<int>(error.code()));
            co_return std::nullopt;
        }
        const int status = response->head.status;
        if (status >= 300 && status <= 399) {
            const auto location = headerValue(response->head.headers, "Location");
            if (!location || redirects == kMaxRedirects) co_return std::nullopt;
            url = redirectTarget(*url, *location);
            if (!url) fetchLog().notice("A remote image's redirect was refused");
            // If the redirect was refused, url is empty now and the loop condition ends the fetch
            // with nothing.
            continue;
        }
        if (!response->head.isSuccess()) co_return std::nullopt;
        InlineImage image;
        try {
            while (true) {
                std::optional<std::string> piece = co_await response->body.next();
                if (!piece) break;
                // Checked before the piece is added, so the buffer never passes the limit; exactly
                // 16 MiB is still accepted. Bytes already read are discarded.
                if (image.data.size() + piece->size() > kMaxImageBytes) co_return std::nullopt;
                image.data.insert(image.data.end(), piece->begin(), piece->end());
            }
        } catch (const UrlError& error) {
            fetchLog().info("A remote image broke off (error %d)", static_cast<int>(error.code()));
            co_return std::nullopt;
        }
        co_return image;
    }
    co_return std::nullopt;
}

}  // namespace velmo

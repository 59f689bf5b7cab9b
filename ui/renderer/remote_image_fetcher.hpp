#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "platform/net/host_resolver.hpp"
#include "ui/renderer/inline_image_providing.hpp"

namespace velmo {

class HttpTransport;

// Fetches an allowed message's web images for its page, so that the web view itself never
// connects anywhere. A mail must not reach this machine or its network, and only a name's
// resolved addresses show where it leads ("printer.local", a public name that answers
// 127.0.0.1), so each address, the first and every redirect's, passes the sanitiser's host rule,
// is resolved here, refused when any of its addresses is not allowed, and then reached at the
// vetted address alone. At most 5 redirects, https only; no cookies, no referrer; at most
// 16 MiB of image bytes.
class RemoteImageFetcher final : public RemoteImageProviding {
public:
    struct Configuration {
        // Absent: a transport of its own, with a 20 s wait for data.
        std::shared_ptr<HttpTransport> transport{};
        HostResolver resolver = systemHostResolver();
        // Which resolved addresses may be reached; the program's takes public addresses that are
        // not this machine's own. Tests of a loopback server allow its address here.
        std::function<bool(std::string_view numericAddress)> allowsAddress{};
    };

    RemoteImageFetcher();
    explicit RemoteImageFetcher(Configuration configuration);

    asio::awaitable<std::optional<InlineImage>> image(std::string url) override;

private:
    Configuration configuration_;
};

}  // namespace velmo

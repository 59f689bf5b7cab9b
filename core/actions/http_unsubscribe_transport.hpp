#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "core/actions/unsubscribe_transport.hpp"
#include "platform/net/host_resolver.hpp"

namespace velmo {

class HttpTransport;

// The one-click request over HTTP: a POST of "List-Unsubscribe=One-Click" to an https URL, no
// redirect followed, no cookies, nothing cached. The URL comes from incoming mail, so the host is
// resolved first and the request refused for good when any of its addresses lies inside this
// computer or its networks (the request then goes to the vetted address alone); otherwise mail
// could make the client post into the user's own network.
class HttpUnsubscribeTransport final : public UnsubscribeTransport {
public:
    struct Configuration {
        // Absent: a transport of its own, with a 20 s wait for data.
        std::shared_ptr<HttpTransport> transport{};
        HostResolver resolver = systemHostResolver();
        // Which resolved addresses may be posted to; the program's is isPublicAddress. Tests of
        // a loopback server allow loopback addresses here.
        std::function<bool(std::string_view numericAddress)> allowsAddress{};
    };

    HttpUnsubscribeTransport();
    explicit HttpUnsubscribeTransport(Configuration configuration);

    asio::awaitable<void> unsubscribe(Url url) override;

private:
    Configuration configuration_;
};

}  // namespace velmo

#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

namespace velmo {

class HttpTransport;

// Asks the Gmail profile endpoint which mailbox an access token belongs to. Keeps nothing
// between calls; copies share the transport. Failures as OAuthTokenClient's.
class AccountProfileClient {
public:
    struct Profile {
        std::string emailAddress;  // "emailAddress", required
        bool operator==(const Profile&) const = default;

        // Nothing when the body is not a JSON object with a string "emailAddress".
        [[nodiscard]] static std::optional<Profile> decode(std::string_view body) noexcept;
    };

    // Without a transport the client makes its own CurlTransport.
    explicit AccountProfileClient(Url endpoint, std::shared_ptr<HttpTransport> session = nullptr);

    [[nodiscard]] const Url& endpoint() const noexcept { return endpoint_; }
    [[nodiscard]] const std::shared_ptr<HttpTransport>& session() const noexcept { return session_; }

    // The address exactly as Google gives it, neither trimmed nor case-folded; an empty one
    // throws AuthError::invalidResponse.
    [[nodiscard]] asio::awaitable<std::string> emailAddress(std::string accessToken) const;

private:
    Url endpoint_;
    std::shared_ptr<HttpTransport> session_;
};

}  // namespace velmo

/*
 * Fetches the profile with one GET that carries the access token, lets Profile::decode() read the
 * body, and treats a missing and an empty address as the same error.
 */
#include "core/auth/account_profile_client.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "core/auth/detail/oauth_exchange.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

std::optional<AccountProfileClient::Profile> AccountProfileClient::Profile::decode(std::string_view body) noexcept {
    // The last argument turns exceptions off, which this noexcept function needs: text that is not
    // JSON gives a discarded value, which is no object and fails the next check.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto address = json.find("emailAddress");
    if (address == json.end() || !address->is_string()) return std::nullopt;
    return Profile{.emailAddress = address->get<std::string>()};
}

AccountProfileClient::AccountProfileClient(Url endpoint, std::shared_ptr<HttpTransport> session)
    : endpoint_(std::move(endpoint)), session_(session ? std::move(session) : std::make_shared<CurlTransport>()) {}

asio::awaitable<std::string> AccountProfileClient::emailAddress(std::string accessToken) const {
    HttpRequest request{
        .method = "GET",
        .url = endpoint_.text(),
        .headers = {{"Authorization", "Bearer " + std::move(accessToken)}, {"Accept", "application/json"}},
    };
    // The coroutine uses `session_` through `this`, so the client has to live until the returned
    // awaitable has ended.
    const HttpResponse response = co_await detail::sendOAuthRequest(*session_, std::move(request), "Profile request");
    auto profile = Profile::decode(response.body);
    // decode() accepts an empty string as an address, so emptiness is checked here.
    if (!profile || profile->emailAddress.empty()) throw AuthError::invalidResponse();
    detail::authLogger().info("Profile read: the mailbox is %{private}s", profile->emailAddress);
    co_return std::move(profile->emailAddress);
}

}  // namespace velmo

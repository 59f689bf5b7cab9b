#include "core/auth/detail/oauth_exchange.hpp"

#include <utility>

#include "core/auth/detail/auth_logger.hpp"
#include "core/auth/oauth_http.hpp"
#include "core/auth/oauth_token_client.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/log/logger.hpp"

namespace velmo::detail {

asio::awaitable<HttpResponse> sendOAuthRequest(HttpTransport& transport, HttpRequest request, std::string_view what) {
    request.idleTimeout = OAuthTokenClient::kRequestTimeout;
    HttpProgress noProgress;
    HttpResponse response = co_await transport.send(std::move(request), std::move(noProgress));
    // Only 200 is success: another 2xx (a 204 from the revocation endpoint, say) is no answer
    // these endpoints give when they did what was asked.
    if (response.head.status == 200) co_return response;
    AuthError failure = OAuthHTTP::error(response.body, response.head.status);
    const std::string reason = failure.which() == AuthError::Case::tokenEndpoint ? failure.code()
                               : failure.which() == AuthError::Case::invalidGrant ? std::string("invalid_grant")
                                                                                 : std::string("no OAuth error");
    authLogger().error("%{public}s answered status %d (%{public}s)", what, response.head.status, reason);
    throw failure;
}

}  // namespace velmo::detail

#pragma once
#include <asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "platform/http/http_request.hpp"
#include "platform/http/http_response.hpp"

namespace velmo {
class HttpTransport;
}

namespace velmo::detail {

// One request to a sign-in endpoint, shared by the token and the profile client: sent with the
// 60-second time-out; status 200 gives the answer, any other status throws OAuthHTTP::error of
// its body, a transport failure passes on unchanged. `what` names the request in the log, which
// never sees a header or a body.
asio::awaitable<HttpResponse> sendOAuthRequest(HttpTransport& transport, HttpRequest request, std::string_view what);

}  // namespace velmo::detail

#pragma once
#include <asio/any_io_executor.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/url_error.hpp"
#include "ui/session/launch_options.hpp"

namespace velmo {

class AssistRelay;
class HttpTransport;

// Canned writing-help answers for scripted runs: no network, no relay, no model account. Every
// request to the stub host gets its mode's answer whatever its path, so the relay's install and
// write requests and the Messages request alike; no other host is ever reached through it.
namespace WritingHelpStub {

// A host in a reserved domain that never resolves, so the canned token and texts cannot leave
// this computer even if a stub address leaked into a real session.
inline constexpr std::string_view host = "writing-help.stub.invalid";
// The relay's install token the stub store holds: a placeholder the stub host alone accepts.
inline constexpr std::string_view installToken = "demo-relay-pass-mock-values";

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    // When present the load fails with this error before any head.
    std::optional<UrlError::Code> failure{};
    // Whether the body ends; the slow answer stays open until the caller cancels.
    bool finishes = true;
};

[[nodiscard]] Response response(WritingHelpStubMode mode);

// A transport that answers the stub host with the mode's response and fails every other host
// as cannotFindHost without touching the network. The mode belongs to this transport alone.
[[nodiscard]] std::shared_ptr<HttpTransport> transport(WritingHelpStubMode mode);

// A relay on the stub host over transport(mode), whose store already holds installToken and
// whose identity yields nothing (the stub never installs).
[[nodiscard]] std::unique_ptr<AssistRelay> relay(const asio::any_io_executor& executor, WritingHelpStubMode mode);

}  // namespace WritingHelpStub

}  // namespace velmo

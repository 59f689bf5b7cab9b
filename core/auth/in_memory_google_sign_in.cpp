#include "core/auth/in_memory_google_sign_in.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/auth/auth_error.hpp"
#include "core/auth/form_encoding.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/net/url_error.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

namespace velmo {

struct InMemoryGoogleSignIn::Shared {
    struct State {
        std::deque<Answer> answers;
        std::set<std::string> revoked;  // lower-cased addresses
        bool isOffline = false;
        int issued = 0;
        std::vector<std::optional<std::string>> loginHints;
        int revocations = 0;
    };

    std::string host;
    OAuthClientConfiguration configuration;
    mutable std::mutex mutex;
    State state;
};

namespace {

constexpr std::string_view kHostSuffix = ".in-memory-google.invalid";
constexpr std::string_view kClientName = "in-memory";
// Kind words of what the imitation hands out; an access token's ends in its issue number.
constexpr std::string_view kCodeKind = "code";
constexpr std::string_view kRefreshKind = "refresh";
constexpr std::string_view kExpiredKind = "expired";
constexpr std::string_view kAccessKind = "access";

std::string issuedText(std::string_view kind, std::string_view email) {
    return std::string(kind) + "." + Base64::encode(email, Base64::Alphabet::url, Base64::Filling::unpadded);
}

bool isStandardBase64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The address inside a code or token: the last non-empty piece after a ".", read as base64url
// (characters outside the alphabet skipped); only text holding an "@" counts.
std::optional<std::string> addressInside(std::string_view text) {
    std::string_view last;
    for (std::size_t start = 0; start <= text.size();) {
        const auto dot = text.find('.', start);
        const auto end = dot == std::string_view::npos ? text.size() : dot;
        if (end > start) last = text.substr(start, end - start);
        start = end + 1;
    }
    std::string standard;
    for (char c : last) {
        if (c == '-') c = '+';
        if (c == '_') c = '/';
        if (isStandardBase64(c)) standard += c;
    }
    if (standard.size() % 4 == 1) return std::nullopt;
    while (standard.size() % 4 != 0) standard += '=';
    const auto bytes = Base64::decodeStrict(standard);
    if (!bytes) return std::nullopt;
    std::string address = lossyUTF8(*bytes);
    if (address.find('@') == std::string::npos) return std::nullopt;
    return address;
}

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
};

std::string valueOrEmpty(const std::map<std::string, std::string>& form, const std::string& name) {
    const auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

Reply tokenReply(InMemoryGoogleSignIn::Shared& shared, const std::map<std::string, std::string>& form) {
    const auto grantType = form.find("grant_type");
    const bool isRefresh = grantType != form.end() && grantType->second == "refresh_token";
    const auto credential = form.find(isRefresh ? "refresh_token" : "code");
    const auto address = credential == form.end() ? std::nullopt : addressInside(credential->second);
    if (!address) return Reply{400, {{"error", "invalid_request"}}};

    const std::string key = lowercased(*address);
    auto& state = shared.state;
    // A new consent lifts a revocation.
    if (!isRefresh) state.revoked.erase(key);
    if (state.revoked.contains(key)) {
        return Reply{400, {{"error", "invalid_grant"}, {"error_description", "Token has been expired or revoked."}}};
    }
    state.issued += 1;
    nlohmann::json body{
        {"access_token", issuedText(std::string(kAccessKind) + std::to_string(state.issued), *address)},
        {"expires_in", 3600},
        {"scope", shared.configuration.joinedScopes()},
        {"token_type", "Bearer"},
    };
    // Like Google, a refresh brings no new refresh token: the client keeps its own.
    if (!isRefresh) body["refresh_token"] = issuedText(kRefreshKind, *address);
    return Reply{200, std::move(body)};
}

Reply profileReply(const std::optional<std::string>& authorization) {
    std::optional<std::string> address;
    if (authorization) {
        std::string_view last;
        std::string_view rest = *authorization;
        while (!rest.empty()) {
            const auto space = rest.find(' ');
            if (space != 0) last = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        address = addressInside(last);
    }
    if (!address) return Reply{401, {{"error", {{"message", "Invalid credentials"}}}}};
    return Reply{200, {{"emailAddress", *address}}};
}

Reply replyTo(InMemoryGoogleSignIn::Shared& shared, std::string_view path,
              const std::map<std::string, std::string>& form, const std::optional<std::string>& authorization) {
    if (path == "/token") return tokenReply(shared, form);
    if (path == "/profile") return profileReply(authorization);
    if (path == "/revoke") {
        shared.state.revocations += 1;
        return Reply{};
    }
    // The consent page "/auth" is served by consent(), never over HTTP.
    return Reply{404};
}

std::string inMemoryGoogleSignInSerialised(const nlohmann::json& body) {
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        return "{}";
    }
}

// Carries the requests of the token and profile clients to one imitation, by its host. It holds
// the imitation weakly, so requests made after it is gone fail as for an unknown host.
class InMemoryGoogleTransport final : public HttpTransport {
public:
    explicit InMemoryGoogleTransport(std::weak_ptr<InMemoryGoogleSignIn::Shared> shared) : shared_(std::move(shared)) {}

    asio::awaitable<HttpStreamedResponse> stream(HttpRequest request, HttpProgress progress) override {
        request.check();
        const auto url = Url::parse(request.url);
        const auto host = url ? url->host() : std::nullopt;
        const auto shared = shared_.lock();
        if (!host || !shared || *host != shared->host) throw UrlError(UrlError::Code::cannotFindHost);

        const auto form = parseForm(lossyUTF8(request.body.value_or(std::string())));
        const auto authorization = headerValue(request.headers, "Authorization");
        Reply reply;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->state.isOffline) throw UrlError(UrlError::Code::notConnectedToInternet);
            reply = replyTo(*shared, url->percentEncodedPath(), form, authorization);
        }

        std::string body = inMemoryGoogleSignInSerialised(reply.body);
        const auto size = static_cast<std::int64_t>(body.size());
        auto stream = AsyncStream<std::string>::make();
        stream.second.yield(std::move(body));
        stream.second.finish();
        if (progress) progress(size, size);
        co_return HttpStreamedResponse{HttpResponseHead{reply.status, {{"Content-Type", "application/json"}}},
                                       std::move(stream.first)};
    }

private:
    std::weak_ptr<InMemoryGoogleSignIn::Shared> shared_;
};

OAuthClientConfiguration imitationConfiguration(const std::string& host) {
    auto configuration = OAuthClientConfiguration::google(std::string(kClientName) +
                                                          std::string(OAuthClientConfiguration::googleClientIDSuffix));
    const auto endpoint = [&](std::string_view path) { return *Url::parse("https://" + host + std::string(path)); };
    configuration.endpoints = OAuthEndpoints{
        .authorization = endpoint("/auth"),
        .token = endpoint("/token"),
        .revocation = endpoint("/revoke"),
        .profile = endpoint("/profile"),
    };
    return configuration;
}

std::string consentOn(InMemoryGoogleSignIn::Shared& shared, std::string_view authorizationURL) {
    const auto url = Url::parse(authorizationURL);
    const auto parameters = parseForm(url ? url->percentEncodedQuery() : std::nullopt);
    const auto hint = parameters.find("login_hint");
    const std::optional<std::string> loginHint =
        hint == parameters.end() ? std::nullopt : std::optional<std::string>(hint->second);

    InMemoryGoogleSignIn::Answer answer = InMemoryGoogleSignIn::Cancel{};
    {
        std::lock_guard lock(shared.mutex);
        auto& state = shared.state;
        state.loginHints.push_back(loginHint);
        if (!state.answers.empty()) {
            answer = std::move(state.answers.front());
            state.answers.pop_front();
        } else if (loginHint) {
            answer = InMemoryGoogleSignIn::Account{*loginHint};
        }
    }

    const std::string redirectURI = valueOrEmpty(parameters, "redirect_uri");
    const std::string state = valueOrEmpty(parameters, "state");
    std::string redirect;
    if (const auto* account = std::get_if<InMemoryGoogleSignIn::Account>(&answer)) {
        redirect = redirectURI + "?" + formEncode({{"code", issuedText(kCodeKind, account->email)}, {"state", state}});
    } else if (const auto* denial = std::get_if<InMemoryGoogleSignIn::Deny>(&answer)) {
        redirect = redirectURI + "?" + formEncode({{"error", denial->reason}, {"state", state}});
    } else {
        throw AuthError::cancelled();
    }
    if (!Url::parse(redirect)) throw AuthError::invalidCallback();
    return redirect;
}

// One consent through the stand-in: nothing waits for the redirect, which consent() makes itself.
class StandInSession final : public AuthorizationSession {
public:
    StandInSession(std::shared_ptr<InMemoryGoogleSignIn::Shared> signIn, std::string redirectURI)
        : signIn_(std::move(signIn)), redirectURI_(std::move(redirectURI)) {}

    [[nodiscard]] const std::string& redirectURI() const override { return redirectURI_; }

    asio::awaitable<Url> authorize(Url url, std::string) override {
        const std::string redirect = consentOn(*signIn_, url.text());
        co_return *Url::parse(redirect);
    }

private:
    std::shared_ptr<InMemoryGoogleSignIn::Shared> signIn_;
    std::string redirectURI_;
};

}  // namespace

InMemoryGoogleSignIn::InMemoryGoogleSignIn() : shared_(std::make_shared<Shared>()) {
    shared_->host = randomUUID() + std::string(kHostSuffix);
    shared_->configuration = imitationConfiguration(shared_->host);
}

InMemoryGoogleSignIn::~InMemoryGoogleSignIn() = default;

const std::string& InMemoryGoogleSignIn::host() const noexcept { return shared_->host; }

const OAuthClientConfiguration& InMemoryGoogleSignIn::configuration() const noexcept { return shared_->configuration; }

std::shared_ptr<HttpTransport> InMemoryGoogleSignIn::session() const {
    return std::make_shared<InMemoryGoogleTransport>(shared_);
}

std::string InMemoryGoogleSignIn::consent(std::string_view authorizationURL) {
    return consentOn(*shared_, authorizationURL);
}

InMemoryGoogleSignIn::SheetStandIn InMemoryGoogleSignIn::userAgent() const { return SheetStandIn(shared_); }

std::unique_ptr<AuthorizationSession> InMemoryGoogleSignIn::SheetStandIn::begin(
    const OAuthClientConfiguration& configuration) {
    return std::make_unique<StandInSession>(signIn_, configuration.redirectURI);
}

void InMemoryGoogleSignIn::enqueue(std::vector<Answer> answers) {
    std::lock_guard lock(shared_->mutex);
    for (auto& answer : answers) shared_->state.answers.push_back(std::move(answer));
}

void InMemoryGoogleSignIn::revoke(std::string_view email) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.revoked.insert(lowercased(email));
}

void InMemoryGoogleSignIn::setOffline(bool offline) {
    std::lock_guard lock(shared_->mutex);
    shared_->state.isOffline = offline;
}

std::vector<std::optional<std::string>> InMemoryGoogleSignIn::loginHints() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.loginHints;
}

int InMemoryGoogleSignIn::revocations() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state.revocations;
}

OAuthTokens InMemoryGoogleSignIn::expiredTokens(std::string_view email) {
    OAuthClientConfiguration defaults;
    defaults.scopes = OAuthClientConfiguration::defaultScopes();
    return OAuthTokens{
        .accessToken = issuedText(kExpiredKind, email),
        .refreshToken = issuedText(kRefreshKind, email),
        .expiresAt = OAuthTokens::Time{},
        .scope = defaults.joinedScopes(),
        .idToken = std::nullopt,
    };
}

}  // namespace velmo

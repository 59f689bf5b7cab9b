#include "core/auth/oauth_tokens.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/encoding/base64.hpp"

namespace velmo {
namespace {

using Time = OAuthTokens::Time;

constexpr std::int64_t kUnixEpochMicroseconds = 0;
// 2001-01-01T00:00:00Z, the origin of the stored "expiresAt".
constexpr std::int64_t kReferenceDateMicroseconds = 978'307'200'000'000;
// Within the range of the system clock's nanoseconds (years 1677 to 2262), with room to add a
// leeway; an expiry beyond it is taken as that far.
constexpr double kLimitMicroseconds = 9.2e15;

Time timeFromSeconds(double seconds, std::int64_t epochMicroseconds) noexcept {
    const double micros = std::round(seconds * 1e6) + static_cast<double>(epochMicroseconds);
    if (!(micros < kLimitMicroseconds)) return Time(std::chrono::microseconds(static_cast<std::int64_t>(kLimitMicroseconds)));
    if (!(micros > -kLimitMicroseconds)) return Time(std::chrono::microseconds(static_cast<std::int64_t>(-kLimitMicroseconds)));
    return Time(std::chrono::duration_cast<Time::duration>(std::chrono::microseconds(static_cast<std::int64_t>(micros))));
}

// Whole microseconds and the rest apart, so that neither overflows nor loses the fraction.
double secondsSince(Time time, std::int64_t epochMicroseconds) noexcept {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return static_cast<double>(nanos / 1000 - epochMicroseconds) / 1e6 + static_cast<double>(nanos % 1000) / 1e9;
}

// Standard base64 (RFC 4648 section 4) with its "=" filling, which must be there: nothing for a
// length that is not a multiple of four.
std::optional<std::string> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    return Base64::decodeStrict(text);
}

}  // namespace

std::string OAuthTokens::description() { return "OAuthTokens(redacted)"; }

std::ostream& operator<<(std::ostream& stream, const OAuthTokens&) { return stream << OAuthTokens::description(); }

std::set<std::string> OAuthTokens::grantedScopes() const {
    std::set<std::string> names;
    std::string_view rest = scope;
    while (!rest.empty()) {
        const auto blank = rest.find(' ');
        const auto name = rest.substr(0, blank);
        if (!name.empty()) names.emplace(name);
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    return names;
}

bool OAuthTokens::isFresh(Time at, std::chrono::nanoseconds leeway) const noexcept { return expiresAt > at + leeway; }

std::optional<std::string> OAuthTokens::idTokenValidAt(Time at, std::chrono::nanoseconds leeway) const {
    if (!idToken) return std::nullopt;
    const auto expiry = expiryOfIDToken(*idToken);
    if (!expiry || !(*expiry > at + leeway)) return std::nullopt;
    return idToken;
}

std::optional<Time> OAuthTokens::expiryOfIDToken(std::string_view idToken) noexcept {
    try {
        const auto firstDot = idToken.find('.');
        if (firstDot == std::string_view::npos) return std::nullopt;
        const auto secondDot = idToken.find('.', firstDot + 1);
        if (secondDot == std::string_view::npos || idToken.find('.', secondDot + 1) != std::string_view::npos) {
            return std::nullopt;
        }
        std::string payload(idToken.substr(firstDot + 1, secondDot - firstDot - 1));
        for (char& c : payload) {
            if (c == '-') c = '+';
            else if (c == '_') c = '/';
        }
        payload.append((4 - payload.size() % 4) % 4, '=');
        const auto bytes = decodeBase64(payload);
        if (!bytes) return std::nullopt;
        const auto claims = nlohmann::json::parse(*bytes, nullptr, false);
        if (!claims.is_object()) return std::nullopt;
        const auto exp = claims.find("exp");
        if (exp == claims.end() || !exp->is_number()) return std::nullopt;
        return timeFromSeconds(exp->get<double>(), kUnixEpochMicroseconds);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string OAuthTokens::persistedForm() const {
    nlohmann::json object{
        {"accessToken", accessToken},
        {"refreshToken", refreshToken},
        {"expiresAt", secondsSince(expiresAt, kReferenceDateMicroseconds)},
        {"scope", scope},
    };
    if (idToken) object["idToken"] = *idToken;
    return object.dump();
}

std::optional<OAuthTokens> OAuthTokens::fromPersistedForm(std::string_view text) noexcept {
    try {
        const auto object = nlohmann::json::parse(text, nullptr, false);
        if (!object.is_object()) return std::nullopt;
        const auto member = [&object](const char* key) -> const nlohmann::json* {
            const auto found = object.find(key);
            return found == object.end() ? nullptr : &*found;
        };
        const auto* access = member("accessToken");
        const auto* refresh = member("refreshToken");
        const auto* expires = member("expiresAt");
        const auto* scope = member("scope");
        const auto* id = member("idToken");
        if (access == nullptr || !access->is_string() || refresh == nullptr || !refresh->is_string() ||
            expires == nullptr || !expires->is_number() || scope == nullptr || !scope->is_string() ||
            (id != nullptr && !id->is_null() && !id->is_string())) {
            return std::nullopt;
        }
        OAuthTokens tokens;
        tokens.accessToken = access->get<std::string>();
        tokens.refreshToken = refresh->get<std::string>();
        tokens.expiresAt = timeFromSeconds(expires->get<double>(), kReferenceDateMicroseconds);
        tokens.scope = scope->get<std::string>();
        if (id != nullptr && id->is_string()) tokens.idToken = id->get<std::string>();
        return tokens;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velmo

#pragma once
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// One signed-in Google account as the account registry lists it. The identifier (a UUID text
// made at first sign-in) keys its tokens and its database row; the address is the one Google's
// profile call gave.
struct SignedInAccount {
    // Whether the account can be used, or its grant was refused and it needs a new sign-in.
    enum class AuthState { active, needsReauth };

    std::string id{};
    std::string email{};
    AuthState authState = AuthState::active;

    bool operator==(const SignedInAccount&) const = default;
};

template <>
struct RawNames<SignedInAccount::AuthState> {
    static constexpr std::pair<SignedInAccount::AuthState, std::string_view> table[] = {
        {SignedInAccount::AuthState::active, "active"},
        {SignedInAccount::AuthState::needsReauth, "needsReauth"},
    };
};

// {"id": ..., "email": ..., "authState": "active" | "needsReauth"}, every key required; any other
// state text, a missing key or a value that is not a string fails the read with nlohmann's error.
void to_json(nlohmann::json& json, const SignedInAccount& account);
void from_json(const nlohmann::json& json, SignedInAccount& account);

}  // namespace velmo

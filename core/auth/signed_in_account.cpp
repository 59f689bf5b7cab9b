#include "core/auth/signed_in_account.hpp"

#include <nlohmann/json.hpp>

namespace velmo {

void to_json(nlohmann::json& json, const SignedInAccount& account) {
    json = nlohmann::json{
        {"id", account.id},
        {"email", account.email},
        {"authState", std::string(rawValue(account.authState))},
    };
}

void from_json(const nlohmann::json& json, SignedInAccount& account) {
    // at() throws for a missing key and get_ref() for a value that is not a string.
    account.id = json.at("id").get_ref<const std::string&>();
    account.email = json.at("email").get_ref<const std::string&>();
    const auto& state = json.at("authState").get_ref<const std::string&>();
    const auto known = fromRaw<SignedInAccount::AuthState>(state);
    if (!known) throw nlohmann::json::type_error::create(302, "\"" + state + "\" is not an authState", &json);
    account.authState = *known;
}

}  // namespace velmo

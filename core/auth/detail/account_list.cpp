#include "core/auth/detail/account_list.hpp"

#include <algorithm>
#include <utility>

#include "core/auth/auth_error.hpp"

namespace velmo::detail {

void saveAccount(std::vector<SignedInAccount>& list, SignedInAccount account) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.id == account.id; });
    if (found != list.end()) *found = std::move(account);
    else list.push_back(std::move(account));
}

void setAuthState(std::vector<SignedInAccount>& list, SignedInAccount::AuthState state, std::string_view accountID) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.id == accountID; });
    if (found == list.end()) throw AuthError::unknownAccount();
    found->authState = state;
}

void removeAccount(std::vector<SignedInAccount>& list, std::string_view accountID) {
    std::erase_if(list, [&](const auto& a) { return a.id == accountID; });
}

}  // namespace velmo::detail

#pragma once
#include <string_view>
#include <vector>

#include "core/auth/signed_in_account.hpp"

namespace velmo::detail {

// The list rules shared by the in-memory and the file registry.

// Overwrites the first account with the same id in place, or appends.
void saveAccount(std::vector<SignedInAccount>& list, SignedInAccount account);
// Throws AuthError::unknownAccount, leaving the list alone, when no account has the id.
void setAuthState(std::vector<SignedInAccount>& list, SignedInAccount::AuthState state, std::string_view accountID);
// Removes every account with the id, keeping the order of the others.
void removeAccount(std::vector<SignedInAccount>& list, std::string_view accountID);

}  // namespace velmo::detail

/*
 * Builds each sign-in error through a factory that fixes its case, and only `failed` can carry a
 * reason.
 */
#include "core/accounts/account_sign_in_error.hpp"

#include <utility>

namespace velmo {
namespace {

const char* accountSignInErrorName(AccountSignInError::Case which) {
    switch (which) {
    case AccountSignInError::Case::failed:
        return "AccountSignInError.failed";
    case AccountSignInError::Case::offline:
        return "AccountSignInError.offline";
    case AccountSignInError::Case::unavailable:
        return "AccountSignInError.unavailable";
    }
    // Reached only by a value outside the enum; a new case without a name here would end up here
    // too.
    return "AccountSignInError";
}

}  // namespace

// The reason stays out of what(), which reads "AccountSignInError.failed" with or without one, so
// handlers must ask reason().
AccountSignInError::AccountSignInError(Case which, std::optional<std::string> reason)
    : std::runtime_error(accountSignInErrorName(which)), which_(which), reason_(std::move(reason)) {}

AccountSignInError AccountSignInError::failed(std::optional<std::string> reason) {
    return AccountSignInError(Case::failed, std::move(reason));
}
AccountSignInError AccountSignInError::offline() { return AccountSignInError(Case::offline, std::nullopt); }
AccountSignInError AccountSignInError::unavailable() { return AccountSignInError(Case::unavailable, std::nullopt); }

}  // namespace velmo

// Sign-in, sign-in again and the account manager of the account runtime, with the mapping of
// sign-in failures to the results and errors the application shows.
#include <algorithm>
#include <array>
#include <set>
#include <type_traits>
#include <utility>

#include "core/accounts/account_sign_in_error.hpp"
#include "core/accounts/detail/mail_accounts_sign_in.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "core/accounts/mail_accounts_observer.hpp"
#include "core/auth/auth_error.hpp"
#include "core/gmail/gmail_signature_reading.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

// The transport failures that mean the network cannot be used now rather than that Google
// refused: no connection, a lost one, a host that cannot be found or reached, a failed name
// lookup, a time-out, and a mobile link that roaming or data settings keep closed.
bool isOfflineSignInFailure(UrlError::Code code) {
    static const std::array<UrlError::Code, 8> offlineCodes = {
        UrlError::Code::notConnectedToInternet,  UrlError::Code::networkConnectionLost,
        UrlError::Code::cannotFindHost,          UrlError::Code::cannotConnectToHost,
        UrlError::Code::dnsLookupFailed,         UrlError::Code::timedOut,
        UrlError::Code::internationalRoamingOff, UrlError::Code::dataNotAllowed,
    };
    return std::find(offlineCodes.begin(), offlineCodes.end(), code) != offlineCodes.end();
}

}  // namespace

AccountConnectionResult MailAccounts::connectionResult(const std::exception_ptr& error) {
    if (!error) return AccountConnectionResult::failed();
    try {
        std::rethrow_exception(error);
    } catch (const AuthError& auth) {
        switch (auth.which()) {
        case AuthError::Case::cancelled:
            return AccountConnectionResult::cancelled();
        case AuthError::Case::missingClientID:
        case AuthError::Case::invalidClientID:
            return AccountConnectionResult::unavailable();
        default:
            return AccountConnectionResult::failed(std::string(auth.what()));
        }
    } catch (const UrlError& url) {
        if (isOfflineSignInFailure(url.code())) return AccountConnectionResult::offline();
        return AccountConnectionResult::failed();
    } catch (const std::exception& other) {
        if (isCancellation(other)) return AccountConnectionResult::cancelled();
        return AccountConnectionResult::failed();
    } catch (...) {
        logDroppedFailure(detail::mailAccountsLogger(), LogLevel::error, "Sign-in failed on an unexpected error", error);
        return AccountConnectionResult::failed();
    }
}

void MailAccounts::signInError(const AccountConnectionResult& result) {
    std::visit(
        [](const auto& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Failed>) {
                throw AccountSignInError::failed(outcome.reason);
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Cancelled>) {
                std::rethrow_exception(cancellationError());
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Offline>) {
                throw AccountSignInError::offline();
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Unavailable>) {
                throw AccountSignInError::unavailable();
            }
        },
        result.value);
}


asio::awaitable<SignedInAccount> MailAccounts::signIn(std::optional<std::string> loginHint) {
    auto body = [self = shared_from_this(), loginHint = std::move(loginHint)] { return self->signInOnStrand(loginHint); };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<SignedInAccount> MailAccounts::signInOnStrand(std::optional<std::string> loginHint) {
    if (!signIn_->authenticator) throw AuthError::missingClientID();
    // A second sign-in never runs beside the first; the first goes on.
    if (isSigningIn_) throw AuthError::cancelled();
    isSigningIn_ = true;
    std::set<std::string> knownIDs;
    std::optional<SignedInAccount> account;
    std::exception_ptr failure;
    try {
        for (const SignedInAccount& known : co_await storedAccounts()) knownIDs.insert(known.id);
        account = co_await signIn_->authenticator->signIn(std::move(loginHint));
        removed_.erase(account->id);  // signed in anew, a removed account is an account again
        co_await startRuntimeOnStrand(*account);
        // Makes the queue of a new account.
        if (observer_) co_await observer_->start();
        // A known account's queue may be holding its actions for this sign-in.
        if (observer_ && knownIDs.contains(account->id)) co_await observer_->resumeAfterSignIn(account->id);
    } catch (...) {
        failure = std::current_exception();
    }
    isSigningIn_ = false;
    if (failure) std::rethrow_exception(failure);
    detail::mailAccountsLogger().notice("Account %{public}s signed in", account->id);
    co_return std::move(*account);
}

asio::awaitable<AccountConnectionResult> MailAccounts::connect(std::optional<std::string> loginHint) {
    auto body = [self = shared_from_this(), loginHint = std::move(loginHint)] { return self->connectOnStrand(loginHint); };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<AccountConnectionResult> MailAccounts::connectOnStrand(std::optional<std::string> loginHint) {
    if (!canSignIn_) co_return AccountConnectionResult::unavailable();
    if (!isOnline_) co_return AccountConnectionResult::offline();
    std::exception_ptr failure;
    try {
        const SignedInAccount account = co_await signInOnStrand(std::move(loginHint));
        co_return AccountConnectionResult::connected(account.email);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return connectionResult(failure);
}

asio::awaitable<AccountConnectionResult> MailAccounts::signInAgain(std::string accountID) {
    auto body = [self = shared_from_this(), accountID = std::move(accountID)] { return self->signInAgainOnStrand(accountID); };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<AccountConnectionResult> MailAccounts::signInAgainOnStrand(std::string accountID) {
    std::optional<SignedInAccount> stored;
    for (SignedInAccount& account : co_await storedAccounts()) {
        if (account.id != accountID) continue;
        stored = std::move(account);
        break;
    }
    if (!stored) co_return AccountConnectionResult::failed(std::string(AuthError::unknownAccount().what()));
    co_return co_await connectOnStrand(stored->email);
}

asio::awaitable<void> MailAccounts::addAccount() {
    auto body = [self = shared_from_this()] { return self->addAccountOnStrand(); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::addAccountOnStrand() {
    if (!canSignIn_) throw AccountSignInError::unavailable();
    if (!isOnline_) throw AccountSignInError::offline();
    std::exception_ptr failure;
    try {
        (void)co_await signInOnStrand(std::nullopt);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    signInError(connectionResult(failure));
}

}  // namespace velmo

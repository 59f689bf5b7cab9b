#pragma once
// The account runtime: every signed-in Gmail account's client, sync engine and action provider,
// sign-in, sign-in again and removal, poll intervals from the application's active state,
// connectivity. The mail source over these accounts is made where the application is composed
// (ui/accounts/mail_accounts_source.hpp) and follows them as their MailAccountsObserver.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/accounts/account_capabilities.hpp"
#include "core/accounts/account_connection_result.hpp"
#include "core/accounts/account_runtimes.hpp"
#include "core/accounts/mail_action_engine.hpp"
#include "core/actions/action_clock.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/signed_in_account.hpp"
#include "core/store/store.hpp"
#include "core/sync/sync_configuration.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class AuthorizationUserAgent;
class GmailAPI;
class GmailConnectivity;
class GmailSignatureReading;
class GmailTokenProvider;
class HttpTransport;
class MailActionProvider;
class MailAccountsObserver;
class SyncEngine;
class TokenStore;
class UnsubscribeTransport;
namespace detail {
struct MailAccountsSignIn;
}

// An actor: its operations run on its own strand and may interleave at their suspension points
// (a sync may run while a sign-in waits for the browser). Made only as a shared_ptr. The runtime
// table is the one thing shared with other executors: the mail source, the action queues and
// the content loader reach it through closures that hold the table, never this object.
class MailAccounts final : public Actor, public std::enable_shared_from_this<MailAccounts> {
public:
    struct Configuration {
        // Given to every account's sync engine. Its poll interval is the active one when
        // `activeInterval` is none; its attachments folder holds the per-account folders that
        // go with an account.
        SyncConfiguration sync{};
        std::optional<Duration> activeInterval{};  // poll interval while the application is active
        Duration backgroundInterval{};              // poll interval while it is not
        ActionRetryPolicy retry{};                  // of every account's action queue
        std::shared_ptr<UnsubscribeTransport> unsubscriber{};
        // The time the mail actions and their queues read and wait on, and their undo window and
        // send delay; the system clock and the standard ten seconds when absent.
        std::optional<ActionClock> actionClock{};
        std::optional<std::chrono::milliseconds> undoWindow{};
        std::optional<std::chrono::milliseconds> undoSendDelay{};
    };

    // Makes an account's Gmail client over the token provider of that account.
    using MakeGmail = std::function<std::shared_ptr<GmailAPI>(const SignedInAccount& account,
                                                              std::shared_ptr<GmailTokenProvider> tokens)>;

    // Sign-in works only when both an OAuth configuration and a user agent are given; without
    // them no account ever gets a runtime and stored mail stays readable. Without `makeGmail`,
    // each account gets a GmailClient of the shipped configuration following `connectivity`. The
    // actor runs on `executor` (the shared workers when empty), and so do the streams of the
    // source made over it.
    [[nodiscard]] static std::shared_ptr<MailAccounts> make(
        Store store, std::shared_ptr<TokenStore> tokenStore, std::optional<OAuthClientConfiguration> oauth,
        std::shared_ptr<AuthorizationUserAgent> userAgent, std::shared_ptr<HttpTransport> session,
        std::shared_ptr<GmailConnectivity> connectivity, Configuration configuration, MakeGmail makeGmail = {},
        const asio::any_io_executor& executor = {});
    // Stops following connectivity. Engines keep running until stop(): their loops hold them.
    ~MailAccounts();
    MailAccounts(const MailAccounts&) = delete;
    MailAccounts& operator=(const MailAccounts&) = delete;

    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const std::shared_ptr<AccountRuntimes>& runtimes() const noexcept { return runtimes_; }
    [[nodiscard]] const Configuration& configuration() const noexcept { return configuration_; }
    // How the action engine of the source made over these accounts reaches each account's
    // provider; a queue that runs empty starts a sync of its account.
    [[nodiscard]] MailActionTransport actionTransport() const;
    // The mail source made over these accounts; set once, before start().
    void observe(std::shared_ptr<MailAccountsObserver> observer) { observer_ = std::move(observer); }

    // Once until stop(): a runtime for every stored account (engines running for the active
    // ones), the observer started (action queues), connectivity followed.
    [[nodiscard]] asio::awaitable<void> start();
    // Stops following connectivity and every engine; runtimes and queues stay, and start() may
    // run again with the same engines.
    [[nodiscard]] asio::awaitable<void> stop();
    // The stored accounts in stored order; empty when they cannot be read.
    [[nodiscard]] asio::awaitable<std::vector<SignedInAccount>> accounts();
    // An OpenID identity token of an active account, the preferred one first. It is a bearer
    // credential: it is never logged, and none is handed out when the token endpoint it comes
    // from is not HTTPS.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> identityToken(std::optional<std::string> preferring);
    // Every engine naps the active or the background interval; a repeated value does nothing.
    [[nodiscard]] asio::awaitable<void> setActive(bool active);
    // Starts a background sync of the stored account (every stored account with none), building
    // its runtime first when missing; returns once the syncs are started.
    [[nodiscard]] asio::awaitable<void> syncNow(std::optional<std::string> accountID);
    // Offline holds the action queues and marks the source (through the observer); coming online releases them and
    // syncs every account. A repeated value does nothing.
    [[nodiscard]] asio::awaitable<void> setOnline(bool online);
    // Builds the account's runtime when missing and starts its engine when the account is active;
    // nothing for an account removed since it last signed in.
    [[nodiscard]] asio::awaitable<void> startRuntime(SignedInAccount account);

    // One interactive sign-in. Throws AuthError::missingClientID without sign-in, and
    // AuthError::cancelled at once while another sign-in runs; passes every failure of the
    // sign-in on. A known account signing in again gets its held action queue resumed.
    [[nodiscard]] asio::awaitable<SignedInAccount> signIn(std::optional<std::string> loginHint);
    // A sign-in that reports instead of throwing; offline or unconfigured, nothing is attempted.
    [[nodiscard]] asio::awaitable<AccountConnectionResult> connect(std::optional<std::string> loginHint);
    // Signs a stored account in again with its address as the hint; "No such account." for an
    // id that is not stored.
    [[nodiscard]] asio::awaitable<AccountConnectionResult> signInAgain(std::string accountID);
    // A sign-in without hint for the settings: throws AccountSignInError or the cancellation.
    [[nodiscard]] asio::awaitable<void> addAccount();
    // The account's mail in its undo time is sent at once, and what else of it is due reaches
    // Gmail; while a mail of it is still unsent, UnsentMailError stops the removal with nothing
    // taken. Then runtime and queue, then tokens, rows and the attachments folder. From its start the
    // account gets no runtime again until it signs in anew: its engine is closed and its queue's
    // loop has ended before the tokens go, and a sync, a refresh or coming online meanwhile or
    // later builds nothing for it. Throws the token store's error (leaving rows and folder, and
    // the account free to get a runtime again) and the registry's.
    [[nodiscard]] asio::awaitable<void> remove(std::string accountID);

    // Of the runtime table; any thread.
    [[nodiscard]] std::shared_ptr<SyncEngine> engine(const std::string& accountID) const;
    [[nodiscard]] std::shared_ptr<GmailAPI> gmail(const std::string& accountID) const;
    [[nodiscard]] std::shared_ptr<MailActionProvider> actionProvider(const std::string& accountID) const;
    // The runtime's Gmail client as a signature reader; none without a runtime.
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const;
    // Adding and signing in again, when sign-in is configured; none otherwise.
    [[nodiscard]] AccountCapabilities capabilities() const noexcept;

    // The result of a failed sign-in, in this order: AuthError cancelled and the cancellation
    // error give `cancelled`; AuthError missingClientID and invalidClientID `unavailable`; a
    // UrlError of a missing or lost network `offline`; any other AuthError `failed` with its text
    // for the user; anything else `failed` without a reason.
    [[nodiscard]] static AccountConnectionResult connectionResult(const std::exception_ptr& error);
    // Returns for `connected`; throws the cancellation error for `cancelled` and the matching
    // AccountSignInError for the rest.
    static void signInError(const AccountConnectionResult& result);

private:
    MailAccounts(Store store, std::shared_ptr<detail::MailAccountsSignIn> signIn, MakeGmail makeGmail,
                 std::shared_ptr<GmailConnectivity> connectivity, Configuration configuration,
                 std::shared_ptr<AccountRuntimes> runtimes, const asio::any_io_executor& executor);

    [[nodiscard]] Duration currentInterval() const;
    [[nodiscard]] asio::awaitable<std::vector<SignedInAccount>> storedAccounts();
    void watchConnectivity();
    asio::awaitable<void> startOnStrand();
    asio::awaitable<void> stopOnStrand();
    asio::awaitable<void> setActiveOnStrand(bool active);
    asio::awaitable<void> syncNowOnStrand(std::optional<std::string> accountID);
    asio::awaitable<void> setOnlineOnStrand(bool online);
    asio::awaitable<void> startRuntimeOnStrand(SignedInAccount account);
    asio::awaitable<std::optional<std::string>> identityTokenOnStrand(std::optional<std::string> preferring);
    asio::awaitable<SignedInAccount> signInOnStrand(std::optional<std::string> loginHint);
    asio::awaitable<AccountConnectionResult> connectOnStrand(std::optional<std::string> loginHint);
    asio::awaitable<AccountConnectionResult> signInAgainOnStrand(std::string accountID);
    asio::awaitable<void> addAccountOnStrand();
    asio::awaitable<void> removeOnStrand(std::string accountID);
    asio::awaitable<void> removeAccountParts(std::string accountID);

    const Store store_;
    // Token store, registry, user agent, authenticator and shared token provider, in an order
    // that keeps each alive for the ones that point at it; the runtimes' token providers share it.
    const std::shared_ptr<detail::MailAccountsSignIn> signIn_;
    const bool canSignIn_;
    const MakeGmail makeGmail_;
    const std::shared_ptr<GmailConnectivity> connectivity_;
    const Configuration configuration_;
    const std::shared_ptr<AccountRuntimes> runtimes_;
    std::shared_ptr<MailAccountsObserver> observer_;

    // On the strand.
    bool hasStarted_ = false;
    bool isActive_ = true;
    bool isOnline_ = true;
    bool isSigningIn_ = false;
    // Accounts whose removal has begun, or ended, since they last signed in: none of them gets a
    // runtime, whatever read the account list before.
    std::set<std::string> removed_{};
    std::optional<Task> connectivityTask_{};
};

}  // namespace velmo

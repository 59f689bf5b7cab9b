#include "core/accounts/mail_accounts.hpp"

#include <asio/strand.hpp>

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/accounts/detail/mail_accounts_sign_in.hpp"
#include "core/accounts/unsent_mail_error.hpp"
#include "core/actions/gmail_action_provider.hpp"
#include "core/actions/unsubscribe_transport.hpp"
#include "core/auth/account_token_provider.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_connectivity.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/gmail_signature_reading.hpp"
#include "core/queries/body_text_review_pass.hpp"
#include "core/store/system_labels.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/run_on.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/text/utf8_text.hpp"
#include "core/accounts/mail_accounts_observer.hpp"

namespace velmo {

const Logger& detail::mailAccountsLogger() {
    static const Logger logger("velmo", "accounts");
    return logger;
}

namespace {

// An account's token provider that also keeps the shared sign-in services alive, so a Gmail
// client that outlives the account runtime never asks a provider that is gone.
class MailAccountsTokenProvider final : public GmailTokenProvider {
public:
    MailAccountsTokenProvider(std::shared_ptr<detail::MailAccountsSignIn> signIn, std::string accountID)
        : signIn_(std::move(signIn)), tokens_(*signIn_->accessTokens, std::move(accountID)) {}

    asio::awaitable<std::string> accessToken() override { return tokens_.accessToken(); }
    asio::awaitable<std::string> refreshAccessToken(std::string rejecting) override {
        return tokens_.refreshAccessToken(std::move(rejecting));
    }

private:
    std::shared_ptr<detail::MailAccountsSignIn> signIn_;
    AccountTokenProvider tokens_;
};

asio::awaitable<void> syncDroppingMailAccountsOutcome(std::shared_ptr<SyncEngine> engine) {
    try {
        (void)co_await engine->sync();
    } catch (...) {
        // The engine records its own failures in the account's sync state.
    }
}

// Texts an older program read from HTML are read again before any engine stores more; a failure
// keeps them listed for the next start and starts the accounts all the same.
asio::awaitable<void> reviewMailAccountsBodyTexts(Store store) {
    std::exception_ptr failure;
    try {
        const int rewritten = co_await reviewAllBodyTexts(std::move(store));
        if (rewritten > 0) detail::mailAccountsLogger().info("Read %d stored texts again from their HTML", rewritten);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (isCancellation(failure)) std::rethrow_exception(failure);
    // The error's text may quote mail or SQL, so only its type is logged.
    detail::mailAccountsLogger().error("Stored texts could not be read again: %{public}s", thrownTypeName(failure));
}

// One sync of the engine in a task of its own; nobody waits for it.
void startMailAccountsBackgroundSync(std::shared_ptr<SyncEngine> engine) {
    auto body = [engine = std::move(engine)] { return syncDroppingMailAccountsOutcome(engine); };
    (void)Task::spawn(AsyncRuntime::shared().workers(), std::move(body));
}

asio::awaitable<void> syncMailAccountsDrainedAccount(std::shared_ptr<AccountRuntimes> runtimes, std::string accountID) {
    if (const auto runtime = runtimes->find(accountID)) startMailAccountsBackgroundSync(runtime->engine);
    co_return;
}

GmailClientConfiguration mailAccountsGmailConfiguration() { return GmailClientConfiguration::shipped(); }

// The HTTPS scheme, whatever its letter case (RFC 3986 section 3.1).
bool isMailAccountsHTTPS(const Url& url) { return url.scheme() && asciiLowercased(*url.scheme()) == "https"; }

}  // namespace

std::shared_ptr<MailAccounts> MailAccounts::make(Store store, std::shared_ptr<TokenStore> tokenStore,
                                                 std::optional<OAuthClientConfiguration> oauth,
                                                 std::shared_ptr<AuthorizationUserAgent> userAgent,
                                                 std::shared_ptr<HttpTransport> session,
                                                 std::shared_ptr<GmailConnectivity> connectivity,
                                                 Configuration configuration, MakeGmail makeGmail,
                                                 const asio::any_io_executor& executor) {
    auto signIn = std::make_shared<detail::MailAccountsSignIn>(detail::MailAccountsSignIn{.tokenStore = std::move(tokenStore), .registry = StoreAccountRegistry(store)});
    if (oauth && userAgent) {
        // A configuration without a user agent is dropped: nothing could show the consent page.
        signIn->userAgent = std::move(userAgent);
        signIn->oauth = std::move(oauth);
        const Clock now = systemClock();
        signIn->authenticator = std::make_unique<Authenticator>(*signIn->oauth, *signIn->userAgent, *signIn->tokenStore,
                                                                signIn->registry, session, now);
        signIn->accessTokens =
            std::make_unique<AccessTokenProvider>(AsyncRuntime::shared().workers(), OAuthTokenClient(*signIn->oauth, session, now),
                                                  *signIn->tokenStore, signIn->registry, now);
    }
    if (!makeGmail) {
        makeGmail = [connectivity](const SignedInAccount&, std::shared_ptr<GmailTokenProvider> tokens) {
            return std::shared_ptr<GmailAPI>(
                std::make_shared<GmailClient>(std::move(tokens), mailAccountsGmailConfiguration(), nullptr, connectivity));
        };
    }
    auto runtimes = std::make_shared<AccountRuntimes>();
    const asio::any_io_executor actorExecutor = executor ? executor : AsyncRuntime::shared().workers();
    std::shared_ptr<MailAccounts> accounts(new MailAccounts(std::move(store), std::move(signIn), std::move(makeGmail),
                                                            std::move(connectivity), std::move(configuration), runtimes,
                                                            actorExecutor));

    return accounts;
}

MailActionTransport MailAccounts::actionTransport() const {
    // Every closure holds the runtime table, never the accounts object.
    return MailActionTransport{
        .provider = [runtimes = runtimes_](const std::string& accountID) -> std::shared_ptr<MailActionProvider> {
            const auto runtime = runtimes->find(accountID);
            return runtime ? runtime->actions : nullptr;
        },
        .unsubscriber = configuration_.unsubscriber,
        .retry = configuration_.retry,
        .onDrained = [runtimes = runtimes_](std::string accountID) {
            return syncMailAccountsDrainedAccount(runtimes, std::move(accountID));
        },
    };
}

MailAccounts::MailAccounts(Store store, std::shared_ptr<detail::MailAccountsSignIn> signIn, MakeGmail makeGmail,
                           std::shared_ptr<GmailConnectivity> connectivity, Configuration configuration,
                           std::shared_ptr<AccountRuntimes> runtimes, const asio::any_io_executor& executor)
    : Actor(executor),
      store_(std::move(store)),
      signIn_(std::move(signIn)),
      canSignIn_(signIn_->authenticator != nullptr),
      makeGmail_(std::move(makeGmail)),
      connectivity_(std::move(connectivity)),
      configuration_(std::move(configuration)),
      runtimes_(std::move(runtimes)) {}

MailAccounts::~MailAccounts() {
    if (connectivityTask_) connectivityTask_->cancel();
}

Duration MailAccounts::currentInterval() const {
    if (isActive_) return configuration_.activeInterval.value_or(configuration_.sync.pollInterval);
    return configuration_.backgroundInterval;
}

asio::awaitable<std::vector<SignedInAccount>> MailAccounts::storedAccounts() {
    std::exception_ptr failure;
    try {
        co_return co_await signIn_->registry.accounts();
    } catch (...) {
        failure = std::current_exception();
    }
    // A registry that cannot be read counts as holding no account.
    if (isCancellation(failure)) std::rethrow_exception(failure);
    co_return std::vector<SignedInAccount>{};
}

asio::awaitable<std::vector<SignedInAccount>> MailAccounts::accounts() {
    auto body = [self = shared_from_this()] { return self->storedAccounts(); };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::start() {
    auto body = [self = shared_from_this()] { return self->startOnStrand(); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::startOnStrand() {
    if (hasStarted_) co_return;
    hasStarted_ = true;
    co_await reviewMailAccountsBodyTexts(store_);
    for (SignedInAccount& account : co_await storedAccounts()) co_await startRuntimeOnStrand(std::move(account));
    if (observer_) co_await observer_->start();
    watchConnectivity();
}

asio::awaitable<void> MailAccounts::stop() {
    auto body = [self = shared_from_this()] { return self->stopOnStrand(); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::stopOnStrand() {
    if (connectivityTask_) {
        connectivityTask_->cancel();
        connectivityTask_.reset();
    }
    for (const AccountRuntime& runtime : runtimes_->all()) co_await runtime.engine->stop();
    hasStarted_ = false;
}

asio::awaitable<void> MailAccounts::startRuntime(SignedInAccount account) {
    auto body = [self = shared_from_this(), account = std::move(account)] { return self->startRuntimeOnStrand(account); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::startRuntimeOnStrand(SignedInAccount account) {
    if (!signIn_->accessTokens) co_return;  // without sign-in no account ever gets a runtime
    if (removed_.contains(account.id)) co_return;
    auto make = [this, &account] {
        auto tokens = std::make_shared<MailAccountsTokenProvider>(signIn_, account.id);
        std::shared_ptr<GmailAPI> gmail = makeGmail_(account, std::move(tokens));
        auto engine = SyncEngine::makeStandard(AsyncRuntime::shared().workers(), account.id, store_, gmail,
                                               GmailQuota::plan(), configuration_.sync);
        auto actions = std::make_shared<GmailActionProvider>(gmail);
        return AccountRuntime{.gmail = std::move(gmail), .engine = std::move(engine), .actions = std::move(actions)};
    };
    const AccountRuntime runtime = runtimes_->findOrInsert(account.id, make);
    // An account waiting for a new sign-in keeps its runtime but polls nothing.
    if (account.authState == SignedInAccount::AuthState::active) co_await runtime.engine->start(currentInterval());
}

asio::awaitable<void> MailAccounts::setActive(bool active) {
    auto body = [self = shared_from_this(), active] { return self->setActiveOnStrand(active); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::setActiveOnStrand(bool active) {
    if (active == isActive_) co_return;
    isActive_ = active;
    const Duration interval = currentInterval();
    for (const AccountRuntime& runtime : runtimes_->all()) co_await runtime.engine->setPollInterval(interval);
}

asio::awaitable<void> MailAccounts::syncNow(std::optional<std::string> accountID) {
    auto body = [self = shared_from_this(), accountID = std::move(accountID)] { return self->syncNowOnStrand(accountID); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::syncNowOnStrand(std::optional<std::string> accountID) {
    for (SignedInAccount& account : co_await storedAccounts()) {
        if (accountID && account.id != *accountID) continue;
        const std::string id = account.id;
        co_await startRuntimeOnStrand(std::move(account));
        if (const auto runtime = runtimes_->find(id)) startMailAccountsBackgroundSync(runtime->engine);
    }
}

asio::awaitable<void> MailAccounts::setOnline(bool online) {
    auto body = [self = shared_from_this(), online] { return self->setOnlineOnStrand(online); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::setOnlineOnStrand(bool online) {
    if (online == isOnline_) co_return;
    isOnline_ = online;
    // The engine holds or releases the queues; the source shows the flag in every sidebar.
    if (observer_) co_await observer_->setOffline(!online);
    if (online) co_await syncNowOnStrand(std::nullopt);
}

namespace {

asio::awaitable<void> followMailAccountsConnectivity(std::weak_ptr<MailAccounts> weak,
                                                     std::shared_ptr<GmailConnectivity> connectivity) {
    AsyncStream<bool> updates = connectivity->updates();
    while (const std::optional<bool> online = co_await updates.next()) {
        // Once the accounts object is gone the values are only drained.
        if (const auto accounts = weak.lock()) co_await accounts->setOnline(*online);
    }
}

}  // namespace

void MailAccounts::watchConnectivity() {
    if (!connectivity_ || connectivityTask_) return;
    auto body = [weak = weak_from_this(), connectivity = connectivity_] {
        return followMailAccountsConnectivity(weak, connectivity);
    };
    connectivityTask_ = Task::spawn(AsyncRuntime::shared().workers(), std::move(body));
}

asio::awaitable<std::optional<std::string>> MailAccounts::identityToken(std::optional<std::string> preferring) {
    auto body = [self = shared_from_this(), preferring = std::move(preferring)] {
        return self->identityTokenOnStrand(preferring);
    };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<std::optional<std::string>> MailAccounts::identityTokenOnStrand(std::optional<std::string> preferring) {
    if (!signIn_->accessTokens) co_return std::nullopt;
    // The token is a bearer credential: one that travelled without TLS is not handed on.
    if (!isMailAccountsHTTPS(signIn_->oauth->endpoints.token)) {
        detail::mailAccountsLogger().error("No identity token: the token endpoint is not HTTPS");
        co_return std::nullopt;
    }
    std::vector<SignedInAccount> ordered;
    std::vector<SignedInAccount> others;
    for (SignedInAccount& account : co_await storedAccounts()) {
        if (account.authState != SignedInAccount::AuthState::active) continue;
        (preferring && account.id == *preferring ? ordered : others).push_back(std::move(account));
    }
    ordered.insert(ordered.end(), others.begin(), others.end());
    for (const SignedInAccount& account : ordered) {
        std::exception_ptr failure;
        try {
            if (auto token = co_await signIn_->accessTokens->idToken(account.id)) co_return token;
        } catch (...) {
            failure = std::current_exception();
        }
        if (isCancellation(failure)) std::rethrow_exception(failure);
        // An error or a missing token moves on to the next account; the token itself is never logged.
        detail::mailAccountsLogger().info("Account %{public}s gave no identity token", account.id);
    }
    co_return std::nullopt;
}

asio::awaitable<void> MailAccounts::remove(std::string accountID) {
    auto body = [self = shared_from_this(), accountID = std::move(accountID)] { return self->removeOnStrand(accountID); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> MailAccounts::removeOnStrand(std::string accountID) {
    // Before the first await: a sync, a refresh or coming online while this removal waits must
    // not build the account a runtime again.
    removed_.insert(accountID);
    std::exception_ptr failure;
    try {
        co_await removeAccountParts(accountID);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // The account is still stored with its tokens: it may sync again.
    removed_.erase(accountID);
    std::rethrow_exception(failure);
}

asio::awaitable<void> MailAccounts::removeAccountParts(std::string accountID) {
    // The removal promises that everything stays in Gmail: a mail in its undo time goes now, and
    // while one cannot go nothing of the account is taken away.
    if (observer_) {
        const std::int64_t unsent = co_await observer_->sendBeforeRemoval(accountID);
        if (unsent > 0) {
            detail::mailAccountsLogger().notice("Account %{public}s kept: %ld mails not sent", accountID,
                                                static_cast<long>(unsent));
            throw UnsentMailError(unsent);
        }
    }
    // Closed, the engine ends what it runs for anyone and starts nothing again, whoever still
    // holds it (a refresh of every account that read the table before, say).
    if (const auto runtime = runtimes_->remove(accountID)) co_await runtime->engine->close();
    // Its queue stops before its rows go, so no queued action of it is ever carried out.
    if (observer_) co_await observer_->forget(accountID);
    // A keyring answers over D-Bus, synchronously: on the blocking pool, never the actor's thread.
    auto deleteTokens = [signIn = signIn_, accountID]() -> asio::awaitable<void> {
        signIn->tokenStore->removeTokens(accountID);
        co_return;
    };
    co_await runOn(asio::make_strand(AsyncRuntime::shared().blocking()), std::move(deleteTokens));
    co_await signIn_->registry.remove(accountID);
    if (configuration_.sync.attachmentsDirectory) {
        auto deleteFolder = [folder = SyncEngine::attachmentFolder(accountID, *configuration_.sync.attachmentsDirectory)]()
            -> asio::awaitable<void> {
            std::error_code ignored;  // a folder that cannot be deleted stays behind
            std::filesystem::remove_all(folder, ignored);
            co_return;
        };
        co_await runOn(asio::make_strand(AsyncRuntime::shared().blocking()), std::move(deleteFolder));
    }
    detail::mailAccountsLogger().notice("Account %{public}s removed", accountID);
}

std::shared_ptr<SyncEngine> MailAccounts::engine(const std::string& accountID) const {
    const auto runtime = runtimes_->find(accountID);
    return runtime ? runtime->engine : nullptr;
}

std::shared_ptr<GmailAPI> MailAccounts::gmail(const std::string& accountID) const {
    const auto runtime = runtimes_->find(accountID);
    return runtime ? runtime->gmail : nullptr;
}

std::shared_ptr<MailActionProvider> MailAccounts::actionProvider(const std::string& accountID) const {
    const auto runtime = runtimes_->find(accountID);
    return runtime ? runtime->actions : nullptr;
}

std::shared_ptr<GmailSignatureReading> MailAccounts::signatureReader(const std::string& accountID) const {
    return std::dynamic_pointer_cast<GmailSignatureReading>(gmail(accountID));
}

AccountCapabilities MailAccounts::capabilities() const noexcept {
    return canSignIn_ ? AccountCapabilities::add() | AccountCapabilities::reauthorize() : AccountCapabilities::none();
}

}  // namespace velmo

/*
 * Builds the account stack of a launch and runs sign-in, sync and account removal over it. The
 * asynchronous make takes one of three ways: a fake account, no stack at all, or the real folder,
 * opened off the main thread and then wired by stackOver. Sign-ins from notices, palette commands
 * and settings meet in connect, where isSigningIn_ lets one attempt through at a time. signIn
 * turns the outcome into failure_, while the connector and the manager give it to their caller.
 * start sets the mail runtime going once the controller exists.
 */
#include "ui/accounts/accounts_controller.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <exception>
#include <system_error>
#include <utility>

#include "core/accounts/account_sign_in_error.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "core/actions/http_unsubscribe_transport.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/file_account_registry.hpp"
#include "core/auth/keychain_token_store.hpp"
#include "core/auth/web_authentication_session_agent.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_signature_reading.hpp"
#include "core/gmail/gmail_system_connectivity.hpp"
#include "core/queries/stored_accounts.hpp"
#include "core/sending/draft_files.hpp"
#include "core/store/store_repair.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/configuration_file.hpp"
#include "platform/files/private_file.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/keychain/system_keychain.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/net/system_path_monitor.hpp"
#include "platform/process/system_url_opener.hpp"
#include "ui/accounts/application_activity.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/accounts/mail_accounts_source.hpp"
#include "ui/accounts/practice_account_manager.hpp"
#include "ui/sources/space_icon_settings.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// A function's static is initialised once even when threads race for it, which matters because
// prepareMailFolder logs from a blocking worker.
const Logger& accountsLog() {
    static const Logger logger("velmo", "accounts");
    return logger;
}

constexpr const char* kDatabaseNotOpened = "The mail database could not be opened.";

// An object that points at another by reference, made to keep that other alive as long as itself.
template <class Interface, class Made, class Owner>
std::shared_ptr<Interface> keepingAlive(std::unique_ptr<Made> made, std::shared_ptr<Owner> owner) {
    // The deleter holds the owner, so the object is deleted first and what it refers to is let go
    // afterwards. The delete goes through Interface, which therefore needs a virtual destructor
    // when Made is a derived type.
    return std::shared_ptr<Interface>(made.release(), [owner = std::move(owner)](Interface* object) { delete object; });
}

// The file an installation puts beside the program; VELMO_OAUTH_CLIENT_ID in the environment
// overrides it for development.
OAuthClientSettings installedOAuthClient() {
    return OAuthClientSettings::read(installedConfigurationFile(), OAuthClientSettings::processEnvironment());
}

// The stored account list is not empty; a read error counts as empty.
bool storeHasAccounts(const MailAccounts& mail) {
    try {
        Store store = mail.store();
        return hasStoredAccounts(store);
    } catch (const std::exception&) {
        return false;
    }
}

// Work of the main thread that nothing awaits: a failure is only logged, a cancellation passes.
asio::awaitable<void> mainTask(std::function<asio::awaitable<void>()> work) {
    // work is taken by value, so the coroutine frame owns the function and its captures until the
    // work ends. asio::detached drops exceptions, so without the catch below a failure would leave
    // no trace.
    try {
        co_await work();
    } catch (const std::exception& error) {
        if (!isCancellation(std::current_exception())) {
            accountsLog().error("Account work failed: %{public}s", std::string_view(error.what()));
        }
    }
}

// The settings see every outcome but `connected` as an error.
void throwUnlessConnected(const AccountConnectionResult& result) { MailAccounts::signInError(result); }

}  // namespace

// A location that cannot be worked out becomes none, which prepareMailFolder treats like a
// database that does not open.
std::optional<std::filesystem::path> AccountsController::productFolder() {
    try {
        return FileAccountRegistry::defaultFileURL().parent_path();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// None means that the stack is built without sign-in, not that it fails. A missing ID is logged as
// a notice, any other AuthError as an error; other exception types pass through to the caller.
std::optional<OAuthClientConfiguration> AccountsController::loadOAuthClientConfiguration(
    const OAuthClientSettings& settings) {
    try {
        OAuthClientConfiguration configuration = OAuthClientConfiguration::google(settings.clientID);
        configuration.clientSecret = settings.clientSecret;
        // Applied last, on top of the configuration that google() made.
        settings.applyEndpoints(configuration);
        return configuration;
    } catch (const AuthError& error) {
        if (error.which() == AuthError::Case::missingClientID) {
            accountsLog().notice("This build has no OAuth client ID. Sign-in is unavailable.");
        } else {
            accountsLog().error("The OAuth client ID of this build is not a Google client ID. Sign-in is unavailable.");
        }
        return std::nullopt;
    }
}

namespace {

// The product folder with the mail database open in it and the attachments' and drafts' folders
// made private.
struct PreparedFolder {
    std::filesystem::path folder;
    Store store;
    // Handed on to Stack::databaseRepair; none when the opening gave no report.
    std::optional<StoreRepairReport> repair;
};

// Runs on a blocking worker when make calls it, so it must not touch a controller or anything
// bound to the main thread. Only a missing product folder or a database that does not open gives
// none; a folder that cannot be made private is logged and the launch goes on.
std::optional<PreparedFolder> prepareMailFolder() {
    const std::optional<std::filesystem::path> folder = AccountsController::productFolder();
    if (!folder) {
        accountsLog().error(kDatabaseNotOpened);
        return std::nullopt;
    }
    // The error is not looked at here: if the folder turns out unusable, opening the database
    // below fails and is logged.
    std::error_code ignored;
    std::filesystem::create_directories(folder->parent_path(), ignored);
    // The folder holds the mail database and everything of the mail: the user's alone, and one
    // an earlier run made open to others is narrowed.
    try {
        makePrivateDirectory(*folder, true);
    } catch (const std::filesystem::filesystem_error& error) {
        accountsLog().error("The data folder is not private: %{public}s", std::string_view(error.what()));
    }
    const std::filesystem::path attachments = *folder / "attachments";
    const std::filesystem::path drafts = *folder / "mail-drafts";
    std::optional<OpenedStore> opened;
    try {
        // Opened after the folder was narrowed, so that a database created now does not first lie
        // in a folder open to others.
        opened.emplace(openRepairingDamage(*folder / "mail.sqlite", std::chrono::system_clock::now(),
                                           AsyncRuntime::shared()));
    } catch (const std::exception&) {
        accountsLog().error("%{public}s %{public}s", std::string_view(kDatabaseNotOpened),
                            thrownTypeName(std::current_exception()));
        return std::nullopt;
    }
    // The attachments are the user's alone, as the mail database is; one an earlier run made open
    // to others is narrowed.
    try {
        makePrivateDirectory(attachments, true);
        // Earlier runs made the folders inside open to others too.
        narrowPrivateTree(attachments);
    } catch (const std::filesystem::filesystem_error& error) {
        accountsLog().error("The attachments' folder is not private: %{public}s", std::string_view(error.what()));
    }
    // The drafts' files refuse a folder others can read, so it is made private here (and one an
    // earlier run made open to others is narrowed), or every attachment would fail.
    try {
        makePrivateDirectory(drafts, true);
    } catch (const std::filesystem::filesystem_error& error) {
        accountsLog().error("The drafts' folder is not private: %{public}s", std::string_view(error.what()));
    }
    // Only the product folder is returned. stackOver puts together the names "attachments",
    // "mail-drafts" and "mail.sqlite" again, so a renaming has to be made in both places.
    return PreparedFolder{*folder, std::move(opened->store), std::move(opened->repair)};
}

}  // namespace

std::optional<AccountsController::Stack> AccountsController::makeRealAccountStack(const Environment& environment) {
    // Takes the same steps as the real branch of the asynchronous make, but on the calling thread,
    // which waits for the file work.
    std::optional<PreparedFolder> prepared = prepareMailFolder();
    if (!prepared) return std::nullopt;
    Stack stack = stackOver(environment, prepared->folder, std::move(prepared->store));
    stack.databaseRepair = std::move(prepared->repair);
    return stack;
}

// Wires the parts over a store that is already open, and expects the folders to have been
// prepared. The environment can replace the client settings, keychain, browser and defaults; what
// it leaves out is filled with the system's own.
AccountsController::Stack AccountsController::stackOver(const Environment& environment,
                                                        const std::filesystem::path& folder, Store store) {
    const std::filesystem::path attachments = folder / "attachments";
    const std::filesystem::path drafts = folder / "mail-drafts";
    MailAccounts::Configuration configuration{
        .sync = SyncConfiguration::standard(attachments),
        .activeInterval = std::nullopt,
        .backgroundInterval = std::chrono::seconds(60),
        .retry = ActionRetryPolicy::standard(),
        .unsubscriber = std::make_shared<HttpUnsubscribeTransport>(),
    };
    // The environment's client replaces the installed one as a whole; the two are not merged field
    // by field.
    const OAuthClientSettings client = environment.oauthClient ? *environment.oauthClient : installedOAuthClient();
    std::optional<OAuthClientConfiguration> oauth = loadOAuthClientConfiguration(client);

    const asio::any_io_executor workers = AsyncRuntime::shared().workers();
    // Tokens live in the keyring and nowhere else: without one, a sign-in fails rather than
    // leaving them in a file.
    std::shared_ptr<Keychain> keychain = environment.keychain ? environment.keychain : std::make_shared<SystemKeychain>();
    // The token store refers to the keychain by reference, and a SystemKeychain made here has no
    // owner beyond this function, so the token store has to carry it along.
    auto tokens = keepingAlive<TokenStore>(std::make_unique<KeychainTokenStore>(*keychain), keychain);
    // Stays null without an OAuth configuration, and then no browser opener is made either.
    std::shared_ptr<AuthorizationUserAgent> agent;
    if (oauth) {
        std::shared_ptr<UrlOpener> browser =
            environment.browser ? environment.browser : std::make_shared<SystemUrlOpener>();
        agent = keepingAlive<AuthorizationUserAgent>(std::make_unique<WebAuthenticationSessionAgent>(workers, *browser),
                                                     browser);
    }
    // The connectivity object carries the monitor with it, so the monitor lives until the last
    // holder of connectivity is gone.
    auto monitor = std::make_shared<SystemPathMonitor>(workers);
    auto connectivity = keepingAlive<GmailConnectivity>(std::make_unique<GmailSystemConnectivity>(*monitor), monitor);
    std::shared_ptr<UserDefaults> defaults = environment.defaults ? environment.defaults : DefaultsFile::standard();

    // A loopback stand-in of Gmail takes every account's calls; Google's own otherwise.
    MailAccounts::MakeGmail makeGmail;
    // The function copies connectivity because the original is moved into MailAccounts below.
    // Without a base URL makeGmail stays empty.
    if (client.gmailBaseURL) {
        makeGmail = [base = *client.gmailBaseURL, connectivity](const SignedInAccount&,
                                                                std::shared_ptr<GmailTokenProvider> provider) {
            GmailClientConfiguration gmail = GmailClientConfiguration::shipped();
            gmail.baseURL = base;
            return std::shared_ptr<GmailAPI>(
                std::make_shared<GmailClient>(std::move(provider), std::move(gmail), nullptr, connectivity));
        };
    }

    Stack stack;
    stack.database = folder / "mail.sqlite";
    stack.mail = MailAccounts::make(store, std::move(tokens), std::move(oauth), std::move(agent),
                                    std::make_shared<CurlTransport>(), std::move(connectivity), std::move(configuration),
                                    std::move(makeGmail));
    // The source is built over the finished mail object, so stack.mail has to be set before this.
    stack.source = makeMailAccountsSource(stack.mail, SpaceIconSettings::defaults(std::move(defaults), kSpaceIconsDefaultsKey),
                                          DraftFiles(drafts));
    return stack;
}

asio::awaitable<std::shared_ptr<AccountsController>> AccountsController::make(Launch launch,
                                                                              Environment environment) {
    // Tested first, so a fake account wins when keepsOffUserData is set too: the launch still gets
    // a stack, and sign-in is not marked as off.
    if (launch.fakeAccount) {
        // A run that keeps off the user's data keeps the practice store in memory.
        FakeAccounts::Environment fakeEnvironment;
        fakeEnvironment.supportFolder = launch.keepsOffUserData ? std::nullopt : productFolder();
        fakeEnvironment.main = environment.main;
        auto fake = std::make_shared<FakeAccounts>(*launch.fakeAccount, static_cast<int>(launch.fakeThreads),
                                                   std::move(fakeEnvironment));
        Stack stack{.fake = fake};
        // If no mail comes back, the stack has a fake but no source, and signInSetup answers
        // noMailDatabase, because it tests mail before fake.
        stack.mail = co_await fake->makeMail(launch.storePath);
        if (stack.mail) stack.source = makeMailAccountsSource(stack.mail, fake->spaceIcons(), fake->draftFiles());
        co_return std::shared_ptr<AccountsController>(new AccountsController(std::move(stack), false, std::move(environment)));
    }
    // The true passed here is what lets signInSetup say that sign-in is off in this launch; going
    // by the missing mail alone it would blame the database.
    if (launch.keepsOffUserData) {
        co_return std::shared_ptr<AccountsController>(new AccountsController(std::nullopt, true, std::move(environment)));
    }
    // Opening the mail database (on a first run creating and migrating it) is file work the
    // window need not stand still for.
    std::optional<PreparedFolder> prepared = co_await AsyncRuntime::shared().runBlocking(prepareMailFolder);
    // When nothing could be prepared the controller is made all the same, without mail, so that
    // the settings can still say why no account can be added.
    std::optional<Stack> stack;
    if (prepared) {
        stack = stackOver(environment, prepared->folder, std::move(prepared->store));
        stack->databaseRepair = std::move(prepared->repair);
    }
    co_return std::shared_ptr<AccountsController>(new AccountsController(std::move(stack), false, std::move(environment)));
}

// Takes a finished stack and opens nothing itself. The controller goes straight into a shared_ptr,
// because start, connect and the sign-in methods rely on weak_from_this or shared_from_this.
std::shared_ptr<AccountsController> AccountsController::make(std::optional<Stack> stack, Environment environment) {
    return std::shared_ptr<AccountsController>(new AccountsController(std::move(stack), false, std::move(environment)));
}

// A missing stack becomes an empty one, so the methods below need to test only the member they
// use, mostly stack_.mail.
AccountsController::AccountsController(std::optional<Stack> stack, bool signInIsOff, Environment environment)
    : stack_(stack ? std::move(*stack) : Stack{}), signInIsOff_(signInIsOff), environment_(std::move(environment)) {
    // Read synchronously, so hasAccounts_ is right from the start; refreshHasAccounts needs
    // shared_from_this, which does not work inside a constructor.
    if (stack_.mail) hasAccounts_ = storeHasAccounts(*stack_.mail);
}

AccountsController::~AccountsController() = default;

// The spawned work does not hold the controller by itself: a function that needs it after a wait
// has to capture a shared or weak pointer.
void AccountsController::spawn(std::function<asio::awaitable<void>()> work) {
    asio::co_spawn(environment_.main, mainTask(std::move(work)), asio::detached);
}

void AccountsController::start() {
    // A second call returns here, or the runtime would be started twice and the activity observed
    // twice. A call without mail leaves hasStarted_ unset.
    if (!stack_.mail || hasStarted_) return;
    hasStarted_ = true;
    const std::shared_ptr<MailAccounts> mail = stack_.mail;
    // Without an activity object the application counts as active.
    const bool active = !environment_.activity || environment_.activity->isActive();
    // Accounts signed in before the start (a fake-account launch signs its accounts in while the
    // stack is made) are told once the runtime runs, as any later change is.
    spawn([mail, active, weak = weak_from_this()]() -> asio::awaitable<void> {
        // The activity is set before the start, so the runtime begins in the right mode. The task
        // owns mail but holds the controller weakly, so a long start does not keep a closed
        // controller alive.
        co_await mail->setActive(active);
        co_await mail->start();
        if (const auto self = weak.lock()) co_await self->refreshHasAccounts();
    });
    if (!environment_.activity) return;
    // The observer uses a bare this and its handle is kept in observers_, with the controller. The
    // task it spawns captures only mail and can finish without the controller.
    observers_.push_back(environment_.activity->observe([this, mail](bool isActive) {
        spawn([mail, isActive]() -> asio::awaitable<void> { co_await mail->setActive(isActive); });
    }));
}

asio::awaitable<AccountConnectionResult> AccountsController::connect(std::optional<std::string> accountID) {
    if (!stack_.mail) co_return AccountConnectionResult::unavailable();
    // An attempt made while another runs counts as cancelled, which report turns into no failure,
    // so a double click shows no error.
    if (isSigningIn_.get()) co_return AccountConnectionResult::cancelled();
    // No co_await stands between the test above and this set, so two callers on the main thread
    // cannot both get through.
    isSigningIn_.set(true);
    // The controller stays while its attempt runs, and the flag falls however the attempt ends.
    const auto self = shared_from_this();
    // Declared after self and so destroyed before it: the controller that owns the flag is still
    // held when the flag is lowered, also when an exception ends the attempt.
    struct Lowered {
        Observable<bool>& flag;
        ~Lowered() { flag.set(false); }
    } lowered{isSigningIn_};

    if (stack_.fake) co_await stack_.fake->prepareSignIn(accountID);
    AccountConnectionResult result = AccountConnectionResult::cancelled();
    // An ID renews the sign-in of that account; none adds an account.
    if (accountID) {
        result = co_await stack_.mail->signInAgain(*accountID);
    } else {
        result = co_await stack_.mail->connect(std::nullopt);
    }
    // Only success clears the failure here; the other outcomes are left to report or to the
    // caller. hasAccounts_ is brought up to date before the result is returned, so a caller that
    // sees Connected can rely on it.
    if (std::holds_alternative<AccountConnectionResult::Connected>(result.value)) {
        failure_.set(std::nullopt);
        co_await refreshHasAccounts();
    }
    co_return result;
}

asio::awaitable<void> AccountsController::refreshHasAccounts() {
    if (!stack_.mail) co_return;
    // Holds the controller through the wait, since its members are written and called after it.
    const auto self = shared_from_this();
    const std::vector<SignedInAccount> accounts = co_await stack_.mail->accounts();
    hasAccounts_ = !accounts.empty();
    // Called after each refresh, even when hasAccounts_ kept its value.
    if (onChange_) onChange_();
}

// The failure remembers which account was being signed in, and retryFailure reads it back: a
// failed renewal of "ann" is retried for "ann", a failed add as an add.
void AccountsController::report(const AccountConnectionResult& result, const std::optional<std::string>& accountID) {
    // One overload for each outcome and no catch-all, so a new outcome does not compile until it
    // has its wording. Connected and Cancelled give none, which also clears an earlier failure.
    struct Wording {
        const std::optional<std::string>& accountID;
        std::optional<Failure> operator()(const AccountConnectionResult::Connected&) const { return std::nullopt; }
        std::optional<Failure> operator()(const AccountConnectionResult::Cancelled&) const { return std::nullopt; }
        std::optional<Failure> operator()(const AccountConnectionResult::Failed& failed) const {
            return Failure{"Couldn’t sign in.",
                           failed.reason.value_or("Google did not answer as expected. Nothing was changed."), accountID};
        }
        std::optional<Failure> operator()(const AccountConnectionResult::Offline&) const {
            return Failure{"This computer is offline.", "Signing in needs a connection. Try again when it is back.",
                           accountID};
        }
        std::optional<Failure> operator()(const AccountConnectionResult::Unavailable&) const {
            return Failure{"This build cannot sign in.", "It was built without a Google client ID.", std::nullopt};
        }
    };
    failure_.set(std::visit(Wording{accountID}, result.value));
}

asio::awaitable<void> AccountsController::signIn(std::optional<std::string> accountID) {
    const auto self = shared_from_this();
    const AccountConnectionResult result = co_await connect(accountID);
    // connect has lowered isSigningIn_ by now, so whoever hears of this failure can retry at once
    // without being turned away.
    report(result, accountID);
}

void AccountsController::beginSignIn(std::optional<std::string> accountID) {
    // The flag is raised in connect, not here. A second call made before the spawned work has run
    // gets past this test and ends in connect as cancelled.
    if (isSigningIn_.get()) return;
    // Clears the old failure before the attempt, so its notice does not stand beside a sign-in
    // that is running.
    failure_.set(std::nullopt);
    spawn([self = shared_from_this(), accountID = std::move(accountID)]() { return self->signIn(accountID); });
}

void AccountsController::retryFailure() {
    if (!failure_.get() || isSigningIn_.get()) return;
    // Copied out before the next line, because clearing failure_ destroys the failure that holds
    // the ID.
    std::optional<std::string> accountID = failure_.get()->accountID;
    failure_.set(std::nullopt);
    spawn([self = shared_from_this(), accountID = std::move(accountID)]() { return self->signIn(accountID); });
}

// The order of the tests picks the cause. A launch with sign-in off has no mail either, so testing
// mail first would give noMailDatabase for it. A fake launch never gets as far as the client
// settings.
SignInSetup AccountsController::signInSetup() const {
    if (signInIsOff_) return SignInSetup::offInLaunch;
    if (!stack_.mail) return SignInSetup::noMailDatabase;
    if (canSignIn() || stack_.fake) return SignInSetup::ready;
    // Reached with mail but no capabilities; the settings are chosen by the same rule as in
    // stackOver, so the answer fits the client that the stack was built with.
    const OAuthClientSettings client = environment_.oauthClient ? *environment_.oauthClient : installedOAuthClient();
    switch (client.check()) {
        case OAuthClientSettings::Check::missingClientID:
            return SignInSetup::noClientID;
        case OAuthClientSettings::Check::invalidClientID:
            return SignInSetup::notGoogleClientID;
        case OAuthClientSettings::Check::ready:
            break;
    }
    // The client ID passes the check though nothing can be signed in; addAccountLine then falls
    // back to its general sentence.
    return SignInSetup::ready;
}

// True means that the request raised no filesystem error, not that a repair has been done. False
// also covers a stack without a database path, such as the one make builds for a fake account.
bool AccountsController::askForDatabaseRepair() {
    if (!stack_.database) return false;
    try {
        askForStoreRepair(*stack_.database);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        accountsLog().error("The repair of the mail database could not be asked for: %{public}s",
                            std::string_view(error.what()));
        return false;
    }
}

// One capability of any kind is enough, so true does not by itself mean that accounts can be
// added.
bool AccountsController::canSignIn() const { return stack_.mail && !stack_.mail->capabilities().isEmpty(); }

asio::awaitable<void> AccountsController::syncAll() {
    if (!stack_.mail) co_return;
    // The local pointer keeps the mail object through the wait, whatever becomes of the controller
    // meanwhile.
    const std::shared_ptr<MailAccounts> mail = stack_.mail;
    co_await mail->syncNow(std::nullopt);
}

std::vector<PaletteCommand> AccountsController::paletteCommands(const std::vector<AccountSummary>& accounts) {
    std::vector<PaletteCommand> commands;
    if (!canSignIn()) return commands;
    // Commands hold the controller weakly: one that is run after the controller has gone does
    // nothing, and a palette left open does not keep it alive.
    const std::weak_ptr<AccountsController> weak = weak_from_this();
    const auto signIn = [weak](std::optional<std::string> accountID) {
        return [weak, accountID = std::move(accountID)] {
            if (const auto controller = weak.lock()) controller->beginSignIn(accountID);
        };
    };
    commands.push_back(PaletteCommand{
        .id = "account.add",
        .title = "Add account…",
        .keywords = {"Sign in", "Google", "Gmail", "Connect", "Mailbox", "New account", "Accounts"},
        .group = PaletteGroup::accounts,
        .run = signIn(std::nullopt),
    });
    for (const AccountSummary& account : accounts) {
        // With "ann" idle and "bob" in needsReauth the result is account.add followed by
        // account.signIn.bob.
        if (account.syncState != AccountSyncState::needsReauth) continue;
        commands.push_back(PaletteCommand{
            .id = "account.signIn." + account.id,
            .title = "Sign in again",
            .detail = account.email,
            .keywords = {"Google", "Gmail", "Reconnect", "Accounts"},
            .group = PaletteGroup::accounts,
            .run = signIn(account.id),
        });
    }
    return commands;
}

std::shared_ptr<AccountConnecting> AccountsController::connector() {
    if (!stack_.mail) return nullptr;
    // The capability flag is worked out now and passed as a plain bool.
    return std::make_shared<WindowAccountConnector>(shared_from_this(), !stack_.mail->capabilities().isEmpty());
}

std::shared_ptr<AccountManaging> AccountsController::manager() {
    if (!stack_.mail) return nullptr;
    return std::make_shared<WindowAccountManager>(shared_from_this(), stack_.mail);
}

std::shared_ptr<AccountManaging> AccountsController::accountManager(std::shared_ptr<AccountManaging> practice) {
    std::shared_ptr<AccountManaging> real = manager();
    // Without a practice manager the real one is returned unwrapped. Without a real one the result
    // is null, even if a practice manager was given.
    if (!real || !practice) return real;
    return std::make_shared<PracticeAccountManager>(std::move(real), std::move(practice));
}

// The outcome is dropped and report is not called, so an attempt that fails here sets no failure_.
asio::awaitable<void> AccountsController::FakeControl::connect(std::optional<std::string> accountID) {
    (void)co_await controller_.connect(std::move(accountID));
}

asio::awaitable<AccountConnectionResult> WindowAccountConnector::connect() {
    // A copy in the coroutine frame, because the connector itself may be gone before the sign-in
    // ends.
    const std::shared_ptr<AccountsController> controller = controller_;
    co_return co_await controller->connect(std::nullopt);
}

AccountCapabilities WindowAccountManager::capabilities() const { return mail_->capabilities(); }

// Goes through connect and not signIn, so an unsuccessful outcome reaches the settings as an
// exception and does not set the controller's failure_ as well.
asio::awaitable<void> WindowAccountManager::addAccount() {
    const std::shared_ptr<AccountsController> controller = controller_;
    throwUnlessConnected(co_await controller->connect(std::nullopt));
}

asio::awaitable<void> WindowAccountManager::signInAgain(std::string accountID) {
    const std::shared_ptr<AccountsController> controller = controller_;
    // A cancelled attempt throws too, including one turned away because another sign-in is
    // running.
    throwUnlessConnected(co_await controller->connect(std::move(accountID)));
}

asio::awaitable<void> WindowAccountManager::remove(std::string accountID) {
    // Both pointers are copied first, since the manager may go away during either wait.
    const std::shared_ptr<AccountsController> controller = controller_;
    const std::shared_ptr<MailAccounts> mail = mail_;
    co_await mail->remove(std::move(accountID));
    // Runs after the removal has finished, so the list it reads reflects that: removing the last
    // account makes hasAccounts_ false. If the removal throws, this is skipped and the caller gets
    // the exception.
    co_await controller->refreshHasAccounts();
}

std::shared_ptr<GmailSignatureReading> WindowAccountManager::signatureReader(const std::string& accountID) const {
    return mail_->signatureReader(accountID);
}

}  // namespace velmo

#pragma once
// The application's accounts: which account stack a run has (the real one over the user's mail
// database, the fixture one of a practice run, or none), sign-in attempts and how they failed,
// the accounts' palette commands and the adapters onboarding and the settings drive them by.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/accounts/account_connection_result.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/oauth_client_settings.hpp"
#include "core/store/store_repair.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/accounts/accounts_environment.hpp"
#include "ui/accounts/account_row_state.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/observation/observable.hpp"
#include "ui/onboarding/account_connecting.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/mailbox/account_summary.hpp"

namespace velmo {

class ApplicationActivity;
class Keychain;
class MailAccounts;
class Store;
class StoreInboxSource;
class UrlOpener;
class UserDefaults;

// Everything here runs on the main executor; attempts are tasks there that suspend only while
// they wait for the accounts.
class AccountsController final : public std::enable_shared_from_this<AccountsController> {
public:
    // What the failure notice shows; the account is the one whose attempt failed, none for a new one.
    struct Failure {
        std::string title;
        std::string detail;
        std::optional<std::string> accountID{};
        bool operator==(const Failure&) const = default;
    };

    using Environment = AccountsEnvironment;

    // What a launch asks of the accounts: the fixture accounts' control words and mailbox size,
    // the store path a fixture run keeps them in, and whether the run keeps off the user's data.
    struct Launch {
        std::optional<std::string> fakeAccount{};
        long fakeThreads = 0;
        std::optional<std::string> storePath{};
        bool keepsOffUserData = false;
    };

    // One account stack: the runtime and the inbox source over it, with the fixture accounts
    // of a practice run.
    struct Stack {
        std::shared_ptr<MailAccounts> mail{};
        std::shared_ptr<StoreInboxSource> source{};
        std::shared_ptr<FakeAccounts> fake{};
        // The user's database file, under the product folder; none for the fixture accounts.
        std::optional<std::filesystem::path> database{};
        // The user's database was found damaged as it opened and replaced by a fresh one.
        std::optional<StoreRepairReport> databaseRepair{};
    };

    // The stack a launch asks for: the fixture one for a fake-account option, none when the run
    // keeps off the user's data, else the real one. A fixture run that keeps off the user's data
    // keeps its store in memory.
    [[nodiscard]] static asio::awaitable<std::shared_ptr<AccountsController>> make(Launch launch, Environment environment);
    // Over a stack made elsewhere (none: a run without accounts that could still sign in).
    [[nodiscard]] static std::shared_ptr<AccountsController> make(std::optional<Stack> stack, Environment environment);

    // "$XDG_DATA_HOME/velmo" ("~/.local/share/velmo" when that is unset or relative); none
    // without either.
    [[nodiscard]] static std::optional<std::filesystem::path> productFolder();
    // The user's mail database in the product folder, with its attachments and draft folders,
    // the accounts signing in through the browser and keeping tokens in the keyring alone. None
    // when the database cannot be opened (logged).
    [[nodiscard]] static std::optional<Stack> makeRealAccountStack(const Environment& environment);
    // The client's Google configuration, or none (logged) when the id is missing or not Google's.
    [[nodiscard]] static std::optional<OAuthClientConfiguration> loadOAuthClientConfiguration(
        const OAuthClientSettings& settings);

    ~AccountsController();
    AccountsController(const AccountsController&) = delete;
    AccountsController& operator=(const AccountsController&) = delete;

    [[nodiscard]] const std::shared_ptr<MailAccounts>& mail() const noexcept { return stack_.mail; }
    [[nodiscard]] const std::shared_ptr<StoreInboxSource>& source() const noexcept { return stack_.source; }
    [[nodiscard]] const std::shared_ptr<FakeAccounts>& fake() const noexcept { return stack_.fake; }
    // The repair the opening of the user's database made; none when it opened as it was.
    [[nodiscard]] const std::optional<StoreRepairReport>& databaseRepair() const noexcept {
        return stack_.databaseRepair;
    }
    // A read found the open database damaged: the next start repairs it (askForStoreRepair).
    // False (logged) without a database of the user's or when the request cannot be written.
    bool askForDatabaseRepair();
    // The run keeps off the user's data and has no fixture accounts: nothing can sign in.
    [[nodiscard]] bool signInIsOff() const noexcept { return signInIsOff_; }
    [[nodiscard]] bool hasAccounts() const noexcept { return hasAccounts_; }
    [[nodiscard]] bool isSigningIn() const noexcept { return isSigningIn_.get(); }
    // Told when an attempt starts and when it ends.
    [[nodiscard]] Observable<bool>& signingIn() noexcept { return isSigningIn_; }
    // There is a `mail` that can sign in.
    [[nodiscard]] bool canSignIn() const;
    // Why nothing can sign in, for the add line; `ready` when something can.
    [[nodiscard]] SignInSetup signInSetup() const;
    [[nodiscard]] Observable<std::optional<Failure>>& failure() noexcept { return failure_; }
    // Told after the account list changed through a sign-in or a removal.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Once: the accounts follow the application's active state and start.
    void start();
    // One attempt: a new account without an id, that account signing in again with one. Never
    // overlaps another: a second one returns `cancelled` at once.
    [[nodiscard]] asio::awaitable<AccountConnectionResult> connect(std::optional<std::string> accountID);
    // An attempt whose outcome shows as the failure.
    [[nodiscard]] asio::awaitable<void> signIn(std::optional<std::string> accountID);
    // Starts signIn as a task unless an attempt runs.
    void beginSignIn(std::optional<std::string> accountID);
    // "Try again" on the failure: the same account, or a new add after a failed add.
    void retryFailure();
    void report(const AccountConnectionResult& result, const std::optional<std::string>& accountID);
    [[nodiscard]] asio::awaitable<void> syncAll();
    [[nodiscard]] asio::awaitable<void> refreshHasAccounts();

    // "account.add", then "account.signIn.<id>" for each account that needs a new sign-in, in
    // the given order; none when nothing can sign in.
    [[nodiscard]] std::vector<PaletteCommand> paletteCommands(const std::vector<AccountSummary>& accounts);

    [[nodiscard]] std::shared_ptr<AccountConnecting> connector();
    [[nodiscard]] std::shared_ptr<AccountManaging> manager();
    // What the settings drive accounts through: none without an account stack; with the practice
    // mailbox's manager, one that adds real accounts but signs in again and removes practice ones.
    [[nodiscard]] std::shared_ptr<AccountManaging> accountManager(std::shared_ptr<AccountManaging> practice);
    // What a practice run's control words ("add", "signin") start their attempts through.
    [[nodiscard]] FakeAccountController& fakeControl() noexcept { return fakeControl_; }

private:
    // The account stack over a product folder whose database `store` is open.
    [[nodiscard]] static Stack stackOver(const Environment& environment, const std::filesystem::path& folder,
                                         Store store);
    // Attempts of the control words: their outcome is left to what the words steer.
    class FakeControl final : public FakeAccountController {
    public:
        explicit FakeControl(AccountsController& controller) : controller_(controller) {}
        [[nodiscard]] bool isSigningIn() const override { return controller_.isSigningIn_.get(); }
        void clearFailure() override { controller_.failure_.set(std::nullopt); }
        [[nodiscard]] asio::awaitable<void> connect(std::optional<std::string> accountID) override;

    private:
        AccountsController& controller_;
    };

    AccountsController(std::optional<Stack> stack, bool signInIsOff, Environment environment);

    void spawn(std::function<asio::awaitable<void>()> work);

    Stack stack_;
    bool signInIsOff_ = false;
    Environment environment_;
    bool hasAccounts_ = false;
    Observable<bool> isSigningIn_{false};
    bool hasStarted_ = false;
    Observable<std::optional<Failure>> failure_{};
    std::function<void()> onChange_{};
    std::vector<Subscription> observers_{};
    FakeControl fakeControl_{*this};
};

// Onboarding's way to connect: whether sign-in was possible when it was made, and one attempt
// whose outcome onboarding shows itself.
class WindowAccountConnector final : public AccountConnecting {
public:
    WindowAccountConnector(std::shared_ptr<AccountsController> controller, bool isAvailable)
        : controller_(std::move(controller)), isAvailable_(isAvailable) {}

    [[nodiscard]] bool isAvailable() const override { return isAvailable_; }
    [[nodiscard]] asio::awaitable<AccountConnectionResult> connect() override;

private:
    std::shared_ptr<AccountsController> controller_;
    bool isAvailable_;
};

// The settings' account manager: attempts go through the controller, so they never overlap
// those of the palette or the notices; outcomes other than `connected` are thrown.
class WindowAccountManager final : public AccountManaging {
public:
    WindowAccountManager(std::shared_ptr<AccountsController> controller, std::shared_ptr<MailAccounts> mail)
        : controller_(std::move(controller)), mail_(std::move(mail)) {}

    [[nodiscard]] AccountCapabilities capabilities() const override;
    [[nodiscard]] asio::awaitable<void> addAccount() override;
    [[nodiscard]] asio::awaitable<void> signInAgain(std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> remove(std::string accountID) override;
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const override;

private:
    std::shared_ptr<AccountsController> controller_;
    std::shared_ptr<MailAccounts> mail_;
};

}  // namespace velmo

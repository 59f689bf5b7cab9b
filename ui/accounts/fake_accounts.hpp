#pragma once
// Invented accounts for scripted and practice runs: the real account runtime over in-process
// mailboxes, an in-process Google sign-in and tokens kept in memory, steered by control words.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/sending/draft_files.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/accounts/fake_mailboxes.hpp"
#include "ui/sources/space_icon_settings.hpp"

namespace velmo {

class MailAccounts;
class UnsubscribeTransport;

// What the control words "add" and "signin" need of the account controller.
class FakeAccountController {
public:
    virtual ~FakeAccountController() = default;
    [[nodiscard]] virtual bool isSigningIn() const = 0;
    virtual void clearFailure() = 0;
    // An interactive sign-in: a new account without an id, the account's own with one.
    [[nodiscard]] virtual asio::awaitable<void> connect(std::optional<std::string> accountID) = 0;
};

class FakeAccounts {
public:
    using Mailboxes = FakeMailboxes;

    struct Environment {
        // The application's folder, where a practice store lies; none keeps the store in memory.
        std::optional<std::filesystem::path> supportFolder;
        // Where the control words' follow-up work runs: the application's main executor.
        asio::any_io_executor main;
        // One-click unsubscribes of fake accounts go here, never to the network.
        std::shared_ptr<UnsubscribeTransport> unsubscriber;
        // How long the start waits for the launch sign-in before it goes on without it.
        std::chrono::milliseconds launchSignInLimit{30'000};
    };

    // `option` is the words of the fake-account launch option; `threadCount` sample threads per
    // mailbox, at least 1.
    FakeAccounts(std::string_view option, int threadCount, Environment environment);
    ~FakeAccounts();
    FakeAccounts(const FakeAccounts&) = delete;
    FakeAccounts& operator=(const FakeAccounts&) = delete;

    // Builds the runtime over the store `storePath` names (its last component, in the support
    // folder; in memory without a path), signs the fixture accounts of the launch words in, then
    // holds the mailboxes when asked. None when no store can be had: a path naming the live
    // database "mail.sqlite" or one of its companions, ".", "..", an empty name, or an open error.
    // The main thread never blocks: the launch sign-in runs elsewhere and is awaited for at most
    // `launchSignInLimit`.
    [[nodiscard]] asio::awaitable<std::shared_ptr<MailAccounts>> makeMail(std::optional<std::string> storePath);
    // Primes the fake Google right before an interactive sign-in.
    [[nodiscard]] asio::awaitable<void> prepareSignIn(std::optional<std::string> accountID);
    // One control word; follow-up work runs on the main executor and is not awaited.
    void apply(std::string_view word, FakeAccountController& accounts);
    // "fake <address>: N calls, H history, actions [...]" per existing mailbox, by address.
    [[nodiscard]] std::vector<std::string> reportLines();

    // The parts of the inbox source that differ from the real stack: space icons kept nowhere,
    // draft files in a private folder that goes with these accounts.
    [[nodiscard]] SpaceIconSettings spaceIcons() const { return SpaceIconSettings::none(); }
    [[nodiscard]] DraftFiles draftFiles() const { return DraftFiles(drafts_.path()); }

    [[nodiscard]] InMemoryGoogleSignIn& google() noexcept { return google_; }
    [[nodiscard]] const std::shared_ptr<InMemoryTokenStore>& tokens() const noexcept { return tokens_; }
    [[nodiscard]] Mailboxes& mailboxes() noexcept { return *mailboxes_; }
    [[nodiscard]] const std::shared_ptr<MailAccounts>& mail() const noexcept { return mail_; }
    [[nodiscard]] int signedInAtLaunch() const noexcept { return signedInAtLaunch_; }
    [[nodiscard]] bool holdsAtLaunch() const noexcept { return holdsAtLaunch_; }
    [[nodiscard]] const std::optional<InMemoryGoogleSignIn::Answer>& nextAnswer() const noexcept { return nextAnswer_; }
    [[nodiscard]] int arrivals() const noexcept { return arrivals_; }

private:
    [[nodiscard]] asio::awaitable<void> signInAtLaunch(std::shared_ptr<MailAccounts> mail);
    void afterward(std::function<asio::awaitable<void>()> work);
    void holdFixtureMailboxes(bool hold);

    InMemoryGoogleSignIn google_;
    std::shared_ptr<InMemoryTokenStore> tokens_ = std::make_shared<InMemoryTokenStore>();
    // Shared with the runtime's Gmail clients, which may outlive this object in running tasks.
    std::shared_ptr<Mailboxes> mailboxes_ = std::make_shared<Mailboxes>();
    int signedInAtLaunch_ = 0;
    bool holdsAtLaunch_ = false;
    std::optional<InMemoryGoogleSignIn::Answer> nextAnswer_;
    int arrivals_ = 0;
    std::shared_ptr<MailAccounts> mail_;
    Environment environment_;
    // Private folders (0700) in place of fixed names in the shared temporary folder; removed with
    // these accounts.
    TemporaryDirectory attachments_;
    TemporaryDirectory drafts_;
};

}  // namespace velmo

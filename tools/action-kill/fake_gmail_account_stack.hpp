#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/gmail/gmail_call_limits.hpp"
#include "core/store/store.hpp"

namespace velmo {

class InMemoryGoogleSignIn;
class MailAccounts;
class MailActions;
class MailComposer;
class StoreInboxSource;
class SyncEngine;

// One Gmail account's whole stack over a mail database in a file, its Gmail the loopback fake
// reached over HTTP: the account runtime (MailAccounts: the account's Gmail client, sync engine
// and action provider, the store-backed inbox source with its action engine, mail actions,
// composer and per-account action queue), the account signed in through the in-memory Google
// sign-in. For end-to-end tests and the action kill program.
class FakeGmailAccountStack {
public:
    struct Options {
        std::string gmailBaseUrl{};
        std::filesystem::path folder{};  // holds "mail.sqlite", the draft files and the attachments
        std::string email = "ann@example.com";
        ActionClock actionClock{};  // the system's when empty
        std::chrono::milliseconds undoWindow{10'000};
        std::chrono::milliseconds undoSendDelay{10'000};
        ActionRetryPolicy retry = ActionRetryPolicy::standard();
        GmailCallLimits gmailLimits{};  // the deadlines and answer bounds of the account's Gmail calls
    };

    explicit FakeGmailAccountStack(Options options);
    // Stops the sync engine and the queue; work still under way is cancelled.
    ~FakeGmailAccountStack();
    FakeGmailAccountStack(const FakeGmailAccountStack&) = delete;
    FakeGmailAccountStack& operator=(const FakeGmailAccountStack&) = delete;

    // Signs the account in (again, after a restart over the same database: the same account, whose
    // tokens lived only in the program that ended) and starts the account runtime, which makes the
    // account's action queue and resumes what a killed program left queued or running.
    void signIn();
    // One sync pass of the account, to its end; throws what the pass threw.
    void sync();
    // Offline holds every request of the account's Gmail client and the account's queue, and marks
    // the source offline, as the system's connectivity does; online lets them run again and syncs.
    void setOnline(bool online);

    // A new draft of the account to `to` with the subject and a line of text, the file attached
    // when given; its id.
    [[nodiscard]] std::string draftMail(const std::string& to, const std::string& subject,
                                        const std::optional<std::filesystem::path>& attachment);
    // Waits until no action of the account is queued or running (failed ones do not count), at
    // most `bound`; whether it came to that.
    [[nodiscard]] bool waitUntilCarried(std::chrono::milliseconds bound);
    // The same, except for queued actions whose time (by the action clock) has not come yet.
    [[nodiscard]] bool waitUntilIdle(std::chrono::milliseconds bound);
    // The account's actions that failed for good, one line each.
    [[nodiscard]] std::vector<std::string> failedActions();

    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }
    [[nodiscard]] Store& store() noexcept { return store_; }
    [[nodiscard]] const std::shared_ptr<StoreInboxSource>& source() const;
    [[nodiscard]] MailActions& actions() const;
    [[nodiscard]] MailComposer& composer() const;

private:
    [[nodiscard]] std::shared_ptr<SyncEngine> engine() const;
    // Waits until no action is queued or running, or with `dueOnly` none is running or due.
    [[nodiscard]] bool waitUntilNone(bool dueOnly, std::chrono::milliseconds bound);

    Options options_;
    Store store_;
    std::string accountID_;
    std::unique_ptr<InMemoryGoogleSignIn> google_;  // outlives the accounts, whose sign-in it serves
    struct Clients;
    std::shared_ptr<Clients> clients_;  // the Gmail clients the accounts made, for setOnline
    std::shared_ptr<MailAccounts> accounts_;
    std::shared_ptr<StoreInboxSource> source_;
};

}  // namespace velmo

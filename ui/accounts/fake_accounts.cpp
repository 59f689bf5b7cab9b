/*
 * Builds a mail runtime over fake mailboxes, a fake Google sign-in and in-memory tokens, and
 * drives it with control words. The constructor parses the launch words, makeMail opens the store,
 * fills mail_ and runs the launch sign-ins, and apply does nothing until mail_ is set. Sign-ins
 * take their answers from a queue in google_, so signInAtLaunch and prepareSignIn must put one
 * there before the sign-in it is meant for. Control words change the mailboxes at once and pass
 * runtime work to afterward, whose coroutines hold shared pointers to the runtime, not this
 * object.
 */
#include "ui/accounts/fake_accounts.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <set>
#include <sstream>

#include "core/accounts/mail_accounts.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/actions/recording_unsubscribe_transport.hpp"
#include "platform/async/task.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

const Logger& fakeLog() {
    static const Logger logger("velmo", "FakeAccounts");
    return logger;
}

// The store file a practice run may use: a plain name that is not the live database or one of
// the companions SQLite keeps beside a database, which would be opened and written as a store.
bool fakeStoreNameAllowed(const std::string& name) {
    // The match is on the whole name, so "practice.sqlite" passes while "mail.sqlite" does not.
    // The names "." and ".." would point at a folder instead of a file in it.
    if (name.empty() || name == "." || name == ".." || name == "mail.sqlite") return false;
    for (const std::string_view companion : {"-wal", "-shm", "-journal"}) {
        // Tested as a suffix on whatever name comes before it: "practice.sqlite-wal" is refused as
        // well as "mail.sqlite-wal".
        if (name.ends_with(companion)) return false;
    }
    return true;
}

// Takes the callable by value so that it lives in this coroutine's frame. A lambda coroutine reads
// its captures from the lambda object, which must therefore last until the awaited work ends. The
// work is spawned detached, so an exception not logged here would leave no trace.
asio::awaitable<void> fakeRun(std::function<asio::awaitable<void>()> work) {
    try {
        co_await work();
    } catch (const std::exception& error) {
        fakeLog().error("Fake account work failed: %{public}s", std::string_view(error.what()));
    }
}

}  // namespace

// Splits the option at whitespace into a set, so order and repeats do not matter and unknown words
// are ignored.
FakeAccounts::FakeAccounts(std::string_view option, int threadCount, Environment environment)
    : environment_(std::move(environment)) {
    if (!environment_.unsubscriber) environment_.unsubscriber = std::make_shared<RecordingUnsubscribeTransport>();
    std::set<std::string, std::less<>> words;
    std::istringstream stream{std::string(option)};
    for (std::string word; stream >> word;) words.insert(word);
    if (words.contains("one")) signedInAtLaunch_ = 1;
    // Checked after "one", so "one two" signs in two accounts.
    if (words.contains("two")) signedInAtLaunch_ = 2;
    holdsAtLaunch_ = words.contains("hold");
    mailboxes_->withState([&](Mailboxes::State& state) {
        // A count of 0 or less becomes 1.
        state.threadCount = std::max(1, threadCount);
        state.isFiled = words.contains("filed");
        state.isFiltered = words.contains("filtered");
        if (words.contains("slow")) state.latency = std::chrono::milliseconds(400);
        state.hasAliases = words.contains("aliases");
        state.hasCodes = words.contains("codes");
    });
}

FakeAccounts::~FakeAccounts() = default;

// Gives a null pointer, with the reason logged, when the name is refused or the store cannot be
// opened; mail_ then stays as it was.
asio::awaitable<std::shared_ptr<MailAccounts>> FakeAccounts::makeMail(std::optional<std::string> storePath) {
    std::optional<Store> store;
    try {
        // A store file needs both a path and a support folder; if either is absent the run uses
        // memory.
        if (!storePath || !environment_.supportFolder) {
            store = Store::inMemory();
        } else {
            // Dropping the directories keeps the file inside the support folder:
            // "/tmp/practice.sqlite" becomes "practice.sqlite" there. A path ending in a slash
            // gives an empty name, which is refused.
            const std::string name = std::filesystem::path(*storePath).filename().string();
            if (!fakeStoreNameAllowed(name)) {
                fakeLog().error("No fake accounts: %{public}s cannot be a practice store", name);
                co_return nullptr;
            }
            std::filesystem::create_directories(*environment_.supportFolder);
            store.emplace((*environment_.supportFolder / name).string());
        }
    } catch (const std::exception& error) {
        fakeLog().error("No fake accounts: the store cannot be opened: %{public}s", std::string_view(error.what()));
        co_return nullptr;
    }

    MailAccounts::Configuration configuration{
        .sync = SyncConfiguration::standard(attachments_.path()),
        .activeInterval = std::nullopt,
        .backgroundInterval = std::chrono::seconds(60),
        .retry = ActionRetryPolicy::standard(),
        .unsubscriber = environment_.unsubscriber,
    };
    // Set before the launch sign-ins are awaited, so control words already work during that wait.
    mail_ = MailAccounts::make(*store, tokens_, google_.configuration(),
                               std::make_shared<InMemoryGoogleSignIn::SheetStandIn>(google_.userAgent()),
                               google_.session(), nullptr, std::move(configuration),
                               Mailboxes::makeGmail(mailboxes_));
    co_await signInAtLaunch(mail_);
    // Comes after the sign-in wait, so that the mailboxes are not held while the launch accounts
    // are being connected.
    if (holdsAtLaunch_) holdFixtureMailboxes(true);
    co_return mail_;
}

// Accounts already in the store are given tokens first, then the launch addresses not yet stored
// are signed in.
asio::awaitable<void> FakeAccounts::signInAtLaunch(std::shared_ptr<MailAccounts> mail) {
    const std::vector<SignedInAccount> stored = co_await mail->accounts();
    for (const auto& account : stored) {
        try {
            // The token store lives in memory and starts empty, so accounts read back from a store
            // file have no tokens until this gives them an expired set under their own id.
            tokens_->save(InMemoryGoogleSignIn::expiredTokens(account.email), account.id);
        } catch (const std::exception&) {
            // A token set that cannot be saved leaves the account to sign in again.
        }
    }
    std::vector<std::string> wanted;
    for (int i = 0; i < signedInAtLaunch_; ++i) {
        // signedInAtLaunch_ is 0, 1 or 2, so the address table needs at least two entries.
        const std::string address(Mailboxes::addresses[static_cast<std::size_t>(i)]);
        const bool isStored = std::any_of(stored.begin(), stored.end(),
                                          [&](const SignedInAccount& account) { return account.email == address; });
        // With two accounts asked for and the first already stored, only the second is queued and
        // count below is 1.
        if (!isStored) wanted.push_back(address);
    }
    if (wanted.empty()) co_return;

    // The sign-ins run away from the caller's executor, which may be the main thread, and are
    // awaited only so long: a mailbox that never answers must not keep the application from starting.
    // Each sign-in takes the next scripted answer, so the answers are queued at once and the work
    // needs nothing of this object, which may go away before it ends.
    for (const auto& address : wanted) google_.enqueue({InMemoryGoogleSignIn::Account{address}});
    // Sign-ins run one after another, and the catch inside the loop lets the next one go ahead
    // when one fails.
    auto body = [mail, count = wanted.size()]() -> asio::awaitable<void> {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                co_await mail->signIn(std::nullopt);
            } catch (const std::exception& error) {
                fakeLog().error("Fake launch sign-in failed: %{public}s", std::string_view(error.what()));
            }
        }
    };
    const Task signIns = Task::spawn(asio::make_strand(co_await asio::this_coro::executor), std::move(body));
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer limit(co_await asio::this_coro::executor, environment_.launchSignInLimit);
    // The first to finish decides: index 0 is the join, index 1 the timer. Running out of time is
    // only logged, and makeMail carries on to return the runtime.
    const auto ended = co_await (signIns.join() || limit.async_wait(asio::use_awaitable));
    if (ended.index() == 1) {
        fakeLog().error("Fake launch sign-in still running after %{public}lld ms; starting without it",
                        static_cast<long long>(environment_.launchSignInLimit.count()));
    }
}

// Queues at most one answer. One left by "cancel" or "deny" goes first, whatever the account id,
// and is cleared by the exchange, so it serves a single sign-in.
asio::awaitable<void> FakeAccounts::prepareSignIn(std::optional<std::string> accountID) {
    if (nextAnswer_) {
        google_.enqueue({*std::exchange(nextAnswer_, std::nullopt)});
        co_return;
    }
    // A sign-in for a known account gets no new address queued; only a new account needs one
    // picked.
    if (accountID || !mail_) co_return;
    const std::vector<SignedInAccount> accounts = co_await mail_->accounts();
    for (const std::string_view address : Mailboxes::addresses) {
        const bool taken = std::any_of(accounts.begin(), accounts.end(),
                                       [&](const SignedInAccount& account) { return account.email == address; });
        if (!taken) {
            // The first free address in table order: with the first signed in, the second is
            // offered.
            google_.enqueue({InMemoryGoogleSignIn::Account{std::string(address)}});
            co_return;
        }
    }
    // Every fixture address is signed in: the fake Google's consent then ends as cancelled.
}

// Returns without waiting for the work; failures end in the log through fakeRun.
void FakeAccounts::afterward(std::function<asio::awaitable<void>()> work) {
    asio::co_spawn(environment_.main, fakeRun(std::move(work)), asio::detached);
}

void FakeAccounts::holdFixtureMailboxes(bool hold) {
    for (const std::string_view address : Mailboxes::addresses) {
        InMemoryGmail mailbox = mailboxes_->gmail(std::string(address));
        if (hold) {
            mailbox.hold();
        } else {
            mailbox.release();
        }
    }
}

// Words match exactly and an unknown one does nothing. The work for "add" and "signin" keeps a
// reference to the controller, which must outlive it.
void FakeAccounts::apply(std::string_view word, FakeAccountController& accounts) {
    if (!mail_) return;
    const std::shared_ptr<MailAccounts> mail = mail_;
    const std::string primaryAddress(Mailboxes::addresses[0]);
    InMemoryGmail primary = mailboxes_->gmail(primaryAddress);
    const auto syncAll = [mail]() -> asio::awaitable<void> { co_await mail->syncNow(std::nullopt); };
    const auto existing = [&] { return mailboxes_->all(); };

    if (word == "hold" || word == "release") {
        holdFixtureMailboxes(word == "hold");
    } else if (word == "deliver" || word == "code") {
        // One counter serves both words, so "deliver", "code", "deliver" use 1, 2 and 3.
        ++arrivals_;
        const WallTime now = std::chrono::system_clock::now();
        InMemoryGmail::Message message = word == "deliver" ? InMemoryGmail::arrival(primaryAddress, arrivals_, now)
                                                           : Mailboxes::codeArrival(arrivals_, now);
        // Told beside the calls the mailboxes log, so a window check can tell a delivery that
        // never showed from one never made; the thread id only, never the content.
        fakeLog().info("fake %{public}s delivered %{public}s", primaryAddress, message.threadID);
        // The message is moved away here, so its thread id has to be logged before this.
        primary.deliver(std::move(message));
        afterward(syncAll);
    } else if (word == "elsewhere") {
        // The change is made in the mailbox alone; the sync that follows is what lets the runtime
        // find it.
        primary.modifyThreadElsewhere("sample-0000", {}, {"INBOX"});
        afterward(syncAll);
    } else if (word == "revoke") {
        // The grant is revoked first and the saved tokens are replaced by expired ones before the
        // sync, so the sync does not start from tokens that still look current.
        google_.revoke(lowercased(primaryAddress));
        auto revoked = [mail, tokens = tokens_, primaryAddress]() -> asio::awaitable<void> {
            for (const auto& account : co_await mail->accounts()) {
                if (account.email != primaryAddress) continue;
                try {
                    tokens->save(InMemoryGoogleSignIn::expiredTokens(account.email), account.id);
                } catch (const std::exception&) {
                    // Left as it was: the account's next call shows what the revocation did.
                }
            }
            co_await mail->syncNow(std::nullopt);
        };
        afterward(revoked);
    } else if (word == "error") {
        // No sync is started here, so the outage shows only at the next call made for another
        // reason.
        for (auto& mailbox : existing()) mailbox.setOutage(InMemoryGmail::Outage::server());
    } else if (word == "recover") {
        for (auto& mailbox : existing()) {
            // Undoes outages and body behaviour only; a latency set by "lag" and a hold set by
            // "hold" remain.
            mailbox.setOutage(std::nullopt);
            mailbox.setBodyBehaviour(std::nullopt, false);
        }
        afterward(syncAll);
    } else if (word == "limit" || word == "block") {
        primary.setOutage(InMemoryGmail::Outage::refused(word == "limit" ? "rateLimitExceeded" : "domainPolicy"));
        afterward(syncAll);
    } else if (word == "bodies-slow") {
        primary.setBodyBehaviour(std::chrono::seconds(30), false);
    } else if (word == "lag") {
        for (auto& mailbox : existing()) mailbox.setLatency(std::chrono::milliseconds(2500));
    } else if (word == "bodies-refuse") {
        primary.setBodyBehaviour(std::nullopt, true);
    } else if (word == "offline" || word == "online") {
        const bool online = word == "online";
        for (auto& mailbox : existing()) {
            // The mailboxes switch before the runtime is told, so on "online" they already answer
            // when setOnline runs.
            mailbox.setOutage(online ? std::nullopt : std::optional(InMemoryGmail::Outage::offline()));
        }
        auto flip = [mail, online]() -> asio::awaitable<void> { co_await mail->setOnline(online); };
        afterward(flip);
    } else if (word == "cancel") {
        // Only remembered here until prepareSignIn takes it; a later "deny" replaces it, and the
        // reverse.
        nextAnswer_ = InMemoryGoogleSignIn::Cancel{};
    } else if (word == "deny") {
        nextAnswer_ = InMemoryGoogleSignIn::Deny{"access_denied"};
    } else if (word == "add") {
        if (accounts.isSigningIn()) return;
        accounts.clearFailure();
        auto add = [&accounts]() -> asio::awaitable<void> { co_await accounts.connect(std::nullopt); };
        afterward(add);
    } else if (word == "signin") {
        auto signIn = [mail, &accounts, main = environment_.main]() -> asio::awaitable<void> {
            for (const auto& account : co_await mail->accounts()) {
                if (account.authState != SignedInAccount::AuthState::needsReauth) continue;
                // Asked after the account list was awaited, since another sign-in may have begun
                // meanwhile.
                if (accounts.isSigningIn()) co_return;
                accounts.clearFailure();
                auto connect = [&accounts, id = account.id]() -> asio::awaitable<void> {
                    co_await accounts.connect(id);
                };
                asio::co_spawn(main, fakeRun(std::move(connect)), asio::detached);
                // Only the first account needing a new sign-in is handled; repeat the word for the
                // next.
                co_return;
            }
        };
        afterward(signIn);
    } else if (word == "active" || word == "inactive") {
        auto active = [mail, on = word == "active"]() -> asio::awaitable<void> { co_await mail->setActive(on); };
        afterward(active);
    } else if (word == "sync") {
        afterward(syncAll);
    }
}

// All logged calls are counted, but only changes and sends are listed. A log of "history",
// "modify:a", "send" gives "3 calls, 1 history, actions [modify:a send]".
std::vector<std::string> FakeAccounts::reportLines() {
    std::vector<std::string> lines;
    for (const InMemoryGmail& mailbox : mailboxes_->all()) {
        const std::vector<std::string> calls = mailbox.calls();
        const auto history = std::count(calls.begin(), calls.end(), "history");
        std::string actions;
        for (const auto& call : calls) {
            if (!call.starts_with("modify:") && !call.starts_with("trash:") && call != "send") continue;
            if (!actions.empty()) actions += ' ';
            actions += call;
        }
        lines.push_back("fake " + mailbox.email() + ": " + std::to_string(calls.size()) + " calls, " +
                        std::to_string(history) + " history, actions [" + actions + "]");
    }
    // The table is ordered by address already; the report promises it.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace velmo

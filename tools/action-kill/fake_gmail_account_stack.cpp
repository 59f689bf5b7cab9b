/*
 * Builds a mail account runtime over one SQLite file and turns its asynchronous calls into
 * blocking ones, each run to its end on the shared runtime's workers. The constructor wires store,
 * sign-in, client factory and inbox source together, but no account exists until signIn() sets
 * accountID_, which the sync, draft and queue calls then use. Actions are not tracked in memory:
 * the waits and the failure list read the pending_action table, so they also see rows that an
 * earlier process left there.
 */
#include "tools/action-kill/fake_gmail_account_stack.hpp"

#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/accounts/mail_accounts.hpp"
#include "core/actions/http_unsubscribe_transport.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/auth/signed_in_account.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/sending/draft_intent.hpp"
#include "core/store/draft.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/url/url.hpp"
#include "ui/accounts/mail_accounts_source.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

constexpr std::string_view kStackOpenActions =
    "SELECT count(*) FROM pending_action WHERE account_id = :account AND state IN ('queued', 'running')";
// A queued row without not_before counts as due at once. With :now at 1000, a queued row whose
// not_before is 1500 is left out here but counted by kStackOpenActions; from 1500 on both count
// it.
constexpr std::string_view kStackBusyActions =
    "SELECT count(*) FROM pending_action WHERE account_id = :account AND (state = 'running' OR "
    "(state = 'queued' AND (not_before IS NULL OR not_before <= :now)))";
constexpr std::string_view kStackFailedActions =
    "SELECT kind, payload FROM pending_action WHERE account_id = :account AND state = 'failed'";
// How often a wait for the queue looks at the database.
constexpr std::chrono::milliseconds kStackGlance{10};

}  // namespace

// Shared by the stack and the client factory, so the list stays valid for as long as either holds
// it. The pointers are weak so that being listed here does not keep a client alive.
struct FakeGmailAccountStack::Clients {
    std::mutex mutex;
    std::vector<std::weak_ptr<GmailClient>> made;
};

FakeGmailAccountStack::FakeGmailAccountStack(Options options)
    : options_(std::move(options)),
      store_((options_.folder / "mail.sqlite").string()),
      google_(std::make_unique<InMemoryGoogleSignIn>()),
      clients_(std::make_shared<Clients>()) {
    MailAccounts::Configuration configuration{
        .sync = SyncConfiguration::standard(options_.folder / "attachments"),
        .activeInterval = std::nullopt,
        .backgroundInterval = std::chrono::seconds(60),
        .retry = options_.retry,
        .unsubscriber = std::make_shared<HttpUnsubscribeTransport>(),
        .actionClock = options_.actionClock.now ? std::optional<ActionClock>(options_.actionClock) : std::nullopt,
        .undoWindow = options_.undoWindow,
        .undoSendDelay = options_.undoSendDelay};
    // Each account's Gmail client talks to the fake, with the tokens of the account's sign-in.
    auto makeGmail = [baseUrl = options_.gmailBaseUrl, limits = options_.gmailLimits,
                      clients = clients_](const SignedInAccount&, std::shared_ptr<GmailTokenProvider> tokens) {
        GmailClientConfiguration configuration = GmailClientConfiguration::shipped();
        // The base URL in the options has to parse, since the result is dereferenced at once.
        configuration.baseURL = *Url::parse(baseUrl);
        configuration.limits = limits;
        // A constant jitter takes the randomness out of the client's retry waits, so runs are
        // repeatable.
        configuration.retry.jitter = [] { return 0.0; };
        auto client = std::make_shared<GmailClient>(std::move(tokens), std::move(configuration));
        const std::lock_guard lock(clients->mutex);
        // Must come before the return, which moves the pointer out and leaves `client` null.
        clients->made.push_back(client);
        return std::shared_ptr<GmailAPI>(std::move(client));
    };
    accounts_ = MailAccounts::make(store_, std::make_shared<InMemoryTokenStore>(), google_->configuration(),
                                   std::make_shared<InMemoryGoogleSignIn::SheetStandIn>(google_->userAgent()),
                                   google_->session(), nullptr, std::move(configuration), std::move(makeGmail));
    source_ = makeMailAccountsSource(accounts_, SpaceIconSettings::none(), DraftFiles(options_.folder / "drafts"));
}

// The runtime is stopped before the source forgets the account, and both happen while the members
// still exist. Without a completed signIn() there is no account to forget.
FakeGmailAccountStack::~FakeGmailAccountStack() {
    const auto workers = AsyncRuntime::shared().workers();
    blockOn(workers, accounts_->stop());
    if (!accountID_.empty()) blockOn(workers, source_->forget(accountID_));
}

// The id is stored before the runtime starts; if the sign-in throws, accountID_ keeps its former
// value and nothing is started.
void FakeGmailAccountStack::signIn() {
    const auto workers = AsyncRuntime::shared().workers();
    // The consent page answers as the hint.
    accountID_ = blockOn(workers, accounts_->signIn(options_.email)).id;
    blockOn(workers, accounts_->start());
}

void FakeGmailAccountStack::sync() { (void)blockOn(AsyncRuntime::shared().workers(), engine()->sync()); }

// The clients first either way: offline, no request of the account's sync or body loads goes out
// once the queue is held; online, the sync that the accounts start finds them open.
void FakeGmailAccountStack::setOnline(bool online) {
    const auto workers = AsyncRuntime::shared().workers();
    std::vector<std::shared_ptr<GmailClient>> clients;
    {
        // The lock covers only the copying, not the blocking calls below, so the factory can still
        // register a client while those run. The strong copies keep each client alive through its
        // call; entries whose client is gone are skipped.
        const std::lock_guard lock(clients_->mutex);
        for (const auto& made : clients_->made) {
            if (auto client = made.lock()) clients.push_back(std::move(client));
        }
    }
    for (const auto& client : clients) blockOn(workers, client->setOnline(online));
    blockOn(workers, accounts_->setOnline(online));
}

const std::shared_ptr<StoreInboxSource>& FakeGmailAccountStack::source() const { return source_; }

std::string FakeGmailAccountStack::draftMail(const std::string& to, const std::string& subject,
                                             const std::optional<std::filesystem::path>& attachment) {
    const auto workers = AsyncRuntime::shared().workers();
    MailComposer& mail = composer();
    const Draft draft = blockOn(workers, mail.draft(DraftIntent{DraftIntent::New{}}, accountID_));
    // Capturing by reference holds because blockOn returns only after the update has ended.
    blockOn(workers, mail.update(draft.id, [&to, &subject](Draft& changed) {
        changed.to = {MailAddress{.name = std::nullopt, .email = to}};
        changed.subject = subject;
        // The subject "Hello" gives the body "The text of Hello."
        changed.bodyText = "The text of " + subject + ".";
    }));
    if (attachment) (void)blockOn(workers, mail.attach(*attachment, draft.id));
    return draft.id;
}

// An action queued for later keeps this waiting, so `bound` has to cover its remaining delay as
// well.
bool FakeGmailAccountStack::waitUntilCarried(std::chrono::milliseconds bound) {
    return waitUntilNone(false, bound);
}

bool FakeGmailAccountStack::waitUntilIdle(std::chrono::milliseconds bound) {
    return waitUntilNone(true, bound);
}

bool FakeGmailAccountStack::waitUntilNone(bool dueOnly, std::chrono::milliseconds bound) {
    // The limit runs on the steady clock while due times use the action clock, so moving the
    // action clock ahead makes actions due without using up the bound.
    const auto end = std::chrono::steady_clock::now() + bound;
    const ActionClock clock = options_.actionClock.now ? options_.actionClock : ActionClock::system();
    for (;;) {
        // Read anew on each pass, since a queued action can become due during the wait.
        const std::int64_t now = clock.now().milliseconds;
        const std::int64_t open = store_.readSync([this, dueOnly, now](Connection& db) {
            if (!dueOnly) return db.fetchInt64(kStackOpenActions, {{":account", accountID_}}).value_or(0);
            return db.fetchInt64(kStackBusyActions, {{":account", accountID_}, {":now", now}}).value_or(0);
        });
        // Checked before the deadline, so even a bound of zero gets one look at the table. The
        // wait can overrun by about one glance: with a bound of 25 ms, the looks come at roughly
        // 0, 10, 20 and 30 ms, and the last one gives up.
        if (open == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kStackGlance);
    }
}

std::vector<std::string> FakeGmailAccountStack::failedActions() {
    return store_.readSync([this](Connection& db) {
        // A null payload leaves the kind followed by a single space.
        return db.fetchAll(kStackFailedActions, {{":account", accountID_}},
                           [](const Row& row) { return row.text(0) + " " + row.optionalText(1).value_or(""); });
    });
}

MailActions& FakeGmailAccountStack::actions() const { return *source()->mailActions(); }

MailComposer& FakeGmailAccountStack::composer() const { return *source()->engine()->composer(); }

std::shared_ptr<SyncEngine> FakeGmailAccountStack::engine() const {
    std::shared_ptr<SyncEngine> engine = accounts_->engine(accountID_);
    // Turns a missing engine into an exception, so callers can use the result without a null
    // check.
    if (!engine) throw std::logic_error("the account is not signed in");
    return engine;
}

}  // namespace velmo

#include "tools/action-kill/fake_gmail_account_stack.hpp"

#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/actions/gmail_action_provider.hpp"
#include "core/actions/http_unsubscribe_transport.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/sending/draft_intent.hpp"
#include "core/sending/mail_actions.hpp"
#include "core/sending/mail_composer.hpp"
#include "core/store/draft.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/system_labels.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/url/url.hpp"
#include "ui/accounts/account_runtimes.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/sources/store_mail_composer.hpp"

namespace velmo {
namespace {

constexpr std::string_view kStackAccountID = "e2e0ac70-0000-4000-8000-0000000000a1";
constexpr std::string_view kStackToken = "stack-token";
constexpr std::string_view kStackOpenActions =
    "SELECT count(*) FROM pending_action WHERE account_id = :account AND state IN ('queued', 'running')";
constexpr std::string_view kStackFailedActions =
    "SELECT kind, payload FROM pending_action WHERE account_id = :account AND state = 'failed'";
constexpr std::string_view kStackBusyActions =
    "SELECT count(*) FROM pending_action WHERE account_id = :account AND (state = 'running' OR "
    "(state = 'queued' AND (not_before IS NULL OR not_before <= :now)))";
// How often a wait for the queue looks at the database.
constexpr std::chrono::milliseconds kStackGlance{10};

// A drained queue asks its account for a sync and does not wait for it, as the account runtime does.
asio::awaitable<void> stackSyncQuietly(std::shared_ptr<SyncEngine> engine) {
    try {
        (void)co_await engine->sync();
    } catch (const std::exception&) {
        // The engine records its own failures on the account row.
    }
}

}  // namespace

FakeGmailAccountStack::FakeGmailAccountStack(Options options)
    : options_(std::move(options)),
      store_((options_.folder / "mail.sqlite").string()),
      runtimes_(std::make_shared<AccountRuntimes>()) {
    StoreInboxSource::Options source;
    source.transport = MailActionTransport{
        .provider = [runtimes = runtimes_](const std::string& accountID) -> std::shared_ptr<MailActionProvider> {
            const std::optional<AccountRuntime> runtime = runtimes->find(accountID);
            return runtime ? runtime->actions : nullptr;
        },
        .unsubscriber = std::make_shared<HttpUnsubscribeTransport>(),
        .retry = options_.retry,
        .onDrained = [runtimes = runtimes_](std::string accountID) -> asio::awaitable<void> {
            if (const std::optional<AccountRuntime> runtime = runtimes->find(accountID)) {
                (void)Task::spawn(AsyncRuntime::shared().workers(),
                                  [engine = runtime->engine] { return stackSyncQuietly(engine); });
            }
            co_return;
        }};
    source.draftFiles = DraftFiles(options_.folder / "drafts");
    source.profileLabels = SystemLabels::gmail();
    source.executor = AsyncRuntime::shared().workers();
    if (options_.actionClock.now) source.actionClock = options_.actionClock;
    source.undoWindow = options_.undoWindow;
    source.undoSendDelay = options_.undoSendDelay;
    source_ = StoreInboxSource::make(store_, std::move(source));
}

FakeGmailAccountStack::~FakeGmailAccountStack() {
    const auto workers = AsyncRuntime::shared().workers();
    for (const AccountRuntime& runtime : runtimes_->all()) blockOn(workers, runtime.engine->stop());
    if (!accountID_.empty()) blockOn(workers, source_->forget(accountID_));
}

void FakeGmailAccountStack::signIn() {
    const auto workers = AsyncRuntime::shared().workers();
    accountID_ = std::string(kStackAccountID);
    blockOn(workers, store_.writer()->writeWork([this](Connection& db) {
        db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                   {{":id", accountID_}, {":email", options_.email}});
    }));
    (void)runtimes_->findOrInsert(accountID_, [this] {
        GmailClientConfiguration client = GmailClientConfiguration::shipped();
        client.baseURL = *Url::parse(options_.gmailBaseUrl);
        client.retry.jitter = [] { return 0.0; };
        auto gmail = std::make_shared<GmailClient>(
            std::make_shared<ScriptedGmailTokenProvider>(std::string(kStackToken)), std::move(client));
        auto engine = SyncEngine::makeStandard(AsyncRuntime::shared().workers(), accountID_, store_, gmail,
                                               GmailQuota::standard(),
                                               SyncConfiguration::standard(options_.folder / "attachments"));
        return AccountRuntime{.gmail = gmail, .engine = engine, .actions = std::make_shared<GmailActionProvider>(gmail)};
    });
    blockOn(workers, source_->start());
}

void FakeGmailAccountStack::sync() { (void)blockOn(AsyncRuntime::shared().workers(), engine()->sync()); }

void FakeGmailAccountStack::setOnline(bool online) {
    blockOn(AsyncRuntime::shared().workers(), source_->setOffline(!online));
}

std::string FakeGmailAccountStack::draftMail(const std::string& to, const std::string& subject,
                                             const std::optional<std::filesystem::path>& attachment) {
    const auto workers = AsyncRuntime::shared().workers();
    MailComposer& mail = composer();
    const Draft draft = blockOn(workers, mail.draft(DraftIntent{DraftIntent::New{}}, accountID_));
    blockOn(workers, mail.update(draft.id, [&to, &subject](Draft& changed) {
        changed.to = {MailAddress{.name = std::nullopt, .email = to}};
        changed.subject = subject;
        changed.bodyText = "The text of " + subject + ".";
    }));
    if (attachment) (void)blockOn(workers, mail.attach(*attachment, draft.id));
    return draft.id;
}

bool FakeGmailAccountStack::waitUntilCarried(std::chrono::milliseconds bound) {
    return waitUntilNone(false, bound);
}

bool FakeGmailAccountStack::waitUntilIdle(std::chrono::milliseconds bound) {
    return waitUntilNone(true, bound);
}

bool FakeGmailAccountStack::waitUntilNone(bool dueOnly, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    const ActionClock clock = options_.actionClock.now ? options_.actionClock : ActionClock::system();
    for (;;) {
        const std::int64_t now = clock.now().milliseconds;
        const std::int64_t open = store_.readSync([this, dueOnly, now](Connection& db) {
            if (!dueOnly) return db.fetchInt64(kStackOpenActions, {{":account", accountID_}}).value_or(0);
            return db.fetchInt64(kStackBusyActions, {{":account", accountID_}, {":now", now}}).value_or(0);
        });
        if (open == 0) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kStackGlance);
    }
}

std::vector<std::string> FakeGmailAccountStack::failedActions() {
    return store_.readSync([this](Connection& db) {
        return db.fetchAll(kStackFailedActions, {{":account", accountID_}},
                           [](const Row& row) { return row.text(0) + " " + row.optionalText(1).value_or(""); });
    });
}

MailActions& FakeGmailAccountStack::actions() const { return *source_->mailActions(); }

MailComposer& FakeGmailAccountStack::composer() const { return *source_->engine()->composer()->core(); }

std::shared_ptr<SyncEngine> FakeGmailAccountStack::engine() const {
    const std::optional<AccountRuntime> runtime = runtimes_->find(accountID_);
    if (!runtime) throw std::logic_error("the account is not signed in");
    return runtime->engine;
}

}  // namespace velmo

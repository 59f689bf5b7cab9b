/*
 * Builds the live mail machinery over a practice store on first use and sends practice actions,
 * drafts, signatures and the offline switch through it. Work that touches the changing members is
 * wrapped in a body handed to isolated(), and code already inside such a body calls build() and
 * the OnStrand helpers directly. Actions and drafts first make sure the engine is built, then
 * write the rows they touch, and only then reach the shared actions object. Settings that arrive
 * before the build are kept in members, and build() applies them at its end.
 */
#include "ui/practice/synthetic_engine.hpp"

#include <utility>

#include "core/accounts/mail_action_engine.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/content/time_zone.hpp"
#include "core/practice/practice_rows.hpp"
#include "core/sending/draft_files.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_limits.hpp"
#include "core/sending/signature_relay.hpp"
#include "core/store/system_labels.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/dropped_failure.hpp"
#include "ui/practice/detail/practice_store_log.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/sources/store_mail_composer.hpp"
#include "ui/sources/store_thread_actions.hpp"

namespace velmo {

namespace {

// The practice queues retry like live ones but probe a held queue more often.
ActionRetryPolicy syntheticRetryPolicy() {
    ActionRetryPolicy policy = ActionRetryPolicy::standard();
    // Only this field differs from the standard policy; the other retry values stay as live
    // accounts have them.
    policy.offlineProbe = std::chrono::seconds(3);
    return policy;
}

}  // namespace

// The space labels of the mailbox as it was made: a space's label id is its id in every account.
class SyntheticEngine::SpaceLabels final : public SpaceLabelResolving {
public:
    // The ids are copied once. The engine's mailbox is const, so the set cannot fall out of step
    // with it.
    explicit SpaceLabels(const std::vector<SyntheticSpace>& spaces) {
        for (const auto& space : spaces) ids_.insert(space.id);
    }
    asio::awaitable<std::optional<std::string>> labelForSpace(std::string spaceID, std::string) override {
        co_return answer(std::move(spaceID));
    }
    asio::awaitable<std::optional<std::string>> spaceForLabel(std::string labelID, std::string) override {
        co_return answer(std::move(labelID));
    }

private:
    // Serves both directions, since space id and label id are the same text. An id that is not a
    // space of the mailbox, such as a system label, gives none.
    [[nodiscard]] std::optional<std::string> answer(std::string id) const {
        if (ids_.contains(id)) return id;
        return std::nullopt;
    }

    std::set<std::string> ids_;
};

// spaceLabels_ reads mailbox_ rather than the parameter, which has been moved from by then. This
// relies on mailbox_ being declared before spaceLabels_ in the class.
SyntheticEngine::SyntheticEngine(asio::any_io_executor executor, std::shared_ptr<SimulatedMailProvider> provider,
                                 SyntheticInbox mailbox, std::optional<Store> sharedStore, ActionClock clock)
    : Actor(executor),
      executor_(std::move(executor)),
      provider_(std::move(provider)),
      mailbox_(std::move(mailbox)),
      spaceLabels_(std::make_shared<SpaceLabels>(mailbox_.spaces)),
      clock_(std::move(clock)),
      sharedStore_(std::move(sharedStore)) {}

// Defined here because the header only forward-declares TemporaryDirectory, and the unique_ptr
// member needs the complete type to delete it.
SyntheticEngine::~SyntheticEngine() = default;

// Needs no turn on the strand: the resolver is fixed at construction and its ids never change.
// overlay() relies on this when it passes the engine itself as the resolver.
asio::awaitable<std::optional<std::string>> SyntheticEngine::labelForSpace(std::string spaceID,
                                                                           std::string accountID) {
    co_return co_await spaceLabels_->labelForSpace(std::move(spaceID), std::move(accountID));
}

asio::awaitable<std::optional<std::string>> SyntheticEngine::spaceForLabel(std::string labelID,
                                                                           std::string accountID) {
    co_return co_await spaceLabels_->spaceForLabel(std::move(labelID), std::move(accountID));
}

asio::awaitable<SyntheticEngine::Built> SyntheticEngine::actionEngine() {
    // Through an optional: what runs on the strand hands back a default-constructible value.
    auto body = [this]() -> asio::awaitable<std::optional<Built>> { co_return co_await build(); };
    std::optional<Built> built = co_await isolated(std::move(body));
    // The optional is filled whenever this line is reached, as build() either returns a value or
    // throws.
    co_return std::move(*built);
}

// Stays empty while a first build is still under way, because built_ is assigned only near the end
// of build().
asio::awaitable<std::optional<SyntheticEngine::Built>> SyntheticEngine::existingEngine() {
    auto body = [this]() -> asio::awaitable<std::optional<Built>> { co_return built_; };
    return isolated(std::move(body));
}

asio::awaitable<SyntheticEngine::Built> SyntheticEngine::build() {
    if (built_) co_return *built_;
    // A caller that arrives while another builds waits for that build and takes its result.
    AsyncSemaphore::Permit permit = co_await building_.acquire();
    // Looks again after the wait. Without this, a caller that queued behind a finished build would
    // make a second engine and replace the one others already hold.
    if (built_) co_return *built_;

    // Works on a copy of the handle, so sharedStore_ is still there for another try if this build
    // throws.
    std::optional<Store> scratch = sharedStore_;
    if (scratch) {
        // Has to come before anything is seeded, or rows of an earlier run would show up in the
        // overlay as changes.
        co_await PracticeRows::clearEarlier(*scratch);
    } else {
        scratch.emplace(Store::inMemory());
    }

    // Held locally until the build has succeeded, so that an exception further down takes the
    // folder away with it.
    auto folder = std::make_unique<TemporaryDirectory>();
    MailActionTransport transport{
        .provider = [provider = provider_](const std::string&) -> std::shared_ptr<MailActionProvider> {
            // One provider answers for whichever account is asked. The lambda holds its own shared
            // pointer instead of the engine's this.
            return provider;
        },
        .unsubscriber = provider_,
        .retry = syntheticRetryPolicy(),
        .onDrained = {}};
    // This one object goes to the thread actions, the composer and the action engine, so a sent
    // draft and an archived thread pass through the same store and queues.
    auto actions = std::make_shared<MailActions>(*scratch, ActionLabels::gmail(), clock_, MailActions::standardUndoWindow,
                                                 MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
                                                 SystemLabels::gmail(), DraftFiles(folder->path()));
    auto threadActions = std::make_shared<StoreThreadActions>(actions, spaceLabels_, executor_);
    // Given to composer and engine while still empty, so signatures can be set or swapped later
    // without rebuilding either.
    auto relay = std::make_shared<SignatureRelay>();
    auto core = std::make_shared<MailComposer>(*scratch, actions, DraftFiles(folder->path()), relay, SendLimits::gmail,
                                               TimeZone::system());
    auto composer = std::make_shared<StoreMailComposer>(core, executor_);
    // Moves the last local references to actions and core, so it must stay below the lines that
    // copy them.
    auto engine = MailActionEngine::make(executor_, std::move(actions), std::move(core), relay, *scratch,
                                         ActionLabels::gmail(), std::move(transport), clock_);

    // There is no suspension between this assignment and the reads of signatures_ and isOffline_
    // below. A setting made earlier is therefore found in its member, and one made later finds
    // built_.
    built_ = Built{*scratch, engine, std::move(threadActions), std::move(composer), folder->path()};
    draftFolder_ = std::move(folder);
    if (signatures_) relay->use(signatures_);
    if (isOffline_) co_await engine->setOffline(true);
    // Started last, when signatures and the offline hold are already in place.
    engine->startWakeTask();
    co_return *built_;
}

asio::awaitable<ThreadActionOutcome> SyntheticEngine::perform(ThreadAction action, std::vector<ThreadID> threads) {
    auto body = [this, action = std::move(action), threads = std::move(threads)]() -> asio::awaitable<ThreadActionOutcome> {
        std::optional<Built> built;
        try {
            built = co_await build();
            std::set<std::string> noAccounts;
            co_await seedThreadsOnStrand(threads, std::move(noAccounts), *built);
        } catch (...) {
            logDroppedFailure(detail::practiceStoreLog(), LogLevel::error,
                              "Practice engine could not prepare an action", std::current_exception());
            co_return ThreadActionOutcome::unavailable(std::string(StoreThreadActions::couldNotSaveSentence));
        }
        // Outside the try block, so an error of the action itself is not reported as a failed
        // preparation.
        co_return co_await built->threadActions->perform(action, threads);
    };
    return isolated(std::move(body));
}

asio::awaitable<std::shared_ptr<StoreMailComposer>> SyntheticEngine::composer(std::optional<ComposeIntent> intent) {
    auto body = [this, intent = std::move(intent)]() -> asio::awaitable<std::shared_ptr<StoreMailComposer>> {
        try {
            Built built = co_await build();
            if (intent) {
                // A new mail has no thread yet, so only its account is seeded.
                if (const auto* fresh = std::get_if<ComposeIntent::New>(&intent->value)) {
                    std::vector<ThreadID> noThreads;
                    std::set<std::string> account{fresh->accountID};
                    co_await seedThreadsOnStrand(std::move(noThreads), std::move(account), built);
                } else {
                    // Every other intent names a thread; the message it names is not needed.
                    const ThreadID thread = std::visit(
                        [](const auto& c) -> ThreadID {
                            // The visitor must compile for each alternative, including New, which
                            // has no thread. The empty id is never used, as New was handled above.
                            if constexpr (requires { c.thread; }) return c.thread;
                            else return ThreadID{};
                        },
                        intent->value);
                    std::vector<ThreadID> threads{thread};
                    std::set<std::string> noAccounts;
                    // The thread rows go in before the messages that belong to them.
                    co_await seedThreadsOnStrand(std::move(threads), std::move(noAccounts), built);
                    co_await seedMessagesOnStrand(thread, built.store);
                }
            }
            co_return built.composer;
        } catch (...) {
            logDroppedFailure(detail::practiceStoreLog(), LogLevel::error,
                              "Practice engine could not prepare a draft", std::current_exception());
            co_return nullptr;
        }
    };
    return isolated(std::move(body));
}

asio::awaitable<void> SyntheticEngine::seedThreads(std::vector<ThreadID> threads, std::set<std::string> accounts,
                                                   Built built) {
    auto body = [this, threads = std::move(threads), accounts = std::move(accounts),
                 built = std::move(built)]() -> asio::awaitable<void> {
        co_await seedThreadsOnStrand(threads, accounts, built);
    };
    return isolated(std::move(body));
}

asio::awaitable<void> SyntheticEngine::seedMessages(ThreadID thread, Store store) {
    auto body = [this, thread = std::move(thread), store = std::move(store)]() -> asio::awaitable<void> {
        co_await seedMessagesOnStrand(thread, store);
    };
    return isolated(std::move(body));
}

asio::awaitable<void> SyntheticEngine::setSignatures(std::shared_ptr<SignatureProviding> signatures) {
    auto body = [this, signatures = std::move(signatures)]() -> asio::awaitable<void> {
        // Kept as well as passed on, because build() reads it when the engine does not exist yet.
        signatures_ = signatures;
        if (built_) built_->engine->signatures()->use(signatures);
        co_return;
    };
    return isolated(std::move(body));
}

asio::awaitable<void> SyntheticEngine::setOffline(bool offline) {
    auto body = [this, offline]() -> asio::awaitable<void> {
        isOffline_ = offline;
        // The provider changes before the queues, so when practice goes back online, released work
        // meets a provider that already answers.
        provider_->setOffline(offline);
        if (built_) co_await built_->engine->setOffline(offline);
    };
    return isolated(std::move(body));
}

asio::awaitable<void> SyntheticEngine::wallClockSet() {
    auto body = [this]() -> asio::awaitable<void> {
        // Before the first build there are no queues or wake loop to tell, and nothing needs
        // remembering.
        if (built_) built_->engine->wallClockSet();
        co_return;
    };
    return isolated(std::move(body));
}

}  // namespace velmo

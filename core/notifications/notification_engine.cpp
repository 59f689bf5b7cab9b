/*
 * Keeps the desktop's notifications in step with the mail store. A pass reconciles the ledger with
 * what is still displayed, plans from a store snapshot, applies the operations through the
 * presenter, and only then adopts the new ledger and saves the state. Store changes, new settings,
 * permission answers and button presses lead to passes, which all go through one runner. Settings,
 * permission, restore set and rewrite flag can change while a pass is suspended, so the order in
 * which it reads and clears them matters.
 */
#include "core/notifications/notification_engine.hpp"

#include <stdexcept>
#include <variant>

#include "core/notifications/notification_mail_reading.hpp"
#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/notification_storage.hpp"
#include "core/notifications/notification_summary_awaiting.hpp"
#include "core/notifications/thread_action_performing.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/stream_watch.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {

namespace {

const Logger& notifyLog() {
    static const Logger logger("Velmo", "Notify");
    return logger;
}

// Logs a failure by its type's name alone: its text may quote mail.
void logFailure(std::string_view format) {
    // std::current_exception is null outside a handler, so this is to be called from a catch
    // block.
    notifyLog().error(format, thrownTypeName(std::current_exception()));
}

}  // namespace

NotificationEngine::NotificationEngine(const asio::any_io_executor& executor, Collaborators collaborators)
    : NotificationEngine(executor, std::move(collaborators), AsyncStream<NotificationPrompt>::makeKeepingNewest()) {}

// Settings and state are loaded here alone; from then on the members are what counts, and saves
// write them out.
NotificationEngine::NotificationEngine(const asio::any_io_executor& executor, Collaborators collaborators,
                                       PromptStream prompts)
    : Actor(executor),
      with_(std::move(collaborators)),
      settings_(with_.storage->loadSettings()),
      state_(with_.storage->loadState()),
      promptContinuation_(std::move(prompts.second)),
      prompts_(std::move(prompts.first)) {}

// Guarded by its own mutex instead of isolation, so the stream can be taken without awaiting the
// engine.
AsyncStream<NotificationPrompt> NotificationEngine::prompts() {
    std::lock_guard lock(promptsMutex_);
    if (!prompts_) throw std::logic_error("The notification prompts have one reader, and it has taken them.");
    AsyncStream<NotificationPrompt> taken = std::move(*prompts_);
    // A moved-from optional still holds a value, so without the reset a second call would get an
    // emptied stream and not the error.
    prompts_.reset();
    return taken;
}

Timestamp NotificationEngine::now() const { return Timestamp::fromDate(with_.clock()); }

asio::awaitable<void> NotificationEngine::run() {
    return isolated([this]() -> asio::awaitable<void> {
        // Opened before the first pass: a commit while that pass reads, or before the loop waits,
        // brings one more pass, where a stream opened afterwards would never tell of it.
        AsyncStream<std::monostate> changes = with_.mail->changes();
        co_await coalescedPass();
        for (;;) {
            if (!co_await nextUntilCancelled(changes)) co_return;
            // The pause lies between a change and its pass, so commits made meanwhile are already
            // in the store when the pass reads it. A zero settle goes straight to the pass.
            if (with_.settle > Duration::zero()) {
                // A cancelled sleep needs no handling of its own: the check below ends the loop.
                static_cast<void>(co_await sleptOut(with_.sleep, with_.settle));
            }
            // The sleep's result is dropped, so without this check a cancelled run would start one
            // more pass.
            if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) co_return;
            co_await coalescedPass();
        }
    });
}

asio::awaitable<void> NotificationEngine::refresh() {
    return isolated([this]() -> asio::awaitable<void> { co_await coalescedPass(); });
}

asio::awaitable<void> NotificationEngine::coalescedPass() {
    co_await passes_.run([this] { return evaluate(); });
}

// One pass. Until the presenter has applied the operations it works on a copy of the ledger, so
// each early return leaves the stored ledger as it was.
asio::awaitable<void> NotificationEngine::evaluate() {
    const NotificationAuthorization authorization = co_await with_.presenter->authorization();
    const std::set<std::string> delivered = co_await with_.presenter->deliveredIdentifiers();
    // Kept for the comparison at the end, which saves only a changed state. A permission answer
    // given during the pass counts as a change too and costs at most a second save.
    const NotificationState before = state_;
    NotificationLedger ledger = state_.ledger;
    const std::vector<std::string> strays = ledger.reconcile(delivered, now());

    std::optional<Planned> result = co_await makePlan(ledger, authorization);
    if (!result) co_return;
    // The first plan serves to find the threads that lack a summary. After the wait the store is
    // read again and the second plan replaces the first whole. It is used even if it still lists
    // threads awaiting one, so a pass waits at most once.
    if (with_.summaries && with_.summaryAllowance > Duration::zero() && !result->second.awaitingSummary.empty()) {
        co_await with_.summaries->awaitSummaries(result->second.awaitingSummary, with_.summaryAllowance);
        result = co_await makePlan(ledger, authorization);
        if (!result) co_return;
    }
    const auto& [input, plan] = *result;

    std::vector<NotificationOperation> operations;
    operations.reserve(strays.size() + plan.operations.size());
    // Strays, the identifiers that reconcile returned, are withdrawn ahead of the plan's own
    // operations.
    for (const std::string& identifier : strays) operations.push_back({NotificationOperation::Withdraw{identifier}});
    operations.insert(operations.end(), plan.operations.begin(), plan.operations.end());
    long posted = 0;
    for (const NotificationOperation& operation : operations) {
        posted += std::holds_alternative<NotificationOperation::Post>(operation.value) ? 1 : 0;
    }
    // Whatever is not a post counts as withdrawn: two strays with a plan of one post and one
    // withdrawal make four operations, one posted and three withdrawn.
    const long withdrawn = static_cast<long>(operations.size()) - posted;

    try {
        co_await with_.presenter->apply(std::move(operations));
    } catch (...) {
        // Cancellation has to travel on; swallowed here, it would look to the caller like a
        // finished pass.
        if (isCancellation(std::current_exception())) throw;
        // The ledger stays as it was, so the next pass plans the same operations again.
        logFailure("Posting notifications failed: %{public}s");
        co_return;
    }
    // Set even when there are no operations, as the badge can change without any post or
    // withdrawal.
    co_await with_.presenter->setBadge(plan.badge);
    if (posted + withdrawn > 0) notifyLog().debug("Notifications: %ld posted, %ld withdrawn", posted, withdrawn);

    // Only the ledger is replaced, so a permission answer recorded while this pass was suspended
    // survives.
    state_.ledger = plan.ledger;
    // Only what this plan restored leaves: threads whose action failed after its read stay.
    for (const ThreadRef& ref : input.restore) restore_.erase(ref);
    // A plan made while the flag was down leaves it alone, so a flag raised after that plan is
    // still there for the next pass.
    if (input.rewritesDisplayed) rewritesDisplayed_ = false;

    using Answer = NotificationPermission::Answer;
    // The offer waits until a plan has held something back, and is made once until resetPermission
    // starts over. It precedes givePrompt, which decides from the stored answer.
    if (plan.suppressed > 0 && std::holds_alternative<NotificationAuthorization::Undetermined>(authorization.value) &&
        settings_.isEnabled && state_.permission.answer == Answer::notAsked) {
        state_.permission.answer = Answer::offered;
    }
    givePrompt(authorization);
    // Comes after givePrompt, which may set saidWhereToTurnOn, so that this save includes it.
    if (!(state_ == before)) with_.storage->saveState(state_);
}

// Returns the input along with the plan, because evaluate must know which restores and which
// rewrite flag this plan took in. No value means that the store could not be read.
asio::awaitable<std::optional<NotificationEngine::Planned>> NotificationEngine::makePlan(
    const NotificationLedger& ledger, NotificationAuthorization authorization) {
    // One clock reading serves both snapshot and planner, so they judge by the same moment.
    const Timestamp at = now();
    std::set<ThreadRef> asked = restore_;
    std::optional<NotificationSnapshot> snapshot;
    try {
        snapshot = co_await with_.mail->snapshot(ledger, with_.spaces, at, std::move(asked));
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
        logFailure("Reading the store for notifications failed: %{public}s");
        co_return std::nullopt;
    }
    // Read after the snapshot: what changed while it was read reaches this plan already.
    NotificationPlanner::Input input{.accountIDs = std::move(snapshot->accountIDs),
                                     .threads = std::move(snapshot->threads),
                                     .unreadMustSee = snapshot->unreadMustSee,
                                     .settings = settings_,
                                     .authorization = authorization,
                                     .now = at,
                                     .restore = restore_,
                                     .rewritesDisplayed = rewritesDisplayed_};
    NotificationPlan plan = NotificationPlanner::plan(input, ledger);
    co_return Planned{std::move(input), std::move(plan)};
}

asio::awaitable<NotificationSettings> NotificationEngine::currentSettings() {
    return isolated([this]() -> asio::awaitable<NotificationSettings> { co_return settings_; });
}

asio::awaitable<void> NotificationEngine::updateSettings(NotificationSettings settings) {
    return isolated([this, settings = std::move(settings)]() -> asio::awaitable<void> {
        if (settings == settings_) co_return;
        // Compared before the assignment below, which would make the two equal. The flag stays up
        // until a plan that saw it has been applied, so a failed pass does not lose the rewrite.
        if (settings.showsContent != settings_.showsContent) rewritesDisplayed_ = true;
        settings_ = settings;
        // Saved before the pass, so the choice is kept even if the pass fails or is cancelled.
        with_.storage->saveSettings(settings_);
        co_await coalescedPass();
    });
}

asio::awaitable<NotificationAuthorization> NotificationEngine::authorization() {
    return isolated([this]() -> asio::awaitable<NotificationAuthorization> {
        co_return co_await with_.presenter->authorization();
    });
}

asio::awaitable<bool> NotificationEngine::requestPermission() {
    return isolated([this]() -> asio::awaitable<bool> {
        using Answer = NotificationPermission::Answer;
        const NotificationAuthorization current = co_await with_.presenter->authorization();
        bool granted = false;
        // A verdict already given is only copied into the stored answer; the desktop is asked to
        // put the question to the user just when it is still undetermined.
        if (std::holds_alternative<NotificationAuthorization::Denied>(current.value)) {
            state_.permission.answer = Answer::declinedInSystem;
        } else if (std::holds_alternative<NotificationAuthorization::Authorized>(current.value)) {
            state_.permission.answer = Answer::accepted;
            granted = true;
        } else {
            granted = co_await with_.presenter->requestAuthorization();
            state_.permission.answer = granted ? Answer::accepted : Answer::declinedInSystem;
        }
        with_.storage->saveState(state_);
        // The pass asks for the authorization afresh, so after a grant it can post what was held
        // back before.
        co_await coalescedPass();
        co_return granted;
    });
}

asio::awaitable<void> NotificationEngine::declinePermission() {
    return isolated([this]() -> asio::awaitable<void> {
        using Answer = NotificationPermission::Answer;
        // Only an open question can be declined: an answer already accepted or declined stays as
        // it is.
        if (state_.permission.answer != Answer::notAsked && state_.permission.answer != Answer::offered) co_return;
        state_.permission.answer = Answer::declinedInApp;
        with_.storage->saveState(state_);
        co_await coalescedPass();
    });
}

asio::awaitable<void> NotificationEngine::resetPermission() {
    return isolated([this]() -> asio::awaitable<void> {
        state_.permission = NotificationPermission{};
        lastPrompt_ = NotificationPrompt::none();
        // Yielded directly, because givePrompt sends nothing once the last prompt was Declined.
        // Setting lastPrompt_ back to none is what lets later prompts through again.
        promptContinuation_.yield(lastPrompt_);
        with_.storage->saveState(state_);
        co_return;
    });
}

asio::awaitable<void> NotificationEngine::updatePrompt(NotificationAuthorization authorization) {
    return isolated([this, authorization]() -> asio::awaitable<void> {
        givePrompt(authorization);
        co_return;
    });
}

void NotificationEngine::givePrompt(const NotificationAuthorization& authorization) {
    using Prompt = NotificationPrompt;
    const Prompt computed = Prompt::decide(authorization, state_.permission);
    // Declined is final until resetPermission, so the flag set below cannot lead to another prompt
    // taking its place. The next check keeps an unchanged prompt from being sent again.
    if (std::holds_alternative<Prompt::Declined>(lastPrompt_.value)) return;
    if (computed == lastPrompt_) return;
    if (std::holds_alternative<Prompt::Declined>(computed.value)) state_.permission.saidWhereToTurnOn = true;
    lastPrompt_ = computed;
    promptContinuation_.yield(computed);
}

asio::awaitable<std::optional<NotificationNavigation>> NotificationEngine::respond(NotificationResponse response,
                                                                                   NotificationTarget target) {
    return isolated([this, response, target = std::move(target)]() -> asio::awaitable<std::optional<NotificationNavigation>> {
        using Navigation = NotificationNavigation;
        if (std::holds_alternative<NotificationResponse::Dismiss>(response.value)) co_return std::nullopt;
        // Opening only navigates: it performs no thread action and starts no pass. Targets other
        // than a thread or a space lead nowhere.
        if (std::holds_alternative<NotificationResponse::Open>(response.value)) {
            if (const auto* thread = std::get_if<NotificationTarget::Thread>(&target.value)) {
                co_return Navigation{Navigation::Thread{.ref = thread->ref, .reply = false}};
            }
            if (const auto* space = std::get_if<NotificationTarget::Space>(&target.value)) {
                co_return Navigation{Navigation::Space{.id = space->id}};
            }
            co_return std::nullopt;
        }
        const auto* thread = std::get_if<NotificationTarget::Thread>(&target.value);
        if (!thread) co_return std::nullopt;
        // Dismiss and Open have returned by now, so an action is expected here; std::get throws
        // std::bad_variant_access for anything else.
        const NotificationAction action = std::get<NotificationResponse::Action>(response.value).action;
        if (action == NotificationAction::reply) co_return Navigation{Navigation::Thread{.ref = thread->ref, .reply = true}};
        // Other buttons, such as retry or copy code, end here without a pass.
        if (action != NotificationAction::archive && action != NotificationAction::markRead) co_return std::nullopt;
        const ThreadRef ref = thread->ref;
        try {
            if (action == NotificationAction::archive) co_await with_.actions->archive(ref);
            else co_await with_.actions->markRead(ref);
        } catch (...) {
            if (isCancellation(std::current_exception())) throw;
            // Not the caller's concern: the pass below puts the notification back.
            logFailure("A notification action failed: %{public}s");
            // Inserted before the pass below, which reads the set while planning. The entry leaves
            // only once a plan that included it has been applied.
            restore_.insert(ref);
        }
        co_await coalescedPass();
        co_return std::nullopt;
    });
}

}  // namespace velmo

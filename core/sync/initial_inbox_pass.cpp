// The first pass of a newly signed-in account, the "Snoozed" label it makes, and the inbox count.
#include <asio/this_coro.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/space_membership.hpp"
#include "core/sync/phase_timer.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// The two COALESCE calls run in opposite directions. A history id already in the row wins over the
// new one, while a new thread total replaces the old one unless the profile gave none.
constexpr std::string_view kInitialPassPinHistory = R"sql(UPDATE account SET history_id = COALESCE(history_id, :historyID), sync_state = 'initial',
  sync_phase = 'inbox', threads_total = COALESCE(:threadsTotal, threads_total)
WHERE id = :id)sql";

// A null count keeps the earlier inbox_total, so a failed count never erases a known number.
constexpr std::string_view kInitialPassInboxSynced = R"sql(UPDATE account SET inbox_synced_at = :now, sync_state = 'idle', sync_phase = 'bodies',
  inbox_total = COALESCE(:inboxTotal, inbox_total)
WHERE id = :id)sql";

constexpr std::string_view kInitialPassSnoozedName = "Snoozed";

// What the pass's two side tasks found; read once each task has ended.
struct InitialPassSideResults {
    // Stays empty when the configuration makes no labels, a user label already has the name, or
    // the creation failed. The pass treats these alike and skips the second label write.
    std::optional<RemoteLabel> snoozed{};
    std::optional<std::int64_t> inboxTotal{};
};

}  // namespace

// The lambda is a plain function that returns the awaitable. initialPassOnStrand takes the account
// by value, so its coroutine frame holds its own copy and does not lean on the capture.
asio::awaitable<SyncReport> SyncEngine::initialPass(Account account) {
    auto onStrand = [this, account = std::move(account)] { return initialPassOnStrand(account); };
    co_return co_await isolated(std::move(onStrand));
}

// Runs the pass in a fixed order: fetch labels and profile, check the mailbox, store labels and
// history id, fetch the head while the two side tasks run, store the head with the count, then
// store the new label. A failure before the head is stored leaves inbox_synced_at untouched, while
// the pinned history id stays for the next attempt.
asio::awaitable<SyncReport> SyncEngine::initialPassOnStrand(Account account) {
    // Made before the first request; its askedAt() goes with each of the three writes below.
    const AnswerWindow window(*this);
    SyncReport report{.kind = SyncReport::Kind::initial};
    PhaseTimer timer;

    co_await accountRow_.setPhase(SyncProgress::Phase::labels);
    const std::vector<RemoteLabel> labels = co_await source_.labels(SyncPriority::sync);
    timer.lap("labels");

    const RemoteProfile profile = co_await source_.profile(SyncPriority::sync);
    if (lowercased(profile.email) != lowercased(account.email)) throw SyncError::accountMismatch();

    // The history id is taken before the inbox is listed and kept once set, so that a pass
    // repeated after a failure reads changes from the first attempt's point on.
    auto pin = [&labels, &profile, id = accountID_](SyncWriter& writer) {
        writer.writeLabels(labels);
        (void)SpaceMembership::adoptLabelSpaces(writer.db(), id);
        writer.db().execute(kInitialPassPinHistory,
                            {{":historyID", profile.historyID}, {":threadsTotal", profile.threadsTotal}, {":id", id}});
    };
    co_await withWriter(account, window.askedAt(), std::move(pin));
    report.labels = static_cast<int>(labels.size());
    timer.lap("profile");

    // The label creation and the inbox count overlap the listing and fetching of the head.
    auto side = std::make_shared<InitialPassSideResults>();
    // Holding self keeps the engine alive while the task runs; labels is copied for the same
    // reason.
    auto createSnoozed = [self = shared_from_this(), labels, side]() -> asio::awaitable<void> {
        side->snoozed = co_await self->ensureSnoozedLabel(labels);
    };
    auto countInbox = [self = shared_from_this(), side]() -> asio::awaitable<void> {
        side->inboxTotal = co_await self->inboxTotal();
    };
    const Task snoozedTask = Task::spawn(strand(), std::move(createSnoozed));
    const Task countTask = Task::spawn(strand(), std::move(countInbox));

    // co_await is not allowed inside a catch handler, so the exception is kept here and the
    // cleanup runs after the handler.
    std::exception_ptr failure;
    try {
        const GmailSource::InboxHead head = co_await source_.inboxHead(SyncPriority::sync);
        timer.lap("list inbox");

        // Threads (or messages) that fail count; missing ones and the problems behind failures
        // do not stop the pass.
        const GmailSource::FetchedInboxHead fetched =
            co_await source_.fetchInboxHead(head.ids, head.byMessage, SyncPriority::sync);
        report.failedItems = fetched.failed;
        timer.lap("fetch threads");

        const Timestamp now = configuration_.now();
        // A side task drops its own failures; the pass waits only for its end.
        co_await countTask.join(WaitErrors::dropped);
        // The threads are written before the row is marked as synced, within one writer call.
        auto storeHead = [&fetched, &side, now, id = accountID_](SyncWriter& writer) {
            for (const RemoteThread& thread : fetched.threads) writer.writeThread(thread);
            writer.db().execute(kInitialPassInboxSynced,
                                {{":now", now.milliseconds}, {":inboxTotal", side->inboxTotal}, {":id", id}});
        };
        const SyncStats stats = co_await withWriter(account, window.askedAt(), std::move(storeHead));
        report.threadsWritten = static_cast<int>(stats.threadsWritten);
        report.threadsDeleted = static_cast<int>(stats.threadsDeleted);
        report.messagesWritten = static_cast<int>(stats.messagesWritten);
        report.messagesDeleted = static_cast<int>(stats.messagesDeleted);
        report.labelChanges = static_cast<int>(stats.labelChanges);
        timer.lap("store");

        // Joined after the head is stored, so a slow label creation does not hold back the inbox.
        co_await snoozedTask.join(WaitErrors::dropped);
        if (side->snoozed) {
            auto storeCreated = [&labels, &side](SyncWriter& writer) {
                // Hands writeLabels the full list with the new label appended, as the first write
                // handed it the full list.
                std::vector<RemoteLabel> all = labels;
                all.push_back(*side->snoozed);
                writer.writeLabels(all);
            };
            co_await withWriter(account, window.askedAt(), std::move(storeCreated));
            report.labels = static_cast<int>(labels.size()) + 1;
            timer.lap("create labels");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No side task outlives the pass.
        snoozedTask.cancel();
        countTask.cancel();
        // After a cancellation, asio makes later awaits in this coroutine throw at once. Without
        // the reset the joins below would not wait for the tasks to end.
        co_await asio::this_coro::reset_cancellation_state();
        co_await snoozedTask.join(WaitErrors::dropped);
        co_await countTask.join(WaitErrors::dropped);
        std::rethrow_exception(failure);
    }

    // Reached just when the pass succeeded, as a failure was rethrown above. Both side tasks have
    // ended by now, so refreshSendAs can throw without leaving one running.
    hasRefreshedLabels_ = true;
    co_await refreshSendAs(account);

    report.phases = std::move(timer.phases);
    // This is the id from the profile; the row may hold an older one from an earlier attempt.
    report.historyID = profile.historyID;
    co_return report;
}

asio::awaitable<std::optional<RemoteLabel>> SyncEngine::ensureSnoozedLabel(std::vector<RemoteLabel> labels) {
    if (!configuration_.createsAppLabels) co_return std::nullopt;
    for (const RemoteLabel& label : labels) {
        // The comparison is exact in letter case, and a system label of this name does not stop
        // the creation.
        if (!label.isSystem && label.name == kInitialPassSnoozedName) co_return std::nullopt;
    }
    try {
        co_return co_await source_.createLabel(std::string(kInitialPassSnoozedName), SyncPriority::sync);
    } catch (...) {
        // A cancellation has to pass through so the task ends as cancelled; other errors cost the
        // account its label but not the pass.
        if (isCancellation(std::current_exception())) throw;
    }
    co_return std::nullopt;
}

// Gives no value when the count fails, which the COALESCE in kInitialPassInboxSynced turns into
// keeping the old total.
asio::awaitable<std::optional<std::int64_t>> SyncEngine::inboxTotal() {
    try {
        co_return co_await source_.inboxThreadCount(SyncPriority::sync);
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
    }
    co_return std::nullopt;
}

// The flag is read through isolated(), as the pass that sets it runs, rather than directly from
// the caller's context.
asio::awaitable<bool> SyncEngine::hasRefreshedLabels() {
    auto onStrand = [this]() -> asio::awaitable<bool> { co_return hasRefreshedLabels_; };
    co_return co_await isolated(std::move(onStrand));
}

}  // namespace velmo

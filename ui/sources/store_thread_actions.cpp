/*
 * Turns triage requests on threads into core mail actions and folds the core's receipts into one
 * receipt for the interface. A space action is first resolved to a label in each account, while
 * the other actions go to the core as a single request. The core receipts stay in a map under the
 * interface receipt's id, written when a request has changed something and taken out by an undo,
 * so an undo works only on the object that made the receipt. Failed core actions travel the other
 * way, through a stream that translates each list back into interface terms.
 */
#include "ui/sources/store_thread_actions.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/actions/action_error.hpp"
#include "core/actions/failed_action.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/store/thread_ref.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/produced_stream.hpp"
#include "platform/random/random_uuid.hpp"
#include "ui/sources/space_label_resolving.hpp"

namespace velmo {

namespace {

// One core request: the action and the threads it is made for, in the order given.
struct ThreadActionsCoreRequest {
    MailAction action;
    std::vector<ThreadRef> targets;
};

// One request per account that has a label for the space, accounts in ascending order; the
// lookups run one after another.
asio::awaitable<std::vector<ThreadActionsCoreRequest>> threadActionsSpaceRequests(
    SpaceLabelResolving& spaces, std::string spaceID, bool adding, const std::vector<ThreadRef>& targets) {
    // The ordered map is what sorts the accounts; within an account the threads keep the order of
    // the call. Targets a2/t2, a1/t1, a2/t3 give a1 with t1, then a2 with t2 and t3.
    std::map<std::string, std::vector<ThreadRef>> byAccount;
    for (const auto& target : targets) byAccount[target.accountID].push_back(target);
    std::vector<ThreadActionsCoreRequest> requests;
    for (auto& group : byAccount) {
        std::optional<std::string> label = co_await spaces.labelForSpace(spaceID, group.first);
        if (!label) continue;  // that account's threads stay out, without a word
        MailAction action = adding ? MailAction{MailAction::AddLabel{.labelID = std::move(*label)}}
                                   : MailAction{MailAction::RemoveLabel{.labelID = std::move(*label)}};
        requests.push_back(ThreadActionsCoreRequest{std::move(action), std::move(group.second)});
    }
    co_return requests;
}

// Needs a non-null error, since rethrowing a null exception pointer is undefined. The rethrow is
// how the type of the error is recovered.
std::string threadActionsUnavailableSentence(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ActionError& actionError) {
        switch (actionError.which()) {
            case ActionError::Case::cannotUnsubscribe:
                return std::string(StoreThreadActions::cannotUnsubscribeSentence);
            case ActionError::Case::snoozeLabelMissing:
                return std::string(StoreThreadActions::snoozeNotReadySentence);
            case ActionError::Case::undoExpired:
                break;
        }
    } catch (...) {
        // Any other error has no sentence of its own: the general one below.
    }
    return std::string(StoreThreadActions::couldNotSaveSentence);
}


// Takes the shared pointers by value so that the coroutine keeps both objects alive for as long as
// it runs, whatever happens to the object that started it. It returns when the core's stream ends,
// when reading or translating throws, or when yield answers false.
asio::awaitable<void> threadActionsRelayFailures(std::shared_ptr<MailActions> actions,
                                                 std::shared_ptr<SpaceLabelResolving> spaces,
                                                 AsyncStream<std::vector<ThreadActionFailure>>::Continuation out) {
    AsyncStream<std::vector<FailedAction>> failed = actions->observeFailedActions();
    try {
        while (std::optional<std::vector<FailedAction>> list = co_await failed.next()) {
            std::vector<ThreadActionFailure> failures;
            failures.reserve(list->size());
            for (const auto& one : *list) failures.push_back(co_await threadActionFailure(one, *spaces));
            if (!out.yield(std::move(failures))) co_return;
        }
    } catch (...) {
        // The core's stream failed: the interface's ends quietly.
    }
}

}  // namespace

asio::awaitable<ThreadActionFailure> threadActionFailure(const FailedAction& failed, SpaceLabelResolving& spaces) {
    // Archive only fills the field until the real action is known; each path below overwrites it.
    ThreadActionFailure failure{.id = failed.id,
                                .thread = ThreadID{failed.target.accountID, failed.target.threadID},
                                .action = ThreadAction::archive(),
                                .reason = failed.reason};
    // The label cases come before the visit because they wait for a lookup, and the visitor is a
    // plain function that cannot co_await.
    if (const auto* added = std::get_if<MailAction::AddLabel>(&failed.action.value)) {
        const std::optional<std::string> space = co_await spaces.spaceForLabel(added->labelID, failed.target.accountID);
        // A label without a space stands in for the space id: Label_Plain with no space gives
        // addToSpace("Label_Plain").
        failure.action = ThreadAction::addToSpace(space.value_or(added->labelID));
        co_return failure;
    }
    if (const auto* removed = std::get_if<MailAction::RemoveLabel>(&failed.action.value)) {
        const std::optional<std::string> space =
            co_await spaces.spaceForLabel(removed->labelID, failed.target.accountID);
        failure.action = ThreadAction::removeFromSpace(space.value_or(removed->labelID));
        co_return failure;
    }
    // The branch is picked at compile time for each alternative, and one without a branch of its
    // own comes out as an archive.
    failure.action = std::visit(
        [](const auto& c) -> ThreadAction {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, MailAction::Trash>) {
                return ThreadAction::trash();
            } else if constexpr (std::is_same_v<Case, MailAction::MarkRead>) {
                return ThreadAction::markRead();
            } else if constexpr (std::is_same_v<Case, MailAction::MarkUnread>) {
                return ThreadAction::markUnread();
            } else if constexpr (std::is_same_v<Case, MailAction::Snooze>) {
                return ThreadAction::snooze(c.until.date());
            } else if constexpr (std::is_same_v<Case, MailAction::Unsubscribe>) {
                return ThreadAction::unsubscribe();
            } else if constexpr (std::is_same_v<Case, MailAction::MoveToInbox> ||
                                 std::is_same_v<Case, MailAction::Unsnooze> ||
                                 std::is_same_v<Case, MailAction::RestoreFromTrash>) {
                return ThreadAction::returnToInbox();
            } else {
                // Archive; the label cases were taken above.
                return ThreadAction::archive();
            }
        },
        failed.action.value);
    co_return failure;
}

StoreThreadActions::StoreThreadActions(std::shared_ptr<MailActions> actions,
                                       std::shared_ptr<SpaceLabelResolving> spaces, asio::any_io_executor executor)
    : actions_(std::move(actions)),
      spaces_(std::move(spaces)),
      executor_(executor ? std::move(executor) : AsyncRuntime::shared().workers()) {}

std::optional<MailAction> StoreThreadActions::plainCoreAction(const ThreadAction& action) {
    return std::visit(
        [](const auto& c) -> std::optional<MailAction> {
            using Case = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Case, ThreadAction::Archive>) {
                return MailAction{MailAction::Archive{}};
            } else if constexpr (std::is_same_v<Case, ThreadAction::Trash>) {
                return MailAction{MailAction::Trash{}};
            } else if constexpr (std::is_same_v<Case, ThreadAction::MarkRead>) {
                return MailAction{MailAction::MarkRead{}};
            } else if constexpr (std::is_same_v<Case, ThreadAction::MarkUnread>) {
                return MailAction{MailAction::MarkUnread{}};
            } else if constexpr (std::is_same_v<Case, ThreadAction::Snooze>) {
                // The core action holds whole milliseconds, so the date is rounded: 12,345.6 ms
                // becomes 12,346 and 12,345.4 ms becomes 12,345.
                return MailAction{MailAction::Snooze{.until = Timestamp::fromDate(c.until)}};
            } else if constexpr (std::is_same_v<Case, ThreadAction::ReturnToInbox>) {
                // Bringing a thread back to the inbox is what waking a snoozed one does.
                return MailAction{MailAction::Unsnooze{}};
            } else if constexpr (std::is_same_v<Case, ThreadAction::Unsubscribe>) {
                return MailAction{MailAction::Unsubscribe{}};
            } else {
                // Only the two space actions get here; perform takes them out before asking.
                return std::nullopt;
            }
        },
        action.value);
}

asio::awaitable<ThreadActionOutcome> StoreThreadActions::perform(ThreadAction action, std::vector<ThreadID> threads) {
    if (threads.empty()) co_return ThreadActionOutcome::unchanged();
    std::vector<ThreadRef> targets;
    targets.reserve(threads.size());
    for (const auto& thread : threads) targets.push_back(ThreadRef{thread.accountID, thread.threadID});

    std::vector<ThreadActionsCoreRequest> requests;
    // The pointers added and removed lead into action, so action must stay unmoved until the
    // requests are built.
    if (const auto* added = std::get_if<ThreadAction::AddToSpace>(&action.value)) {
        requests = co_await threadActionsSpaceRequests(*spaces_, added->spaceID, true, targets);
    } else if (const auto* removed = std::get_if<ThreadAction::RemoveFromSpace>(&action.value)) {
        requests = co_await threadActionsSpaceRequests(*spaces_, removed->spaceID, false, targets);
    } else if (std::optional<MailAction> plain = plainCoreAction(action)) {
        // One request carries the threads of all accounts, so an archive across three accounts is
        // one core action with one receipt.
        requests.push_back(ThreadActionsCoreRequest{std::move(*plain), std::move(targets)});
    }
    if (requests.empty()) co_return ThreadActionOutcome::unchanged();

    std::vector<ActionReceipt> made;
    std::exception_ptr error;
    // The first failure stops the loop: with accounts a1, a2 and a3, a failure for a2 leaves a1
    // applied and a3 untried.
    for (auto& request : requests) {
        try {
            made.push_back(co_await actions_->perform(std::move(request.action), std::move(request.targets)));
        } catch (...) {
            error = std::current_exception();
            break;
        }
    }

    // The receipts may name fewer threads than were asked for: archiving an already archived
    // thread adds none, and the outcome is then unchanged.
    std::vector<ThreadID> changed;
    for (const auto& receipt : made) {
        for (const auto& target : receipt.targets()) changed.push_back(ThreadID{target.accountID, target.threadID});
    }
    if (changed.empty()) {
        if (error) co_return ThreadActionOutcome::unavailable(threadActionsUnavailableSentence(error));
        co_return ThreadActionOutcome::unchanged();
    }
    // Requests already made for earlier accounts stay applied when a later one fails; the receipt
    // covers them, so they can still be undone.
    Timestamp earliest = made.front().undoableUntil;
    // The merged receipt promises only the time in which every part can be undone: deadlines of
    // 10,000 and 11,000 give 10,000.
    for (const auto& receipt : made) earliest = std::min(earliest, receipt.undoableUntil);
    ThreadActionReceipt receipt{.id = randomUpperCaseUUID(),
                                .action = std::move(action),
                                .threads = std::move(changed),
                                .undoableUntil = earliest.date()};
    // Stored before the outcome is returned, so that an undo made at once finds the entry. The
    // vector made is given away here, after its last read.
    keepReceipts(receipt.id, std::move(made), actions_->clock().now());
    co_return ThreadActionOutcome::done(std::move(receipt));
}

// Entries that are not undone are cleared only by a later call of this method. A deadline equal to
// now still counts as open; with deadlines 10,000 and 11,000 the entry survives at 10,500 and goes
// at 11,001.
void StoreThreadActions::keepReceipts(const std::string& id, std::vector<ActionReceipt> receipts, Timestamp now) {
    std::lock_guard lock(mutex_);
    std::erase_if(receipts_, [now](const auto& entry) {
        return std::all_of(entry.second.begin(), entry.second.end(),
                           [now](const ActionReceipt& kept) { return kept.undoableUntil < now; });
    });
    receipts_.insert_or_assign(id, std::move(receipts));
}

// An id that is unknown, already used or cleared finds no receipts and gives false. Otherwise one
// core undo that succeeds is enough for true.
asio::awaitable<bool> StoreThreadActions::undo(ThreadActionReceipt receipt) {
    std::vector<ActionReceipt> receipts;
    {
        std::lock_guard lock(mutex_);
        const auto found = receipts_.find(receipt.id);
        if (found != receipts_.end()) {
            // Taking the entry out under the lock lets just one of several simultaneous undos have
            // it. The entry is gone whether or not the core undo succeeds, so a second call with
            // the same id asks the core nothing.
            receipts = std::move(found->second);
            receipts_.erase(found);
        }
    }
    bool undone = false;
    for (auto made = receipts.rbegin(); made != receipts.rend(); ++made) {
        try {
            co_await actions_->undo(*made);
            undone = true;
        } catch (...) {
            // Past its window, most likely; the others are still tried.
        }
    }
    co_return undone;
}

AsyncStream<std::vector<ThreadActionFailure>> StoreThreadActions::failures() {
    using Continuation = AsyncStream<std::vector<ThreadActionFailure>>::Continuation;
    // The producer holds copies of the shared pointers rather than this, so a running stream does
    // not depend on the lifetime of this object.
    auto producer = [actions = actions_, spaces = spaces_](Continuation out) {
        return threadActionsRelayFailures(actions, spaces, std::move(out));
    };
    return produceStream<std::vector<ThreadActionFailure>>(executor_, std::move(producer));
}

asio::awaitable<void> StoreThreadActions::retry(std::vector<std::string> failureIDs) {
    try {
        // The effect shows in the lists that failures delivers, not here.
        co_await actions_->retry(std::move(failureIDs));
    } catch (...) {
        // Retrying reports nothing.
    }
}

asio::awaitable<void> StoreThreadActions::dismiss(std::vector<std::string> failureIDs) {
    try {
        co_await actions_->dismiss(std::move(failureIDs));
    } catch (...) {
        // Dismissing reports nothing.
    }
}

}  // namespace velmo

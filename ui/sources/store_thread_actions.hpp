#pragma once
// Triage over the core's mail actions: one interface request becomes one core request per
// action (one per account for the space actions, whose labels differ by account), and one
// interface receipt undoes all of them.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/action_receipt.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {

class MailActions;
class SpaceLabelResolving;
struct FailedAction;

// A failed core action in interface terms: a label names the space it carries, or itself when it
// carries none; an unsnooze or a restore from the trash is a move to the inbox.
asio::awaitable<ThreadActionFailure> threadActionFailure(const FailedAction& failed, SpaceLabelResolving& spaces);

class StoreThreadActions final : public ThreadActions {
public:
    // The sentences of `unavailable` outcomes.
    static constexpr std::string_view cannotUnsubscribeSentence = "This mail offers no way to unsubscribe.";
    static constexpr std::string_view snoozeNotReadySentence = "Snooze isn\u2019t ready for this account yet.";
    static constexpr std::string_view couldNotSaveSentence = "Couldn\u2019t save that change.";

    // `executor` runs the failures streams' tasks; the shared workers when empty.
    StoreThreadActions(std::shared_ptr<MailActions> actions, std::shared_ptr<SpaceLabelResolving> spaces,
                       asio::any_io_executor executor = {});

    // The core action of every interface action but the two space actions, which name a label per
    // account instead of the space.
    [[nodiscard]] static std::optional<MailAction> plainCoreAction(const ThreadAction& action);

    // When a space action's request for a later account fails, those made for earlier accounts
    // stay applied and queued: the outcome is then `done` with a receipt of what was applied, so
    // that it can still be undone, or `unavailable` when nothing was.
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override;
    // Undoes the receipt's core requests, the last one made first; a core undo that fails does
    // not stop the others.
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override;
    // Each call subscribes to the core's failed actions on its own; the stream ends quietly when
    // the core's does or fails.
    AsyncStream<std::vector<ThreadActionFailure>> failures() override;
    asio::awaitable<void> retry(std::vector<std::string> failureIDs) override;
    asio::awaitable<void> dismiss(std::vector<std::string> failureIDs) override;

private:
    // The core receipts behind `id`, after dropping every entry all of whose deadlines lie before
    // `now`.
    void keepReceipts(const std::string& id, std::vector<ActionReceipt> receipts, Timestamp now);

    const std::shared_ptr<MailActions> actions_;
    const std::shared_ptr<SpaceLabelResolving> spaces_;
    const asio::any_io_executor executor_;

    std::mutex mutex_;  // guards receipts_ only; never held across a wait
    std::map<std::string, std::vector<ActionReceipt>> receipts_;
};

}  // namespace velmo

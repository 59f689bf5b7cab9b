#pragma once
// Runs the on-device language model over recent mail in the background: for the newest message of
// every recent unread inbox thread it stores a one-line summary and three sorting answers in
// `thread_summary`, which the notifications show and the stack rules read. Switched by one
// persisted setting; works only while the model says it is available.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictation/on_device_help_settings.hpp"
#include "core/dictation/on_device_model.hpp"
#include "core/notifications/notification_summary_awaiting.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/coalesced_passes.hpp"
#include "platform/async/uptime_clock.hpp"

namespace velmo {

class Connection;

// An actor: its passes never overlap, and requests made during one make it go round once more.
// Made through std::make_shared, since the awaiter starts passes that keep it alive.
class OnDeviceHelp final : public Actor,
                           public NotificationSummaryAwaiting,
                           public std::enable_shared_from_this<OnDeviceHelp> {
public:
    // The awaiter's interval between two looks at the table.
    static constexpr std::chrono::milliseconds kPollInterval{25};

    // The candidate query of one account; "{stacks}" stands for the quoted stack names. Its
    // arguments are the account id, the earliest last activity excluded, the account's address
    // lower-cased and the most rows.
    static constexpr std::string_view kCandidateQuery = R"sql(SELECT t.id AS thread_id, t.subject AS subject, m.id AS message_id,
       m.from_addr AS from_addr, b.text AS text
FROM thread t
JOIN message m ON m.account_id = t.account_id AND m.id = (
    SELECT id FROM message WHERE account_id = t.account_id AND thread_id = t.id
    ORDER BY date DESC, id DESC LIMIT 1)
JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id
LEFT JOIN thread_summary s ON s.account_id = t.account_id AND s.thread_id = t.id
WHERE t.account_id = ? AND t.in_inbox = 1
  AND t.stack IN ({stacks})
  AND t.last_date > ?
  AND t.is_unread = 1 AND b.text IS NOT NULL AND b.text <> ''
  AND (s.message_id IS NULL OR s.message_id <> m.id)
  AND (m.from_addr IS NULL OR lower(json_extract(m.from_addr, '$.email')) <> ?)
ORDER BY t.last_date DESC
LIMIT ?)sql";

    // One mail chosen for the model: the newest message of its thread.
    struct Pending {
        std::string accountID;
        std::string threadID;
        std::string messageID;
        OnDeviceMail mail;

        bool operator==(const Pending&) const = default;
    };

    struct Collaborators {
        Store store;
        OnDeviceModel model;
        std::shared_ptr<OnDeviceHelpStorage> storage;
        Clock clock = systemClock();
        // Only whole seconds count.
        Duration recentWindow = std::chrono::hours(24);
        std::int64_t batch = 20;
        // With them each stored answer re-stacks its thread; without them nothing is re-stacked.
        std::optional<SystemLabels> labels{};
        // The awaiter's clock and sleep, which keep counting while the machine is suspended.
        Uptime uptime = systemUptime();
        Sleep sleep = systemUptimeSleep();
    };

    // Reads the setting once from the storage.
    OnDeviceHelp(const asio::any_io_executor& executor, Collaborators collaborators);

    // Asked of the model anew at every read.
    [[nodiscard]] OnDeviceAvailability availability() const;
    [[nodiscard]] asio::awaitable<OnDeviceHelpSettings> currentSettings();
    // The current value changes nothing. Another is saved; off then deletes every stored answer
    // (re-stacking what they lifted, with labels), on runs a pass.
    asio::awaitable<void> setEnabled(bool isEnabled);
    // A pass now, then one after every committed change of the mail tables (a burst folded into
    // one), until cancelled or the change stream ends.
    asio::awaitable<void> run();
    // One pass; returns at once when a pass is running, which then goes round once more.
    asio::awaitable<void> refresh();
    // Whether a pass is running now.
    [[nodiscard]] asio::awaitable<bool> isProcessing();
    // Returns once every thread has a current summary, at the first look after the allowance has
    // passed, or at once when there is nothing to wait for. Starts a pass at every look that
    // finds none running. Never throws but the caller's cancellation.
    asio::awaitable<void> awaitSummaries(std::vector<ThreadRef> refs, Duration allowance) override;

    // Up to `batch` mails, account by account in the table's order, each account's newest first.
    [[nodiscard]] static std::vector<Pending> pendingMails(Connection& db, Timestamp since, std::int64_t batch);
    // kCandidateQuery with the stack list filled in, made once.
    [[nodiscard]] static const std::string& candidateQuery();

private:
    asio::awaitable<void> coalescedPass();
    asio::awaitable<void> process();
    // Stores one mail's answers; false when the write failed.
    asio::awaitable<bool> store(const Pending& pending, std::optional<std::string> summary,
                                std::optional<OnDeviceSignals> answers, Timestamp createdAt);
    asio::awaitable<bool> mayWork() const;
    [[nodiscard]] Timestamp now() const;

    Collaborators with_;
    std::int64_t recentWindowMilliseconds_;
    OnDeviceHelpSettings settings_;
    CoalescedPasses passes_;
};

}  // namespace velmo

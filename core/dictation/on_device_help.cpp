/*
 * Feeds recent mail to the on-device model and stores what it answers, one row per mail. Switching
 * on, a table change, a refresh and a waiting caller all lead to the same coalesced pass. A pass
 * picks a batch in a store read, asks the summariser and then the classifier about each mail, and
 * writes the row before moving on. The setting lives on the actor's strand and can change while a
 * pass is suspended, so it is checked again after the waits. Store failures other than
 * cancellation are logged and left to a later trigger.
 */
#include "core/dictation/on_device_help.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/dictation/detail/dictation_logger.hpp"
#include "core/queries/restacking.hpp"
#include "core/queries/thread_summaries.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/stack.hpp"
#include "core/store/thread_summary_record.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/stream_watch.hpp"
#include "platform/async/task.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Logs a failure by its type's name alone: its text may quote mail.
void logOnDeviceFailure(std::string_view format) {
    // Works only inside a catch block, since std::current_exception() is null elsewhere.
    detail::dictationLogger().error(format, thrownTypeName(std::current_exception()));
}

// Asio shares one cancellation state between a coroutine and those it awaits directly, so this
// helper sees the cancellation of its caller.
asio::awaitable<bool> onDeviceCancelled() {
    co_return (co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none;
}

// "Name <address>", or the address alone; none for a column that is NULL or does not read.
std::optional<std::string> senderOf(const std::optional<std::string>& column) {
    if (!column) return std::nullopt;
    try {
        // Both malformed JSON and a value of the wrong shape throw a type derived from this
        // exception, so one bad column costs the sender and not the whole batch.
        const MailAddress address = nlohmann::json::parse(*column).get<MailAddress>();
        if (address.name) return *address.name + " <" + address.email + ">";
        return address.email;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// The later initialisers read with_ because the parameter has been moved from, so with_ must stay
// declared before them. The window is cut to whole seconds: 1500 ms becomes 1 second, hence 1000
// ms.
OnDeviceHelp::OnDeviceHelp(const asio::any_io_executor& executor, Collaborators collaborators)
    : Actor(executor),
      with_(std::move(collaborators)),
      recentWindowMilliseconds_(std::chrono::duration_cast<std::chrono::seconds>(with_.recentWindow).count() * 1000),
      settings_(with_.storage->load()) {}

OnDeviceAvailability OnDeviceHelp::availability() const { return with_.model.checkAvailability(); }

Timestamp OnDeviceHelp::now() const { return Timestamp::fromDate(with_.clock()); }

asio::awaitable<OnDeviceHelpSettings> OnDeviceHelp::currentSettings() {
    return isolated([this]() -> asio::awaitable<OnDeviceHelpSettings> { co_return settings_; });
}

// The new value is set and saved before anything is awaited. A pass suspended in the model
// therefore sees a switch-off when it resumes, and the choice holds even if the deletion fails.
asio::awaitable<void> OnDeviceHelp::setEnabled(bool isEnabled) {
    return isolated([this, isEnabled]() -> asio::awaitable<void> {
        if (isEnabled == settings_.isEnabled) co_return;
        settings_.isEnabled = isEnabled;
        with_.storage->save(settings_);
        if (isEnabled) {
            co_await coalescedPass();
            co_return;
        }
        const std::optional<SystemLabels>& labels = with_.labels;
        auto forget = [&labels](Connection& db) {
            if (labels) forgetOnDeviceAnswers(db, *labels);
            else ThreadSummaryRecord::deleteAll(db);
        };
        try {
            co_await with_.store.write(forget);
        } catch (...) {
            // Cancellation must reach the caller; any other failure ends here, with the help
            // already switched off.
            if (isCancellation(std::current_exception())) throw;
            // The rows stay; the next switch-off tries again.
            logOnDeviceFailure("Deleting the on-device summaries failed: %{public}s");
        }
    });
}

// The watched tables leave out thread_summary, so storing a summary row does not by itself wake
// the loop.
asio::awaitable<void> OnDeviceHelp::run() {
    return isolated([this]() -> asio::awaitable<void> {
        // Opened before the first pass, so that mail committed while it runs is not missed.
        AsyncStream<std::monostate> changes = with_.store.changes({"thread", "message", "message_body"});
        co_await coalescedPass();
        for (;;) {
            if (!co_await nextUntilCancelled(changes) || co_await onDeviceCancelled()) co_return;
            co_await coalescedPass();
        }
    });
}

asio::awaitable<void> OnDeviceHelp::refresh() {
    return isolated([this]() -> asio::awaitable<void> { co_await coalescedPass(); });
}

// Read on the strand, where passes_ is also changed, so the answer is consistent but may be
// outdated once the caller has it.
asio::awaitable<bool> OnDeviceHelp::isProcessing() {
    return isolated([this]() -> asio::awaitable<bool> { co_return passes_.isRunning(); });
}

// Every trigger must come through here, or two passes could ask the model about the same mail at
// once. The closure holds a bare this, so the actor has to outlive the pass.
asio::awaitable<void> OnDeviceHelp::coalescedPass() {
    co_await passes_.run([this] { return process(); });
}

// Reads settings_ directly, so it must be called on the strand.
asio::awaitable<bool> OnDeviceHelp::mayWork() const {
    if (!settings_.isEnabled || !availability().isAvailable()) co_return false;
    co_return !co_await onDeviceCancelled();
}

// Goes on batch by batch until nothing is left. With 45 mails waiting and a batch of 20, it takes
// 20, 20 and 5, and the fourth choice comes back empty. This ends because a stored row takes its
// message out of the candidate query.
asio::awaitable<void> OnDeviceHelp::process() {
    if (!co_await mayWork()) co_return;
    for (;;) {
        // Worked out anew for each batch, so that a long pass does not go on with mail that has
        // since left the window.
        const Timestamp since{now().milliseconds - recentWindowMilliseconds_};
        const std::int64_t batch = with_.batch;
        // Captures copies, so the database read does not touch the actor's state.
        auto choose = [since, batch](Connection& db) { return pendingMails(db, since, batch); };
        std::vector<Pending> pending;
        try {
            pending = co_await with_.store.read(choose);
        } catch (...) {
            if (isCancellation(std::current_exception())) throw;
            // The next trigger tries again.
            logOnDeviceFailure("Choosing mail for the on-device model failed: %{public}s");
            co_return;
        }
        if (pending.empty()) co_return;
        bool storedAny = false;
        for (const Pending& mail : pending) {
            // Asked before each mail, so a switch-off, a lost model or a cancellation costs at
            // most the mail in hand.
            if (!co_await mayWork()) co_return;
            // Either answer may be missing. The row is stored all the same, which keeps the pass
            // from asking about this message again and again.
            std::optional<std::string> summary = co_await with_.model.summarizer->summarize(mail.mail);
            std::optional<OnDeviceSignals> answers = co_await with_.model.classifier->classify(mail.mail);
            const Timestamp createdAt = now();
            // The setting may have changed while the model worked.
            if (!settings_.isEnabled) co_return;
            if (co_await store(mail, std::move(summary), answers, createdAt)) storedAny = true;
        }
        // A cycle that stored nothing would choose the same mail again.
        if (!storedAny || !co_await mayWork()) co_return;
    }
}

// Both steps share one write, the row first because re-stacking reads the stored answers. The
// closure refers to locals of this coroutine, which stay alive because the write is awaited here.
asio::awaitable<bool> OnDeviceHelp::store(const Pending& pending, std::optional<std::string> summary,
                                          std::optional<OnDeviceSignals> answers, Timestamp createdAt) {
    const ThreadSummaryRecord row = ThreadSummaryRecord::made(pending.accountID, pending.threadID, pending.messageID,
                                                              std::move(summary), answers, createdAt);
    const std::optional<SystemLabels>& labels = with_.labels;
    auto write = [&row, &labels](Connection& db) {
        MailRecords::upsert(db, row);
        if (labels) restackThread(db, row.accountID, row.threadID, *labels);
    };
    try {
        co_await with_.store.write(write);
        co_return true;
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
        // The mail keeps no row, so a later pass chooses it again.
        logOnDeviceFailure("Storing an on-device summary failed: %{public}s");
        co_return false;
    }
}

asio::awaitable<void> OnDeviceHelp::awaitSummaries(std::vector<ThreadRef> refs, Duration allowance) {
    return isolated([this, refs = std::move(refs), allowance]() -> asio::awaitable<void> {
        if (allowance <= Duration::zero() || refs.empty() || !settings_.isEnabled || !availability().isAvailable()) {
            co_return;
        }
        // Fixed once, so slow reads and sleeps eat into the allowance and do not extend it.
        const Duration deadline = with_.uptime() + allowance;
        // Stops at the first thread without a current summary, since one is enough to go on
        // waiting.
        auto missing = [&refs](Connection& db) {
            for (const ThreadRef& ref : refs) {
                if (!currentSummary(db, ref.accountID, ref.threadID)) return true;
            }
            return false;
        };
        for (;;) {
            const Duration left = deadline - with_.uptime();
            // Checked before the read. An allowance of 60 ms gives looks at about 0, 25 and 50 ms,
            // then a sleep of the 10 ms left, after which this returns.
            if (left <= Duration::zero() || co_await onDeviceCancelled()) co_return;
            try {
                if (!co_await with_.store.read(missing)) co_return;
            } catch (...) {
                if (isCancellation(std::current_exception())) co_return;
                // The caller reads the rows itself; it announces without the summaries.
                logOnDeviceFailure("Reading the on-device summaries failed: %{public}s");
                co_return;
            }
            // A running pass is left alone, as asking again at every look would make it go round
            // once more each time. The spawned task holds a shared pointer, so the actor must be
            // owned by one; shared_from_this() throws otherwise.
            if (!passes_.isRunning()) {
                // Not awaited: the look goes on while the pass runs.
                Task::spawn(strand(), [self = shared_from_this()] { return self->refresh(); });
            }
            // A cancelled sleep ends the wait at the next look.
            static_cast<void>(co_await sleptOut(with_.sleep, std::min<Duration>(left, kPollInterval)));
        }
    });
}

// SQL cannot bind a list to one parameter, so the stack names are spliced into the text. They come
// from the enumeration and never from mail or user input.
const std::string& OnDeviceHelp::candidateQuery() {
    static const std::string query = [] {
        std::string stacks;
        for (const Stack stack : {Stack::mustSee, Stack::fyi, Stack::low}) {
            if (!stacks.empty()) stacks += ", ";
            stacks += "'" + std::string(rawValue(stack)) + "'";
        }
        std::string text(kCandidateQuery);
        const std::string_view placeholder = "{stacks}";
        // The placeholder must stay in the query: without it find() gives npos and replace()
        // throws std::out_of_range.
        text.replace(text.find(placeholder), placeholder.size(), stacks);
        return text;
    }();
    return query;
}

// The batch limits each account's query as well as the total. With a batch of 20, a first account
// giving 15 and a second giving 20 make 35, which is cut to 20, so earlier accounts come first.
std::vector<OnDeviceHelp::Pending> OnDeviceHelp::pendingMails(Connection& db, Timestamp since, std::int64_t batch) {
    const std::vector<Account> accounts = MailRecords::fetchAll<Account>(db, "SELECT * FROM account");
    std::vector<Pending> pending;
    for (const Account& account : accounts) {
        if (static_cast<std::int64_t>(pending.size()) >= batch) break;
        // SQLite's lower() folds A to Z alone; the address is folded the same way, so that the two
        // sides of the comparison agree.
        forEachRowInOrder(db, candidateQuery(), {account.id, since.milliseconds, asciiLowercased(account.email), batch},
                          [&](const Row& row) {
                              // The indexes follow the column order of the SELECT. Text is read as
                              // not null because the query drops empty and NULL bodies, while
                              // sender and subject may be missing.
                              pending.push_back(Pending{.accountID = account.id,
                                                        .threadID = row.text(0),
                                                        .messageID = row.text(2),
                                                        .mail = OnDeviceMail{.sender = senderOf(row.optionalText(3)),
                                                                             .subject = row.optionalText(1),
                                                                             .text = row.text(4)}});
                          });
    }
    // The clamp keeps a negative batch from turning into a huge size in the cast; such a batch
    // gives no mail.
    if (static_cast<std::int64_t>(pending.size()) > batch) pending.resize(static_cast<std::size_t>(std::max<std::int64_t>(batch, 0)));
    return pending;
}

}  // namespace velmo

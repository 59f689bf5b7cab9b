/*
 * Builds the notification snapshot from the store in stages that depend on each other. The
 * accounts come first, then the thread rows found through each account's window or named by the
 * ledger and the restore set, merged in one map. Spaces are resolved in a single call for the
 * unread inbox rows, and only then is each row turned into a notifiable thread, with the further
 * queries run where they apply. All of it reads through the one connection passed in.
 */
#include "core/notifications/notification_reader.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/notifications/notification_space_resolving.hpp"
#include "core/queries/login_secret_query.hpp"
#include "core/queries/thread_summaries.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/stack.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo {

namespace {

constexpr std::string_view kReaderAccounts = "SELECT id, email FROM account";

// The id settles ties: of two messages with the same date, the one with the greater id counts as
// the newest.
constexpr std::string_view kNewestSender =
    "SELECT from_addr FROM message WHERE account_id = ? AND thread_id = ?\n"
    "ORDER BY date DESC, id DESC LIMIT 1";

// Only the stored address is folded here, so the address bound last must already be lower case, as
// lowercasedAddress leaves it.
constexpr std::string_view kUserTookPart =
    "SELECT EXISTS(\n"
    "  SELECT 1 FROM message WHERE account_id = ? AND thread_id = ?\n"
    "    AND lower(json_extract(from_addr, '$.email')) = ?)";

// Applies to each account separately, because the window query runs once per account.
constexpr std::int64_t kWindowLimit = 1000;
// A sign-in secret is offered for mail at most this old, or at most this far ahead of the clock.
constexpr double kSecretMaxAge = 900;
constexpr double kSecretMaxAhead = 300;

// Gives the stacks as a quoted, comma-separated SQL list. The raw names go into the text as they
// are, so none may contain a single quote.
std::string quotedStacks() {
    std::string list;
    for (const Stack stack : {Stack::mustSee, Stack::fyi, Stack::low}) {
        if (!list.empty()) list += ", ";
        list += "'";
        list += rawValue(stack);
        list += "'";
    }
    return list;
}

// Built once per process from the stacks' raw names; a function-local static is safe to first
// use from several threads.
const std::string& windowQuery() {
    // Both in_inbox values are accepted, so archived threads reach the snapshot too. The date
    // comparison is strict: a thread dated exactly at the floor stays out. The parameters are the
    // account, the floor in milliseconds and the row limit, in that order.
    static const std::string query = "SELECT * FROM thread\nWHERE account_id = ? AND in_inbox IN (0, 1)\n  AND stack IN (" +
                                     quotedStacks() + ")\n  AND last_date > ?\nORDER BY last_date DESC\nLIMIT ?";
    return query;
}

// Has no floor and no limit, so the count can exceed the number of must-see threads in the
// snapshot.
const std::string& unreadMustSeeQuery() {
    static const std::string query =
        "SELECT COUNT(*) FROM thread\nWHERE account_id IN (SELECT id FROM account) AND in_inbox = 1\n  AND stack = '" +
        std::string(rawValue(Stack::mustSee)) + "' AND is_unread = 1";
    return query;
}

std::string lowercasedAddress(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char holding a non-ASCII byte can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<MailAddress> readNewestSender(Connection& db, const ThreadRef& ref) {
    std::optional<std::string> json = fetchTextInOrder(db, kNewestSender, {ref.accountID, ref.threadID});
    return decodeAddressColumn(json);
}

bool tookPart(Connection& db, const ThreadRef& ref, const std::string& address) {
    std::optional<std::int64_t> exists;
    forEachRowInOrder(db, kUserTookPart, {ref.accountID, ref.threadID, address},
                      [&](const Row& row) { exists = row.optionalInt64(0); });
    return exists.value_or(0) != 0;
}

// The costly facts of an unread inbox thread of an account whose own address is `address`.
void fillFresh(Connection& db, NotifiableThread& thread, const MailThread& row, const std::string& address,
               Timestamp now) {
    const std::optional<MailAddress> newest = readNewestSender(db, thread.ref);
    // The account's address was lowercased when it was read, so only the sender's needs folding.
    // With no newest sender this is false.
    thread.newestIsFromUser = newest && lowercasedAddress(newest->email) == address;
    thread.userTookPart = tookPart(db, thread.ref, address);
    if (newest) {
        // Kept even when it is the user, in the spelling the message has; newestIsFromUser tells
        // the two cases apart.
        thread.sender = newest;
    } else {
        // Without a newest sender, the first participant other than the user stands in. If each
        // participant is the user, the sender stays unset.
        for (const MailAddress& participant : row.participants()) {
            if (lowercasedAddress(participant.email) == address) continue;
            thread.sender = participant;
            break;
        }
    }
    if (std::optional<ThreadSummaryRecord> summary = currentSummary(db, thread.ref.accountID, thread.ref.threadID)) {
        thread.summaryLine = summary->summary;
    }
    if (thread.newestIsFromUser) return;
    // Age in seconds, negative for mail dated ahead of the clock. 899 passes and 900 does not;
    // -300 passes and -301 does not. Dividing as doubles keeps the fraction, so mail 300.5 seconds
    // ahead is refused, where whole seconds would cut it to 300 and let it through.
    const double age = static_cast<double>(now.milliseconds) / 1000 - static_cast<double>(thread.lastDate.milliseconds) / 1000;
    if (age < -kSecretMaxAhead || age >= kSecretMaxAge) return;
    const std::chrono::system_clock::time_point clock{std::chrono::milliseconds(now.milliseconds)};
    if (std::optional<LoginSecret> secret = LoginSecretQuery::secret(db, thread.ref.accountID, thread.ref.threadID, clock)) {
        thread.loginSecret = secret->kind();
    }
}

}  // namespace

NotificationSnapshot NotificationReader::snapshot(Connection& db, const NotificationLedger& ledger,
                                                  const NotificationSpaceResolving& spaces, Timestamp now,
                                                  const std::set<ThreadRef>& restore) {
    std::map<std::string, std::string> addresses;
    forEachRowInOrder(db, kReaderAccounts, {}, [&](const Row& row) {
        addresses.insert_or_assign(row.text(0), lowercasedAddress(row.text(1)));
    });

    // Keyed by reference, so a thread found both through the window and by tracking appears once,
    // and the snapshot lists threads in reference order.
    std::map<ThreadRef, MailThread> rows;
    for (const auto& entry : addresses) {
        const auto floor = ledger.floors.find(entry.first);
        // An account without a floor is measured from now, so its existing mail stays out unless
        // it is dated later than that.
        const Timestamp after = floor == ledger.floors.end() ? now : floor->second;
        forEachRowInOrder(db, windowQuery(), {entry.first, after.milliseconds, kWindowLimit}, [&](const Row& row) {
            MailThread thread = MailThread::fromRow(row);
            // Copies the ids first, because the row that owns these strings is moved into the map
            // next.
            ThreadRef ref{thread.accountID, thread.id};
            rows.insert_or_assign(std::move(ref), std::move(thread));
        });
    }
    std::set<ThreadRef> tracked = restore;
    for (const auto& entry : ledger.posted) tracked.insert(entry.first);
    for (const auto& entry : ledger.summaries) tracked.insert(entry.second.threads.begin(), entry.second.threads.end());
    for (const ThreadRef& ref : tracked) {
        if (rows.contains(ref)) continue;
        // A tracked thread that is no longer stored is left out, so it is simply absent from the
        // snapshot.
        if (std::optional<MailThread> thread = MailThread::fetchOne(db, ref.accountID, ref.threadID)) {
            rows.insert_or_assign(ref, std::move(*thread));
        }
    }

    std::vector<ThreadRef> fresh;
    for (const auto& [ref, row] : rows) {
        if (row.isUnread && row.inInbox) fresh.push_back(ref);
    }
    const std::map<ThreadRef, std::vector<NotificationSpace>> spacesByThread = spaces.spaces(fresh, db);

    NotificationSnapshot snapshot;
    snapshot.threads.reserve(rows.size());
    for (const auto& [ref, row] : rows) {
        NotifiableThread thread{.ref = ref,
                                .stack = row.stack,
                                .isUnread = row.isUnread,
                                .inInbox = row.inInbox,
                                .lastDate = row.lastDate,
                                .subject = row.subject,
                                .preview = row.snippet};
        if (const auto found = spacesByThread.find(ref); found != spacesByThread.end()) thread.spaces = found->second;
        const auto address = addresses.find(ref.accountID);
        // A tracked thread whose account is not in the account table has no address to compare
        // with, so it keeps only its stored fields.
        if (row.isUnread && row.inInbox && address != addresses.end()) fillFresh(db, thread, row, address->second, now);
        snapshot.threads.push_back(std::move(thread));
    }
    snapshot.unreadMustSee = db.fetchInt64(unreadMustSeeQuery()).value_or(0);
    // Accounts are listed even when none of their threads are in the snapshot.
    for (const auto& entry : addresses) snapshot.accountIDs.push_back(entry.first);
    return snapshot;
}

}  // namespace velmo

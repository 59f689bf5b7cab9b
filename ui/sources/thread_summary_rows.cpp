/*
 * Turns thread rows of the database into the summaries a list shows. One shared SELECT gathers
 * everything for a row, with lists packed into single text columns, and the statement builders
 * differ only in the WHERE clause they append. Decoding reads the columns by position and unpacks
 * the lists with the mailbox's addresses, snooze labels and space order at hand. The page fetch
 * ties these together: it decodes the rows found, adds login codes to recent threads, and then
 * restores the order asked for.
 */
#include "ui/sources/thread_summary_rows.hpp"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/actions/unsubscribe.hpp"
#include "core/queries/login_secret_query.hpp"
#include "core/store/timestamp.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/sources/store_mailbox.hpp"

namespace velmo::ThreadSummaryRows {
namespace {

// The newest message carries Authentication-Results beside the list headers, so that a row offers
// an unsubscribe exactly when the unsubscribe action finds a method: one-click needs Gmail's DKIM
// pass for the sender.
constexpr std::string_view kThreadRowSelect = R"sql(SELECT t.rowid, t.account_id, t.id, t.subject, t.snippet,
       t.last_date, t.message_count, t.is_unread, t.stack, t.has_attachment, s.wake_at,
       (SELECT group_concat(coalesce(json_extract(person.value, '$.name'), '') || char(31)
                            || coalesce(json_extract(person.value, '$.email'), ''), char(30))
          FROM json_each(CASE WHEN json_valid(t.participants) THEN t.participants ELSE '[]' END) person),
       (SELECT group_concat(tl.label_id, char(30))
          FROM thread_label tl WHERE tl.account_id = t.account_id AND tl.thread_id = t.id),
       (SELECT coalesce(json_extract(m.from_addr, '$.email'), '') || char(30)
               || coalesce(json_extract(m.headers, '$."List-Unsubscribe"'), '') || char(30)
               || coalesce(json_extract(m.headers, '$."List-Unsubscribe-Post"'), '') || char(30)
               || coalesce(json_extract(m.headers, '$."Authentication-Results"'), '')
          FROM message m WHERE m.account_id = t.account_id AND m.thread_id = t.id
          ORDER BY m.date DESC LIMIT 1),
       (SELECT group_concat(ts.space_id, char(30))
          FROM thread_space ts WHERE ts.account_id = t.account_id AND ts.thread_id = t.id),
       t.in_inbox
FROM thread t LEFT JOIN snooze s ON s.account_id = t.account_id AND s.thread_id = t.id
)sql";

// These are char(30) and char(31) in the SELECT: the first parts list entries, the second a
// participant's name from the email. Both sides must change together.
constexpr char kRowListSeparator = '\x1e';
constexpr char kRowPairSeparator = '\x1f';
// A login code is looked for when the thread's last date is less than 900 s old or at most 300 s
// ahead of now.
constexpr auto kLoginCodePast = std::chrono::seconds(900);
constexpr auto kLoginCodeAhead = std::chrono::seconds(300);

// Splits at the separator; with `keepEmpty` false empty pieces are dropped; at most `most` pieces,
// the last holding the rest.
std::vector<std::string_view> rowPieces(std::string_view text, bool keepEmpty,
                                        std::size_t most = std::string_view::npos) {
    // The pieces are views into the caller's text, which must outlive them; decode therefore keeps
    // each column in a named string.
    std::vector<std::string_view> pieces;
    while (true) {
        // With a limit of 4, the search stops once three pieces are held, and the fourth takes the
        // remaining text, separators included. Dropped empty pieces do not count towards the
        // limit.
        const std::size_t cut = pieces.size() + 1 < most ? text.find(kRowListSeparator) : std::string_view::npos;
        const std::string_view piece = text.substr(0, cut);
        if (keepEmpty || !piece.empty()) pieces.push_back(piece);
        if (cut == std::string_view::npos) return pieces;
        text.remove_prefix(cut + 1);
    }
}

}  // namespace

// Built once and shared. The text ends in a line break, so a WHERE clause can be appended
// directly.
const std::string& select() {
    static const std::string text(kThreadRowSelect);
    return text;
}

// Row ids 7 and 9 give "IN (:row0, :row1)" with 7 and 9 bound in that order. The result order is
// not fixed, so callers match rows by id.
StoreStatement byRowIDs(const std::vector<std::int64_t>& rowIDs) {
    StoreStatement statement;
    std::string list;
    for (std::size_t i = 0; i < rowIDs.size(); ++i) {
        std::string name = ":row" + std::to_string(i);
        // The name goes into the list before the next line moves it away.
        list += (i > 0 ? ", " : "") + name;
        statement.arguments.emplace_back(std::move(name), rowIDs[i]);
    }
    statement.sql = select() + "WHERE t.rowid IN (" + list + ")";
    return statement;
}

// Two threads give the pairs (:account0, :thread0), (:account1, :thread1). The list must not be
// empty, because VALUES needs at least one tuple.
StoreStatement byThreads(const std::vector<ThreadID>& threads) {
    StoreStatement statement;
    std::string list;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        std::string account = ":account" + std::to_string(i);
        std::string thread = ":thread" + std::to_string(i);
        list += (i > 0 ? ", (" : "(") + account + ", " + thread + ")";
        statement.arguments.emplace_back(std::move(account), threads[i].accountID);
        statement.arguments.emplace_back(std::move(thread), threads[i].threadID);
    }
    // Against a bare VALUES list SQLite scans every thread; selected from it, each pair is looked
    // up through the primary key.
    statement.sql = select() + "WHERE (t.account_id, t.id) IN (SELECT column1, column2 FROM (VALUES " + list + "))";
    return statement;
}

StoreStatement byThread(const ThreadID& thread) {
    return {select() + "WHERE t.account_id = :account AND t.id = :thread",
            {{":account", thread.accountID}, {":thread", thread.threadID}}};
}

// The numbers passed to the row are column positions in kThreadRowSelect, counted from 0, so
// inserting or moving a column there means renumbering here.
ThreadSummary decode(const Row& row, const StoreMailbox& mailbox) {
    ThreadSummary summary;
    summary.id = ThreadID{row.text(1), row.text(2)};
    const auto own = mailbox.addresses.find(summary.id.accountID);
    // Null when the mailbox knows no address for the account; then nobody counts as the user.
    const std::string* ownAddress = own == mailbox.addresses.end() ? nullptr : &own->second;

    const std::string participants = row.optionalText(11).value_or("");
    std::vector<Participant> everyone;
    std::vector<Participant> others;
    for (const std::string_view piece : rowPieces(participants, false)) {
        const std::size_t cut = piece.find(kRowPairSeparator);
        // Skips a participant without an email; an empty name is accepted.
        if (cut == std::string_view::npos || cut + 1 == piece.size()) continue;
        Participant participant{std::string(piece.substr(0, cut)), std::string(piece.substr(cut + 1))};
        // Only the participant's email is lowercased, so the mailbox must hold its own addresses
        // in lower case. The copy comes before the move on the next line.
        if (!ownAddress || lowercased(participant.email) != *ownAddress) others.push_back(participant);
        everyone.push_back(std::move(participant));
    }
    // The lists differ in length exactly when the user was filtered out. This has to be read
    // before either list is moved.
    summary.includesMe = others.size() < everyone.size();
    // A thread with nobody but the user still shows the user instead of no one.
    summary.participants = others.empty() ? std::move(everyone) : std::move(others);

    bool snoozed = false;
    const std::string labels = row.optionalText(12).value_or("");
    for (const std::string_view label : rowPieces(labels, false)) {
        // Looked up together with the account, so an equal label id in another account does not
        // match.
        snoozed = snoozed || mailbox.snoozeLabelSet.contains(StoreLabelKey{summary.id.accountID, std::string(label)});
    }

    const std::string spaces = row.optionalText(14).value_or("");
    for (const std::string_view space : rowPieces(spaces, false)) summary.spaceIDs.emplace_back(space);
    // Puts the spaces in the mailbox's order. An id the mailbox does not list gets position 0 and
    // ties with the first space; the stable sort keeps the query's order between them.
    if (summary.spaceIDs.size() >= 2) {
        const auto position = [&mailbox](const std::string& id) {
            const auto found = std::ranges::find(mailbox.spaces, id, &StoreMailbox::Space::id);
            return found == mailbox.spaces.end() ? std::ptrdiff_t{0} : found - mailbox.spaces.begin();
        };
        std::ranges::stable_sort(summary.spaceIDs, {}, position);
    }

    if (const auto newest = row.optionalText(13)) {
        // Empty pieces are kept because position gives the meaning: sender, List-Unsubscribe,
        // List-Unsubscribe-Post, Authentication-Results. Even empty text yields one piece, so the
        // first always exists.
        const std::vector<std::string_view> parts = rowPieces(*newest, true, 4);
        const std::string sender = lowercased(parts[0]);
        summary.isLastFromMe = ownAddress && sender == *ownAddress;
        if (parts.size() >= 3 && !parts[1].empty()) {
            std::map<std::string, std::string> headers{{std::string(Unsubscribe::listUnsubscribeHeader), std::string(parts[1])}};
            if (!parts[2].empty()) headers.emplace(Unsubscribe::listUnsubscribePostHeader, parts[2]);
            if (parts.size() == 4 && !parts[3].empty()) headers.emplace(Unsubscribe::authenticationResultsHeader, parts[3]);
            summary.canUnsubscribe = Unsubscribe::method(headers, sender).has_value();
        }
    }

    if (snoozed) {
        // The label decides whether a thread is snoozed. With the label but no wake time it is
        // snoozed until the distant future; a wake time without the label is ignored.
        const auto wake = row.optionalInt64(10);
        summary.snoozedUntil = wake ? Date(Timestamp{*wake}.date()) : distantFuture;
    }
    // A stored stack name that is not recognised falls back to mustSee.
    summary.stack = fromRaw<StackKind>(row.text(8)).value_or(StackKind::mustSee);
    summary.subject = row.optionalText(3).value_or("");
    // A snippet stored before sync made it one line still reads as one.
    summary.snippet = singleLine(row.optionalText(4).value_or(""));
    summary.lastDate = Timestamp{row.int64(5)}.date();
    summary.messageCount = row.int64(6);
    summary.isUnread = row.boolean(7);
    summary.hasAttachment = row.boolean(9);
    return summary;
}

ThreadSummary placeholder(std::string_view reason, std::int64_t rowID) {
    ThreadSummary summary;
    // Row 42 with the reason "gone" becomes thread id "gone-42" under an empty account, so
    // placeholders for different rows stay distinct.
    summary.id = ThreadID{"", std::string(reason) + "-" + std::to_string(rowID)};
    summary.lastDate = distantPast;
    summary.messageCount = 1;
    return summary;
}

std::vector<ThreadSummary> fetchThreadSummaries(Connection& db, const std::vector<std::int64_t>& rowIDs,
                                                const StoreMailbox& mailbox, Date now) {
    if (rowIDs.empty()) return {};
    const StoreStatement statement = byRowIDs(rowIDs);
    std::map<std::int64_t, ThreadSummary> summaries;
    // Keyed by row id, since the database may return the rows in any order.
    db.forEachRow(statement.sql, statement.bound(),
                  [&](const Row& row) { summaries.insert_or_assign(row.int64(0), decode(row, mailbox)); });
    // Runs after the row loop has finished and before the summaries are copied into the page, so
    // the copies carry the codes.
    attachLoginCodes(db, summaries, now);

    std::vector<ThreadSummary> page;
    page.reserve(rowIDs.size());
    for (const std::int64_t rowID : rowIDs) {
        const auto found = summaries.find(rowID);
        // Each requested id yields one entry, so positions in the page match the request. Copying
        // instead of moving lets a repeated id give a full summary each time.
        page.push_back(found == summaries.end() ? placeholder("gone", rowID) : found->second);
    }
    return page;
}

void attachLoginCodes(Connection& db, std::map<std::int64_t, ThreadSummary>& summaries, Date now) {
    for (auto& entry : summaries) {
        ThreadSummary& summary = entry.second;
        if (summary.isLastFromMe) continue;
        const auto age = now - summary.lastDate;
        // Checked before the query, so older threads cost no lookup: an age of 899 s passes, 900 s
        // does not.
        if (age < -kLoginCodeAhead || age >= kLoginCodePast) continue;
        const auto secret = LoginSecretQuery::secret(db, summary.id.accountID, summary.id.threadID, now);
        summary.loginCode = secret ? secret->codeValue() : std::nullopt;
    }
}

}  // namespace velmo::ThreadSummaryRows

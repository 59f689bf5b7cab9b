/*
 * Builds the list of an account's user labels with their counts, stacks and places, as a single
 * fetch or as a stream. fetchAll makes one line per label with a first query, then fills in recent
 * counts from a second, grouped query and positions from LabelOrder, matching both by label id,
 * and sorts at the end. The reads must see the same state of the database, so they belong in one
 * transaction. labelOverviews and observeLabelOverviews differ only in how they run fetchAll and
 * where the time comes from.
 */
#include "core/queries/label_overview.hpp"

#include <algorithm>
#include <chrono>
#include <map>

#include "core/queries/label_order.hpp"
#include "core/rules/label_proposal.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/text_collation.hpp"

namespace velmo {
namespace {

// A rule counts for the name in every account: space rules belong to no account.
constexpr std::string_view kLabelOverviewLabels = R"sql(
SELECT label.id, label.name,
       (SELECT COUNT(*) FROM thread_label
         WHERE thread_label.account_id = label.account_id AND thread_label.label_id = label.id) AS total,
       inbox_label.stack,
       EXISTS (SELECT 1 FROM space_rule JOIN space ON space.id = space_rule.space_id
                WHERE space_rule.kind = 'label' AND space_rule.value = label.name) AS has_space,
       (SELECT MAX(thread.last_date) FROM thread_label
          JOIN thread ON thread.account_id = thread_label.account_id AND thread.id = thread_label.thread_id
         WHERE thread_label.account_id = label.account_id AND thread_label.label_id = label.id) AS last_activity
FROM label
LEFT JOIN inbox_label ON inbox_label.account_id = label.account_id AND inbox_label.label_id = label.id
WHERE label.account_id = :accountID AND label.type = 'user' AND label.role IS NULL
)sql";

// One label can give several rows, one for each pair of stack and has_inbox, and the caller adds
// them up. A thread dated exactly at :since still counts as recent.
constexpr std::string_view kLabelOverviewRecent = R"sql(
SELECT thread_label.label_id, thread.stack,
       EXISTS (SELECT 1 FROM thread_label AS inbox
                WHERE inbox.account_id = thread_label.account_id AND inbox.thread_id = thread_label.thread_id
                  AND inbox.label_id = :inboxID) AS has_inbox,
       COUNT(*)
FROM thread_label
JOIN label ON label.account_id = thread_label.account_id AND label.id = thread_label.label_id
          AND label.type = 'user' AND label.role IS NULL
JOIN thread ON thread.account_id = thread_label.account_id AND thread.id = thread_label.thread_id
WHERE thread_label.account_id = :accountID AND thread.last_date >= :since
GROUP BY thread_label.label_id, thread.stack, has_inbox
)sql";

// Sums for one label over its rows of the recent query. stackCounts can add up to less than
// recent, since a row with an unknown stack text is left out of it.
struct LabelOverviewRecent {
    std::int64_t recent = 0;
    std::int64_t withoutInbox = 0;
    std::map<Stack, std::int64_t> stackCounts;
};

// In milliseconds, the unit of the stored dates it is subtracted from.
constexpr std::int64_t kLabelOverviewWindowMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(LabelProposal::recentWindow).count();

}  // namespace

std::vector<LabelOverview> LabelOverview::fetchAll(Connection& db, std::string_view accountID,
                                                   const SystemLabels& labels, Timestamp now) {
    std::vector<LabelOverview> lines;
    db.forEachRow(kLabelOverviewLabels, {{":accountID", accountID}}, [&](const Row& row) {
        std::optional<Timestamp> lastActivity;
        // MAX over no threads is NULL, so a label without mail has no last activity.
        if (const auto date = row.optionalInt64(5)) lastActivity = Timestamp{*date};
        std::optional<Stack> inboxStack;
        // Without an inbox_label row the column is NULL and the stack stays empty. A text that
        // names no stack has the same result.
        if (const auto stack = row.optionalText(3)) inboxStack = fromRaw<Stack>(*stack);
        lines.push_back(LabelOverview{.accountID = std::string(accountID),
                                      .labelID = row.text(0),
                                      .name = row.text(1),
                                      .threadCount = row.int64(2),
                                      .inboxStack = inboxStack,
                                      .hasSpace = row.boolean(4),
                                      .lastActivity = lastActivity});
    });
    // Without labels there is nothing to fill in, so the other two queries are spared.
    if (lines.empty()) return lines;

    std::map<std::string, LabelOverviewRecent> recent;
    db.forEachRow(kLabelOverviewRecent,
                  {{":inboxID", labels.inbox},
                   {":accountID", accountID},
                   {":since", now.milliseconds - kLabelOverviewWindowMs}},
                  [&recent](const Row& row) {
                      // The first row of a label creates its entry with zero counts, and later
                      // rows add to it.
                      LabelOverviewRecent& counts = recent[row.text(0)];
                      const std::int64_t count = row.int64(3);
                      counts.recent += count;
                      if (!row.boolean(2)) counts.withoutInbox += count;
                      // A stack text that names no case still counts as recent mail.
                      if (const auto stack = fromRaw<Stack>(row.text(1))) counts.stackCounts[*stack] += count;
                  });

    const auto positions = LabelOrder::positions(db, accountID);
    for (LabelOverview& line : lines) {
        // A label with no recent thread has no entry here: its counts stay 0 and no stack is
        // proposed.
        if (const auto found = recent.find(line.labelID); found != recent.end()) {
            line.recentCount = found->second.recent;
            line.recentWithoutInbox = found->second.withoutInbox;
            // The counts decide whether there is a proposal at all; only then do the name and the
            // stack counts choose which. Two recent threads, both outside the inbox, pass, while
            // two outside out of four do not.
            if (LabelProposal::isCandidate(line.recentCount, line.recentWithoutInbox)) {
                line.proposedStack = LabelProposal::stack(line.name, found->second.stackCounts);
            }
        }
        // An order can hold ids that are not among these lines; looking up from the line's side
        // ignores them.
        if (const auto found = positions.find(line.labelID); found != positions.end()) line.position = found->second;
    }
    std::ranges::stable_sort(lines, [](const LabelOverview& a, const LabelOverview& b) {
        if (a.threadCount != b.threadCount) return a.threadCount > b.threadCount;
        return compareLocalizedStandard(a.name, b.name) < 0;
    });
    return lines;
}

asio::awaitable<std::vector<LabelOverview>> labelOverviews(Store& store, std::string accountID, SystemLabels labels,
                                                           Timestamp now) {
    // Capturing by reference works because the parameters stay in the coroutine frame until the
    // read is done.
    const auto read = [&](Connection& db) { return LabelOverview::fetchAll(db, accountID, labels, now); };
    co_return co_await store.read(read);
}

AsyncStream<std::vector<LabelOverview>> observeLabelOverviews(const Store& store, std::string accountID,
                                                              SystemLabels labels, Clock now) {
    // Names each table that fetchAll reads, label_order through LabelOrder::positions included. A
    // query that starts to read another table needs it added here. The lambda owns its arguments,
    // since it is used after this call has returned.
    return store.observe<std::vector<LabelOverview>>(
        {"label", "thread_label", "thread", "inbox_label", "space", "space_rule", "label_order"},
        [accountID = std::move(accountID), labels = std::move(labels), now = std::move(now)](Connection& db) {
            return LabelOverview::fetchAll(db, accountID, labels, Timestamp::fromDate(now()));
        });
}

}  // namespace velmo

// Covers the same fields as the defaulted operator==. A new field belongs here too, so that lines
// that differ only in it tend to hash apart.
std::size_t std::hash<velmo::LabelOverview>::operator()(const velmo::LabelOverview& o) const noexcept {
    return velmo::hashFields(o.accountID, o.labelID, o.name, o.threadCount, o.recentCount, o.recentWithoutInbox,
                             o.inboxStack, o.proposedStack, o.hasSpace, o.lastActivity, o.position);
}

/*
 * Keeps a user's label order for an account as one row per label and carries it over to the spaces
 * linked to those labels. A save deletes the account's rows, inserts the new ones and then calls
 * orderSpaces, which reads the rows just written, so these steps must keep their order and share
 * one transaction.
 */
#include "core/queries/label_order.hpp"

#include <algorithm>
#include <set>

#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::LabelOrder {
namespace {

constexpr std::string_view kLabelOrderDelete = R"sql(
DELETE FROM label_order WHERE account_id = :accountID
)sql";
constexpr std::string_view kLabelOrderInsert = R"sql(
INSERT INTO label_order (account_id, label_id, position) VALUES (:accountID, :labelID, :position)
)sql";
constexpr std::string_view kLabelOrderPositions = R"sql(
SELECT label_id, position FROM label_order WHERE account_id = :accountID
)sql";
// The inner joins drop a space that has no label rule, whose rule names no label of this account,
// or whose label has no position. Grouping gives one row per space: with labels at 2 and 3, it
// stands at 2.
constexpr std::string_view kLabelOrderLinkedSpaces =
    "SELECT space.id, space.sort_order, MIN(label_order.position) AS position\n"
    "FROM space\n"
    "JOIN space_rule ON space_rule.space_id = space.id AND space_rule.kind = 'label'\n"
    "JOIN label ON label.account_id = :accountID AND label.name = space_rule.value\n"
    "JOIN label_order ON label_order.account_id = label.account_id AND label_order.label_id = label.id\n"
    "GROUP BY space.id";
constexpr std::string_view kLabelOrderSetSlot = R"sql(
UPDATE space SET sort_order = :slot WHERE id = :spaceID AND sort_order <> :slot
)sql";

struct LabelOrderLinkedSpace {
    std::string id;
    std::int64_t sortOrder = 0;
    std::int64_t position = 0;
};

}  // namespace

asio::awaitable<void> save(std::string accountID, std::vector<std::string> labelIDs, Store& store) {
    // The references point at the coroutine's own parameters, which live in its frame until the
    // awaited write has ended.
    const auto work = [&accountID, &labelIDs](Connection& db) { write(db, accountID, labelIDs); };
    co_await store.write(work);
}

void write(Connection& db, std::string_view accountID, const std::vector<std::string>& labelIDs) {
    db.execute(kLabelOrderDelete, {{":accountID", accountID}});
    std::set<std::string_view> written;
    for (std::size_t index = 0; index < labelIDs.size(); ++index) {
        // A repeated id is skipped but still uses up its index: {a, b, a, c} stores a at 0, b at 1
        // and c at 3.
        if (!written.insert(labelIDs[index]).second) continue;
        db.execute(kLabelOrderInsert, {{":accountID", accountID},
                                       {":labelID", labelIDs[index]},
                                       {":position", static_cast<std::int64_t>(index)}});
    }
    orderSpaces(db, accountID);
}

std::map<std::string, std::int64_t> positions(Connection& db, std::string_view accountID) {
    std::map<std::string, std::int64_t> result;
    db.forEachRow(kLabelOrderPositions, {{":accountID", accountID}},
                  [&result](const Row& row) { result[row.text(0)] = row.int64(1); });
    return result;
}

void orderSpaces(Connection& db, std::string_view accountID) {
    std::vector<LabelOrderLinkedSpace> spaces = db.fetchAll(kLabelOrderLinkedSpaces, {{":accountID", accountID}},
                                                            [](const Row& row) {
                                                                return LabelOrderLinkedSpace{.id = row.text(0),
                                                                                             .sortOrder = row.int64(1),
                                                                                             .position = row.int64(2)};
                                                            });
    // A single space could only get its own slot back.
    if (spaces.size() < 2) return;
    std::vector<std::int64_t> slots;
    slots.reserve(spaces.size());
    for (const auto& space : spaces) slots.push_back(space.sortOrder);
    // Sorted slots are dealt out in label order: spaces at 5 and 2 give slots {2, 5}, and the
    // space with the earlier label takes 2.
    std::ranges::sort(slots);
    // The query has no ORDER BY, so the id decides ties and keeps the result the same from run to
    // run.
    std::ranges::stable_sort(spaces, [](const LabelOrderLinkedSpace& a, const LabelOrderLinkedSpace& b) {
        if (a.position != b.position) return a.position < b.position;
        return a.id < b.id;
    });
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        db.execute(kLabelOrderSetSlot, {{":slot", slots[i]}, {":spaceID", spaces[i].id}});
    }
}

}  // namespace velmo::LabelOrder

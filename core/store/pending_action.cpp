#include "core/store/pending_action.hpp"

#include "core/store/json_column.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using PendingActionKey = PendingAction::CodingKeys;

constexpr std::string_view kFetchOpen = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND state IN ('queued', 'running')
ORDER BY created_at
)sql";
constexpr std::string_view kFetchOpenOfThread = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND state IN ('queued', 'running') AND thread_id = :threadID
ORDER BY created_at
)sql";

constexpr std::string_view kFetchDoneSince = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND state = 'done' AND done_at >= :since
ORDER BY created_at
)sql";

constexpr std::string_view kFetchFinishedSends = R"sql(
SELECT * FROM pending_action
WHERE kind = 'send' AND state IN ('done', 'failed')
ORDER BY created_at, rowid
)sql";

std::string_view pendingActionColumn(PendingActionKey key) { return rawValue(key); }

}  // namespace

RecordRow PendingAction::toRow() const {
    using detail::columnValue;
    return detail::rowOf<PendingActionKey>(std::array<SqlValue, 10>{columnValue(id), columnValue(accountID), columnValue(kind),
                                                    columnValue(threadID), columnValue(payload),
                                                    columnValue(createdAt), columnValue(notBefore),
                                                    columnValue(attempts), columnValue(state),
                                                    columnValue(waitMs)});
}

PendingAction PendingAction::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return PendingAction{
        .id = read.text(pendingActionColumn(PendingActionKey::id)),
        .accountID = read.text(pendingActionColumn(PendingActionKey::accountID)),
        .kind = read.enumeration<ActionKind>(pendingActionColumn(PendingActionKey::kind)),
        .threadID = read.optionalText(pendingActionColumn(PendingActionKey::threadID)),
        .payload = read.optionalText(pendingActionColumn(PendingActionKey::payload)),
        .createdAt = read.timestamp(pendingActionColumn(PendingActionKey::createdAt)),
        .notBefore = read.optionalTimestamp(pendingActionColumn(PendingActionKey::notBefore)),
        .attempts = read.int64(pendingActionColumn(PendingActionKey::attempts)),
        .state = read.enumeration<ActionState>(pendingActionColumn(PendingActionKey::state)),
        .waitMs = read.optionalInt64(pendingActionColumn(PendingActionKey::waitMs)),
    };
}

std::vector<PendingAction> PendingAction::fetchOpen(Connection& db, std::string_view accountID,
                                                    const std::optional<std::string>& threadID) {
    if (!threadID) return db.fetchAll(kFetchOpen, {{":accountID", accountID}}, fromRow);
    return db.fetchAll(kFetchOpenOfThread, {{":accountID", accountID}, {":threadID", *threadID}}, fromRow);
}

std::vector<PendingAction> PendingAction::fetchDoneSince(Connection& db, std::string_view accountID, Timestamp since) {
    return db.fetchAll(kFetchDoneSince, {{":accountID", accountID}, {":since", since.milliseconds}}, fromRow);
}

std::vector<PendingAction> PendingAction::fetchFinishedSends(Connection& db) {
    return db.fetchAll(kFetchFinishedSends, {}, fromRow);
}

}  // namespace velmo

std::size_t std::hash<velmo::PendingAction>::operator()(const velmo::PendingAction& a) const noexcept {
    return velmo::detail::hashFields(a.id, a.accountID, a.kind, a.threadID, a.payload, a.createdAt, a.notBefore,
                                     a.attempts, a.state, a.waitMs);
}

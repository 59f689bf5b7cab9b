/*
 * Stores which labels count as inbox labels and when an account's labels were last reviewed. The
 * records' static functions work on a connection inside the caller's transaction, and the
 * coroutines near the end wrap them in one read or write of the store. One query decides which
 * accounts still need a review, and both the single read and the observed stream run it through
 * the same function, so the two cannot disagree.
 */
#include "core/store/inbox_label_record.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The reader takes these columns by position, label_id as 0 and stack as 1, so their order here
// must not change alone.
constexpr std::string_view kStacks = R"sql(
SELECT label_id, stack FROM inbox_label WHERE account_id = :accountID
)sql";
constexpr std::string_view kInboxLabelRecordDelete = R"sql(
DELETE FROM inbox_label WHERE account_id = :accountID AND label_id = :labelID
)sql";
// The label tests use EXISTS instead of a join, so an account with five matching labels is still
// listed once. A null inbox_synced_at means the first inbox pass has not finished.
constexpr std::string_view kAccountsNeedingReview = R"sql(
SELECT account.id FROM account
WHERE account.inbox_synced_at IS NOT NULL
  AND NOT EXISTS (SELECT 1 FROM label_review WHERE label_review.account_id = account.id)
  AND EXISTS (SELECT 1 FROM label WHERE label.account_id = account.id AND label.type = 'user' AND label.role IS NULL)
ORDER BY account.email
)sql";

std::vector<std::string> accountsNeedingReviewOf(Connection& db) {
    return LabelReviewRecord::accountsNeedingReview(db);
}

}  // namespace

RecordRow InboxLabelRecord::toRow() const {
    using detail::columnValue;
    // The values carry no names here, so they must stand in the order in which CodingKeys declares
    // its cases.
    return detail::rowOf<CodingKeys>(
        std::array<SqlValue, 3>{columnValue(accountID), columnValue(labelID), columnValue(stack)});
}

InboxLabelRecord InboxLabelRecord::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return InboxLabelRecord{.accountID = read.text(rawValue(K::accountID)),
                            .labelID = read.text(rawValue(K::labelID)),
                            .stack = read.enumeration<Stack>(rawValue(K::stack))};
}

std::map<std::string, Stack, std::less<>> InboxLabelRecord::stacks(Connection& db, std::string_view accountID) {
    std::map<std::string, Stack, std::less<>> stacks;
    db.forEachRow(kStacks, {{":accountID", accountID}}, [&stacks](const Row& row) {
        // A text that names no stack skips just its own row; the account's other labels are still
        // returned.
        if (const auto stack = fromRaw<Stack>(row.text(1))) stacks.emplace(row.text(0), *stack);
    });
    return stacks;
}

void InboxLabelRecord::setStack(Connection& db, std::string_view accountID, std::string_view labelID,
                                std::optional<Stack> stack) {
    if (stack) {
        MailRecords::upsert(db, InboxLabelRecord{.accountID = std::string(accountID), .labelID = std::string(labelID),
                                                 .stack = *stack});
    } else {
        // Deleting a label that has no row matches nothing and is no error, so clearing twice is
        // the same as clearing once.
        db.execute(kInboxLabelRecordDelete, {{":accountID", accountID}, {":labelID", labelID}});
    }
}

RecordRow LabelReviewRecord::toRow() const {
    using detail::columnValue;
    return detail::rowOf<CodingKeys>(std::array<SqlValue, 2>{columnValue(accountID), columnValue(reviewedAt)});
}

LabelReviewRecord LabelReviewRecord::fromRow(const Row& row) {
    using K = CodingKeys;
    const detail::RowReader read(row, tableName);
    return LabelReviewRecord{.accountID = read.text(rawValue(K::accountID)),
                             .reviewedAt = read.timestamp(rawValue(K::reviewedAt))};
}

void LabelReviewRecord::markReviewed(Connection& db, std::string_view accountID, Timestamp at) {
    // The account is the whole key, so a later review overwrites the earlier time: marking at 10
    // and then at 20 leaves one row with 20.
    MailRecords::upsert(db, LabelReviewRecord{.accountID = std::string(accountID), .reviewedAt = at});
}

std::vector<std::string> LabelReviewRecord::accountsNeedingReview(Connection& db) {
    return db.fetchAll(kAccountsNeedingReview, {}, [](const Row& row) { return row.text(0); });
}

asio::awaitable<std::map<std::string, Stack, std::less<>>> inboxLabelStacks(Store& store, std::string accountID) {
    // The reference stays valid because accountID is a by-value parameter kept in the coroutine's
    // frame, and the frame outlives the awaited read.
    const auto read = [&accountID](Connection& db) { return InboxLabelRecord::stacks(db, accountID); };
    co_return co_await store.read(read);
}

asio::awaitable<void> markLabelsReviewed(Store& store, std::string accountID, Timestamp at) {
    const auto write = [&accountID, at](Connection& db) { LabelReviewRecord::markReviewed(db, accountID, at); };
    co_await store.write(write);
}

asio::awaitable<std::vector<std::string>> accountsNeedingLabelReview(Store& store) {
    co_return co_await store.read(accountsNeedingReviewOf);
}

AsyncStream<std::vector<std::string>> observeAccountsNeedingLabelReview(const Store& store) {
    // These are the three tables the query reads. If the query comes to use another table, it has
    // to be added here for changes to it to be noticed.
    return store.observe<std::vector<std::string>>({"account", "label", "label_review"}, accountsNeedingReviewOf);
}

}  // namespace velmo

std::size_t std::hash<velmo::InboxLabelRecord>::operator()(const velmo::InboxLabelRecord& r) const noexcept {
    // Covers the same fields that the defaulted equality compares, so equal records hash alike. A
    // new field belongs in both.
    return velmo::detail::hashFields(r.accountID, r.labelID, r.stack);
}

std::size_t std::hash<velmo::LabelReviewRecord>::operator()(const velmo::LabelReviewRecord& r) const noexcept {
    return velmo::detail::hashFields(r.accountID, r.reviewedAt);
}

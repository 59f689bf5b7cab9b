#include "core/store/inbox_label_record.hpp"

#include <nlohmann/json.hpp>

#include "core/queries/restacking.hpp"
#include "core/rules/inbox_rule.hpp"
#include "core/store/detail/record_columns.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_protection.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kStacks = R"sql(
SELECT label_id, stack FROM inbox_label WHERE account_id = :accountID
)sql";
constexpr std::string_view kInboxLabelRecordDelete = R"sql(
DELETE FROM inbox_label WHERE account_id = :accountID AND label_id = :labelID
)sql";
constexpr std::string_view kLabelThreads = R"sql(
SELECT DISTINCT thread_id FROM thread_label
WHERE account_id = :accountID AND label_id IN (SELECT value FROM json_each(:labelIDs))
)sql";
constexpr std::string_view kInboxLabelRecordMessageLabels = R"sql(
SELECT label_ids FROM message WHERE account_id = :accountID AND thread_id = :threadID
)sql";
constexpr std::string_view kUpdateInInbox = R"sql(
UPDATE thread SET in_inbox = :inInbox WHERE account_id = :accountID AND id = :threadID AND in_inbox <> :inInbox
)sql";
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

// Re-derives the in-inbox flag from the labels of the thread's messages; a list that is NULL or
// not an array of texts counts as empty, and a thread without messages keeps its flag.
void rederiveInInbox(Connection& db, std::string_view accountID, const std::string& threadID,
                     const InboxLabels& inboxLabels, const SystemLabels& labels) {
    std::vector<std::vector<std::string>> labelLists;
    db.forEachRow(kInboxLabelRecordMessageLabels, {{":accountID", accountID}, {":threadID", threadID}}, [&](const Row& row) {
        labelLists.push_back(decodeStringListColumn(row.optionalText(0)).value_or(std::vector<std::string>{}));
    });
    if (labelLists.empty()) return;
    const bool inInbox = InboxRule::isInInbox(labelLists, labels.inbox, labels.trash, inboxLabels);
    db.execute(kUpdateInInbox,
               {{":inInbox", std::int64_t{inInbox ? 1 : 0}}, {":accountID", accountID}, {":threadID", threadID}});
}

}  // namespace

RecordRow InboxLabelRecord::toRow() const {
    using detail::columnValue;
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

InboxLabels::Stacks InboxLabelRecord::stacks(Connection& db, std::string_view accountID) {
    InboxLabels::Stacks stacks;
    db.forEachRow(kStacks, {{":accountID", accountID}}, [&stacks](const Row& row) {
        if (const auto stack = fromRaw<Stack>(row.text(1))) stacks.emplace(row.text(0), *stack);
    });
    return stacks;
}

void InboxLabelRecord::setStacks(Connection& db, std::string_view accountID,
                                 const std::map<std::string, std::optional<Stack>>& changes,
                                 const SystemLabels& labels) {
    if (changes.empty()) return;
    std::set<std::string> labelIDs;
    for (const auto& [labelID, stack] : changes) {
        if (stack) {
            MailRecords::upsert(db, InboxLabelRecord{.accountID = std::string(accountID), .labelID = labelID,
                                                     .stack = *stack});
        } else {
            db.execute(kInboxLabelRecordDelete, {{":accountID", accountID}, {":labelID", labelID}});
        }
        labelIDs.insert(labelID);
    }
    restack(db, accountID, labelIDs, labels);
}

void InboxLabelRecord::restack(Connection& db, std::string_view accountID, const std::set<std::string>& labelIDs,
                               const SystemLabels& labels) {
    if (labelIDs.empty()) return;
    const InboxLabels inboxLabels{stacks(db, accountID)};
    const ThreadProtections protections = ThreadProtection::load(db, accountID, labels);
    const std::string labelList = encodeStringListColumn(std::vector<std::string>(labelIDs.begin(), labelIDs.end()));
    std::vector<std::string> threadIDs;
    db.forEachRow(kLabelThreads, {{":accountID", accountID}, {":labelIDs", labelList}},
                  [&threadIDs](const Row& row) { threadIDs.push_back(row.text(0)); });
    for (const std::string& threadID : threadIDs) {
        // A pending action owns the in-inbox state until it reaches the server; the stack is still
        // decided again.
        const auto protection = protections.find(threadID);
        if (protection == protections.end() || !protection->second.inbox) {
            rederiveInInbox(db, accountID, threadID, inboxLabels, labels);
        }
        restackThread(db, accountID, threadID, labels);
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
    MailRecords::upsert(db, LabelReviewRecord{.accountID = std::string(accountID), .reviewedAt = at});
}

std::vector<std::string> LabelReviewRecord::accountsNeedingReview(Connection& db) {
    return db.fetchAll(kAccountsNeedingReview, {}, [](const Row& row) { return row.text(0); });
}

asio::awaitable<InboxLabels::Stacks> inboxLabelStacks(Store& store, std::string accountID) {
    const auto read = [&accountID](Connection& db) { return InboxLabelRecord::stacks(db, accountID); };
    co_return co_await store.read(read);
}

asio::awaitable<void> setInboxStack(Store& store, std::optional<Stack> stack, std::string labelID,
                                    std::string accountID, SystemLabels labels) {
    std::map<std::string, std::optional<Stack>> changes;
    changes.emplace(std::move(labelID), stack);
    co_await setInboxStacks(store, std::move(changes), std::move(accountID), std::move(labels));
}

asio::awaitable<void> setInboxStacks(Store& store, std::map<std::string, std::optional<Stack>> changes,
                                     std::string accountID, SystemLabels labels) {
    const auto write = [&](Connection& db) { InboxLabelRecord::setStacks(db, accountID, changes, labels); };
    co_await store.write(write);
}

asio::awaitable<void> markLabelsReviewed(Store& store, std::string accountID, Timestamp at) {
    const auto write = [&accountID, at](Connection& db) { LabelReviewRecord::markReviewed(db, accountID, at); };
    co_await store.write(write);
}

asio::awaitable<std::vector<std::string>> accountsNeedingLabelReview(Store& store) {
    co_return co_await store.read(accountsNeedingReviewOf);
}

AsyncStream<std::vector<std::string>> observeAccountsNeedingLabelReview(const Store& store) {
    return store.observe<std::vector<std::string>>({"account", "label", "label_review"}, accountsNeedingReviewOf);
}

}  // namespace velmo

std::size_t std::hash<velmo::InboxLabelRecord>::operator()(const velmo::InboxLabelRecord& r) const noexcept {
    return velmo::detail::hashFields(r.accountID, r.labelID, r.stack);
}

std::size_t std::hash<velmo::LabelReviewRecord>::operator()(const velmo::LabelReviewRecord& r) const noexcept {
    return velmo::detail::hashFields(r.accountID, r.reviewedAt);
}

#include "core/store/thread_label.hpp"

#include <set>

#include "core/store/arrival_threads.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using ThreadLabelKey = ThreadLabel::CodingKeys;

constexpr std::string_view kLabelIDs = R"sql(
SELECT label_id FROM thread_label WHERE account_id = :accountID AND thread_id = :threadID ORDER BY label_id
)sql";
constexpr std::string_view kSpaceLabelIDs =
    "SELECT label.id FROM thread_label\n"
    "JOIN label ON label.account_id = thread_label.account_id AND label.id = thread_label.label_id\n"
    "WHERE thread_label.account_id = ? AND thread_label.thread_id = ? AND label.role = 'space'\n"
    "ORDER BY label.id";
constexpr std::string_view kThreadLabelDeleteThreadLabels = R"sql(
DELETE FROM thread_label WHERE account_id = :accountID AND thread_id = :threadID
)sql";

}  // namespace

RecordRow ThreadLabel::toRow() const {
    return detail::rowOf<ThreadLabelKey>(std::array<SqlValue, 3>{detail::columnValue(accountID), detail::columnValue(threadID),
                                                    detail::columnValue(labelID)});
}

ThreadLabel ThreadLabel::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return ThreadLabel{.accountID = read.text(rawValue(ThreadLabelKey::accountID)),
                       .threadID = read.text(rawValue(ThreadLabelKey::threadID)),
                       .labelID = read.text(rawValue(ThreadLabelKey::labelID))};
}

std::vector<std::string> ThreadLabel::labelIDs(Connection& db, std::string_view accountID, std::string_view threadID) {
    return db.fetchAll(kLabelIDs, {{":accountID", accountID}, {":threadID", threadID}}, [](const Row& row) {
        return detail::RowReader(row, tableName).text(rawValue(ThreadLabelKey::labelID));
    });
}

std::vector<std::string> ArrivalThreads::spaceLabelIDs(Connection& db, std::string_view accountID,
                                                      std::string_view threadID) {
    std::vector<std::string> ids;
    forEachRowInOrder(db, kSpaceLabelIDs, {SqlValue(std::string(accountID)), SqlValue(std::string(threadID))},
                      [&ids](const Row& row) { ids.push_back(row.text(0)); });
    return ids;
}

void ThreadLabel::replaceLabels(Connection& db, std::string_view accountID, std::string_view threadID,
                                std::span<const std::string> labelIDs) {
    db.execute(kThreadLabelDeleteThreadLabels, {{":accountID", accountID}, {":threadID", threadID}});
    for (const auto& labelID : std::set<std::string>(labelIDs.begin(), labelIDs.end())) {
        MailRecords::insert(db, ThreadLabel{.accountID = std::string(accountID),
                                            .threadID = std::string(threadID),
                                            .labelID = labelID});
    }
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadLabel>::operator()(const velmo::ThreadLabel& l) const noexcept {
    return velmo::detail::hashFields(l.accountID, l.threadID, l.labelID);
}

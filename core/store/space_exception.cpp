/*
 * Writes and reads the exceptions table and keeps memberships in step with it: adding or removing
 * changes the exception row first and then refreshes the thread on the same connection. Reading
 * goes through a row mapper that finds its columns by coding key.
 */
#include "core/store/space_exception.hpp"

#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "core/store/space_membership.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using SpaceExceptionKey = SpaceException::CodingKeys;

constexpr std::string_view kSpaceExceptionInsertIgnoring = R"sql(
INSERT OR IGNORE INTO space_exception (account_id, thread_id, space_id) VALUES (:accountID, :threadID, :spaceID)
)sql";

constexpr std::string_view kOfSpace = R"sql(
SELECT * FROM space_exception WHERE space_id = :spaceID
)sql";

}  // namespace

RecordRow SpaceException::toRow() const {
    using detail::columnValue;
    return detail::rowOf<SpaceExceptionKey>(
        std::array<SqlValue, 3>{columnValue(accountID), columnValue(threadID), columnValue(spaceID)});
}

void SpaceException::add(Connection& db) const {
    db.execute(kSpaceExceptionInsertIgnoring, {{":accountID", accountID}, {":threadID", threadID}, {":spaceID", spaceID}});
    // The refresh reads the exceptions back from the table, so it has to follow the insert; run
    // earlier, it would leave the thread in the space.
    SpaceMembership::refreshThread(db, accountID, threadID);
}

void SpaceException::remove(Connection& db) const {
    MailRecords::deleteByKey<SpaceException>(db, {accountID, threadID, spaceID});
    // Deleting the exception grants no membership by itself: the thread returns only if a rule or
    // the space's label still wants it.
    SpaceMembership::refreshThread(db, accountID, threadID);
}

std::vector<SpaceException> SpaceException::fetchAll(Connection& db, std::string_view spaceID) {
    return db.fetchAll(kOfSpace, {{":spaceID", spaceID}}, fromRow);
}

SpaceException SpaceException::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return SpaceException{.accountID = read.text(rawValue(SpaceExceptionKey::accountID)),
                          .threadID = read.text(rawValue(SpaceExceptionKey::threadID)),
                          .spaceID = read.text(rawValue(SpaceExceptionKey::spaceID))};
}

}  // namespace velmo

std::size_t std::hash<velmo::SpaceException>::operator()(const velmo::SpaceException& e) const noexcept {
    // Covers the three fields the defaulted equality compares, so equal exceptions hash alike.
    return velmo::detail::hashFields(e.accountID, e.threadID, e.spaceID);
}

#pragma once
// The generic operations over the mail records (Account, MailLabel, MailThread, ThreadLabel,
// Message, MessageBody, Attachment, PendingAction, Draft, SendAsAddress), run on the connection of
// a unit of work handed to the store. Each record names its table, its keys in field order (whose
// texts are the column names) and its primary key; rows are written from toRow() and read with
// fromRow().
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/record_row.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

template <class R>
concept MailRecord = requires(const R& record, const Row& row) {
    { R::tableName } -> std::convertible_to<std::string_view>;
    R::primaryKey;
    { record.toRow() } -> std::same_as<RecordRow>;
    { R::fromRow(row) } -> std::same_as<R>;
};

namespace MailRecords::detail {
std::vector<std::string_view> columnNames(const auto& keys) {
    std::vector<std::string_view> names;
    for (const auto key : keys) names.push_back(rawValue(key));
    return names;
}
void insertRow(Connection& db, std::string_view table, const RecordRow& row, bool ignoringConflicts = false);
bool updateRow(Connection& db, std::string_view table, const std::vector<std::string_view>& key, const RecordRow& row);
void upsertRow(Connection& db, std::string_view table, const std::vector<std::string_view>& key, const RecordRow& row);
bool deleteRow(Connection& db, std::string_view table, const std::vector<std::string_view>& key,
               const std::vector<SqlValue>& values);
std::string selectByKey(std::string_view table, const std::vector<std::string_view>& key);
SqlArguments keyArguments(const std::vector<std::string_view>& key, const std::vector<SqlValue>& values,
                          std::vector<std::string>& names);
}  // namespace MailRecords::detail

namespace MailRecords {

// A plain insert: a row with the same key (or a UNIQUE column) fails with SQLite's constraint error.
template <MailRecord R>
void insert(Connection& db, const R& record) {
    detail::insertRow(db, R::tableName, record.toRow());
}

// An insert that keeps an existing row with the same key (or UNIQUE column) and fails on nothing
// else; true when the row was written.
template <MailRecord R>
bool insertOrIgnore(Connection& db, const R& record) {
    detail::insertRow(db, R::tableName, record.toRow(), true);
    return db.changes() > 0;
}

// Writes every field to the row with the record's key; false when no row has that key. Columns
// that are not fields of the record are left as they are.
template <MailRecord R>
bool update(Connection& db, const R& record) {
    return detail::updateRow(db, R::tableName, detail::columnNames(R::primaryKey), record.toRow());
}

// Inserts the row, or, when a row with the same primary key exists, overwrites its columns that
// are fields of the record and not of the key.
template <MailRecord R>
void upsert(Connection& db, const R& record) {
    detail::upsertRow(db, R::tableName, detail::columnNames(R::primaryKey), record.toRow());
}

// The key's values in the order of the record's primary key.
template <MailRecord R>
bool deleteByKey(Connection& db, const std::vector<SqlValue>& key) {
    return detail::deleteRow(db, R::tableName, detail::columnNames(R::primaryKey), key);
}

template <MailRecord R>
std::optional<R> fetchByKey(Connection& db, const std::vector<SqlValue>& key) {
    const auto columns = detail::columnNames(R::primaryKey);
    std::vector<std::string> names;
    const SqlArguments arguments = detail::keyArguments(columns, key, names);
    return db.fetchOne(detail::selectByKey(R::tableName, columns), arguments, R::fromRow);
}

template <MailRecord R>
std::vector<R> fetchAll(Connection& db, std::string_view sql, const SqlArguments& arguments = {}) {
    return db.fetchAll(sql, arguments, R::fromRow);
}

template <MailRecord R>
std::optional<R> fetchOne(Connection& db, std::string_view sql, const SqlArguments& arguments = {}) {
    return db.fetchOne(sql, arguments, R::fromRow);
}

}  // namespace MailRecords

}  // namespace velmo

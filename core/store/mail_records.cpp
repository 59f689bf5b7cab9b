/*
 * Turns a record's table name, key columns and row into SQL text and runs it on the given
 * connection. Column names go into the text and values travel separately as arguments, tied
 * together by parameter names that are derived from the columns. Results are reported through the
 * connection's change count, which therefore has to be read right after the statement.
 */
#include "core/store/mail_records.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmo::MailRecords::detail {

// Statement texts are built from the records' constant table and column names only; every value
// is bound by name.
namespace {

std::string parameter(std::string_view column) { return ":" + std::string(column); }

// For the key account_id, id the text is "account_id = :account_id AND id = :id". The key needs at
// least one column, since callers put the text straight after WHERE.
std::string conditions(const std::vector<std::string_view>& key) {
    std::string text;
    for (std::size_t i = 0; i < key.size(); ++i) {
        text += (i ? " AND " : "") + std::string(key[i]) + " = " + parameter(key[i]);
    }
    return text;
}

// The caller owns names, so the parameter texts that the arguments are built from outlive this
// call.
SqlArguments rowArguments(const RecordRow& row, std::vector<std::string>& names) {
    names.clear();
    names.reserve(row.size());
    // The names are complete before the first argument is built, so no later push_back can move a
    // string that an argument refers to.
    for (const auto& column : row) names.push_back(parameter(column.column));
    SqlArguments arguments;
    arguments.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) arguments.emplace_back(names[i], row[i].value);
    return arguments;
}

}  // namespace

SqlArguments keyArguments(const std::vector<std::string_view>& key, const std::vector<SqlValue>& values,
                          std::vector<std::string>& names) {
    // A key of two columns with one value stops here, before any statement runs.
    if (key.size() != values.size()) throw std::invalid_argument("a key needs one value per key column");
    names.clear();
    names.reserve(key.size());
    for (const auto column : key) names.push_back(parameter(column));
    SqlArguments arguments;
    arguments.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) arguments.emplace_back(names[i], values[i]);
    return arguments;
}

void insertRow(Connection& db, std::string_view table, const RecordRow& row, bool ignoringConflicts) {
    std::string columns, values;
    for (std::size_t i = 0; i < row.size(); ++i) {
        columns += (i ? ", " : "") + std::string(row[i].column);
        values += (i ? ", " : "") + parameter(row[i].column);
    }
    std::vector<std::string> names;
    const std::string verb = ignoringConflicts ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
    db.execute(verb + std::string(table) + " (" + columns + ") VALUES (" + values + ")", rowArguments(row, names));
}

bool updateRow(Connection& db, std::string_view table, const std::vector<std::string_view>& key, const RecordRow& row) {
    std::string assignments;
    for (std::size_t i = 0; i < row.size(); ++i) {
        assignments += (i ? ", " : "") + std::string(row[i].column) + " = " + parameter(row[i].column);
    }
    std::vector<std::string> names;
    // The row must contain the key columns: the WHERE clause reuses their parameters, and one
    // binding serves both places. Setting a key column to its own value changes nothing.
    db.execute("UPDATE " + std::string(table) + " SET " + assignments + " WHERE " + conditions(key),
               rowArguments(row, names));
    // SQLite counts a matched row as changed even if the new values equal the old ones.
    return db.changes() > 0;
}

void upsertRow(Connection& db, std::string_view table, const std::vector<std::string_view>& key, const RecordRow& row) {
    std::string columns, values, keyColumns, assignments;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string column(row[i].column);
        columns += (i ? ", " : "") + column;
        values += (i ? ", " : "") + parameter(row[i].column);
        // On a conflict the key columns already hold these values.
        if (std::find(key.begin(), key.end(), row[i].column) != key.end()) continue;
        // "excluded" is SQLite's name for the row that could not be inserted. For a record made
        // only of key columns, such as ThreadLabel, the list stays empty and the action becomes DO
        // NOTHING.
        assignments += (assignments.empty() ? "" : ", ") + column + " = excluded." + column;
    }
    for (std::size_t i = 0; i < key.size(); ++i) keyColumns += (i ? ", " : "") + std::string(key[i]);
    // SQLite's upsert (3.24): the VALUES form needs no WHERE to keep its ON CONFLICT unambiguous.
    const std::string action = assignments.empty() ? "DO NOTHING" : "DO UPDATE SET " + assignments;
    std::vector<std::string> names;
    db.execute("INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values + ") ON CONFLICT (" +
                   keyColumns + ") " + action,
               rowArguments(row, names));
}

bool deleteRow(Connection& db, std::string_view table, const std::vector<std::string_view>& key,
               const std::vector<SqlValue>& values) {
    std::vector<std::string> names;
    db.execute("DELETE FROM " + std::string(table) + " WHERE " + conditions(key), keyArguments(key, values, names));
    return db.changes() > 0;
}

std::string selectByKey(std::string_view table, const std::vector<std::string_view>& key) {
    return "SELECT * FROM " + std::string(table) + " WHERE " + conditions(key);
}

}  // namespace velmo::MailRecords::detail

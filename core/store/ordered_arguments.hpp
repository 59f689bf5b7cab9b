#pragma once
// Statements whose parameters are plain "?" marks, which have no name to bind by.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sqlite/sql_value.hpp"

namespace velmo {

class Connection;
class Row;

// Runs one cached statement with its arguments bound in position order; the statement is reset
// afterwards, also when it fails. Throws the database error.
void executeInOrder(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments);

// The same for a query: the first column of its first row, when there is a row and it is not
// NULL. Throws the database error.
[[nodiscard]] std::optional<std::string> fetchTextInOrder(Connection& db, std::string_view sql,
                                                          std::initializer_list<SqlValue> arguments);

// The same for a query's rows, each handed to `onRow` in the order the statement gives them.
void forEachRowInOrder(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments,
                       const std::function<void(const Row&)>& onRow);

}  // namespace velmo

#include "platform/sqlite/sqlite_error.hpp"

#include <sqlite3.h>

namespace velmo {

namespace {
std::string describe(int code, const std::string& message, const std::string& sql) {
    std::string text = "SQLite error " + std::to_string(code) + ": " + message;
    if (!sql.empty()) text += " - while executing `" + sql + "`";
    return text;
}
}  // namespace

SqliteError::SqliteError(int code, std::string message, std::string sql)
    : std::runtime_error(describe(code, message, sql)), code_(code), message_(std::move(message)), sql_(std::move(sql)) {}

bool SqliteError::isDiskFull() const noexcept { return code() == SQLITE_FULL; }

}  // namespace velmo

#pragma once
#include <stdexcept>
#include <string>

namespace velmo {

// An error of SQLite itself, or of the access layer over it: carries SQLite's result code
// (extended where SQLite gives one) and its message, and the statement when there was one.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, std::string message, std::string sql = {});

    [[nodiscard]] int code() const noexcept { return code_ & 0xff; }
    [[nodiscard]] int extendedCode() const noexcept { return code_; }
    // SQLITE_FULL: the disk had no room for a write (SQLite's word for ENOSPC).
    [[nodiscard]] bool isDiskFull() const noexcept;
    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    [[nodiscard]] const std::string& sql() const noexcept { return sql_; }

private:
    int code_;
    std::string message_;
    std::string sql_;
};

}  // namespace velmo

#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/sql_value.hpp"
#include "platform/sqlite/statement.hpp"

struct sqlite3;

namespace velmo {

// One SQLite connection, used by one thread at a time. Units of work receive it by reference
// and never keep it beyond the work.
class Connection {
public:
    enum class Mode { readWrite, readOnly };

    // Opens (and for readWrite creates) the database at `path`; ":memory:" is a private
    // in-memory database. Foreign keys are enforced on every connection.
    Connection(const std::string& path, Mode mode);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs every statement of `sql` in turn (no arguments), or one statement with arguments.
    void execute(std::string_view sql);
    void execute(std::string_view sql, const SqlArguments& arguments);

    // Steps a cached statement and calls `onRow` for every row.
    void forEachRow(std::string_view sql, const SqlArguments& arguments, const std::function<void(const Row&)>& onRow);

    template <class Decode>
    auto fetchAll(std::string_view sql, const SqlArguments& arguments, Decode decode)
        -> std::vector<std::invoke_result_t<Decode, const Row&>> {
        std::vector<std::invoke_result_t<Decode, const Row&>> rows;
        forEachRow(sql, arguments, [&](const Row& row) { rows.push_back(decode(row)); });
        return rows;
    }

    template <class Decode>
    auto fetchOne(std::string_view sql, const SqlArguments& arguments, Decode decode)
        -> std::optional<std::invoke_result_t<Decode, const Row&>> {
        Statement& statement = cachedStatement(sql);
        statement.bind(arguments);
        noteExecution(statement);
        std::optional<std::invoke_result_t<Decode, const Row&>> result;
        if (statement.step()) result.emplace(decode(statement.row()));
        statement.reset();
        return result;
    }

    // The first column of the first row, when there is a row and it is not NULL.
    [[nodiscard]] std::optional<std::int64_t> fetchInt64(std::string_view sql, const SqlArguments& arguments = {});
    [[nodiscard]] std::optional<std::string> fetchText(std::string_view sql, const SqlArguments& arguments = {});

    // A prepared statement kept for this connection's life, keyed by its SQL text.
    Statement& cachedStatement(std::string_view sql);
    // The copy-th cached statement of one text (copy 0 is the one above), so that several
    // bindings of one statement can be stepped at the same time.
    Statement& cachedStatement(std::string_view sql, std::size_t copy);

    [[nodiscard]] std::int64_t lastInsertRowid() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] bool isReadOnly() const noexcept { return mode_ == Mode::readOnly; }
    [[nodiscard]] bool inTransaction() const;
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] sqlite3* handle() const noexcept { return handle_; }

    // Change tracking for observation: the tables written since the last take (rows changed by
    // any statement, trigger or cascade), and, while recording, the tables read.
    [[nodiscard]] std::set<std::string> takeWrittenTables();
    void clearWrittenTables();
    void startRecordingReads();
    [[nodiscard]] std::set<std::string> stopRecordingReads();

    // Called before a statement runs, and by SQLite's hooks.
    void noteExecution(const Statement& statement);
    void noteAuthorizedRead(const char* table);
    void noteAuthorizedWrite(const char* table);
    void noteRowChanged(const char* table);

private:
    friend class Statement;

    std::string path_;
    Mode mode_;
    sqlite3* handle_ = nullptr;
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> cache_;
    std::set<std::string> written_;
    std::optional<std::set<std::string>> read_;
    // Filled by SQLite's authorizer while a statement is being prepared.
    std::set<std::string>* preparingReads_ = nullptr;
    std::set<std::string>* preparingWrites_ = nullptr;
};

}  // namespace velmo

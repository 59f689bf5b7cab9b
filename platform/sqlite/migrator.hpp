#pragma once
#include <functional>
#include <string>
#include <vector>

namespace velmo {

class Connection;
class DatabaseWriter;

struct Migration {
    std::string name;
    std::string sql;  // one multi-statement text
    // Runs after the text in the same transaction, for a step SQL alone cannot write; none for
    // most. It meets the schema as the steps up to its own left it.
    std::function<void(Connection&)> backfill{};
};

// Brings a database to the newest schema by applying, in list order, every migration whose name
// is not yet recorded. Each runs in one immediate transaction with foreign-key checks deferred
// to a full check before commit; a failure rolls that migration back and stops the run, keeping
// the ones before it. Names recorded by a newer program are ignored and kept. A database is
// never erased or rebuilt.
class Migrator {
public:
    explicit Migrator(std::vector<Migration> migrations) : migrations_(std::move(migrations)) {}

    void migrate(DatabaseWriter& database) const;
    void migrate(Connection& db) const;

    // In the order they were applied.
    [[nodiscard]] static std::vector<std::string> appliedNames(Connection& db);

private:
    std::vector<Migration> migrations_;
};

}  // namespace velmo

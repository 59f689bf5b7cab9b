#pragma once
// Test support for the store queries: the statements a unit of work ran, and the query plan of
// one statement. Include only from tests.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sqlite/connection.hpp"

namespace velmo::detail {

// The SQL texts of the statements `work` started on the connection, in order.
inline std::vector<std::string> statementsRun(Connection& db, const std::function<void()>& work) {
    std::vector<std::string> texts;
    const auto record = [](unsigned, void* context, void* statement, void*) -> int {
        static_cast<std::vector<std::string>*>(context)->emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    };
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, record, &texts);
    try {
        work();
    } catch (...) {
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return texts;
}

struct PlanStep {
    bool isTopLevel = false;  // not inside a subquery
    std::string detail;
};

inline std::vector<PlanStep> queryPlan(Connection& db, const std::string& sql) {
    std::vector<PlanStep> steps;
    db.forEachRow("EXPLAIN QUERY PLAN " + sql, {}, [&steps](const Row& row) {
        steps.push_back({row.int64(1) == 0, row.text(3)});
    });
    return steps;
}

}  // namespace velmo::detail

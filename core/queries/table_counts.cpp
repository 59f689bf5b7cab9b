/*
 * Counts table by table with one statement each; the store overload runs the connection overload
 * inside a single read, so both return the same list.
 */
#include "core/queries/table_counts.hpp"

#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

std::vector<TableCount> tableCounts(Connection& db) {
    std::vector<TableCount> counts;
    counts.reserve(kCountedTables.size());
    // The names are the fixed list above, never outside text.
    for (const std::string_view table : kCountedTables) {
        // SQL parameters can stand for values but not for table names, so the name has to be part
        // of the statement text.
        const auto count = db.fetchInt64("SELECT COUNT(*) FROM " + std::string(table));
        counts.emplace_back(std::string(table), count.value_or(0));
    }
    return counts;
}

asio::awaitable<std::vector<TableCount>> tableCounts(Store& store) {
    co_return co_await store.read([](Connection& db) { return tableCounts(db); });
}

}  // namespace velmo

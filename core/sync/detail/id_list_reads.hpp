#pragma once
// Reads of an account's rows by a list of ids, a bounded number of ids to a statement.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/connection.hpp"

namespace velmo::detail {

// Runs `select` (a statement text ending in "AND id", with ":accountID" in it) once per `chunk`
// ids, each id bound as a numbered parameter of the IN list, never spliced into the text; each row
// goes to `onRow`. No ids, no statement.
inline void forEachRowOfIDs(Connection& db, std::string_view select, std::string_view accountID,
                            const std::vector<std::string>& ids, std::size_t chunk,
                            const std::function<void(const Row&)>& onRow) {
    for (std::size_t start = 0; start < ids.size(); start += chunk) {
        const std::size_t end = std::min(ids.size(), start + chunk);
        // The names must outlive the arguments that point at them.
        std::vector<std::string> names;
        names.reserve(end - start);
        std::string sql = std::string(select) + " IN (";
        for (std::size_t index = start; index < end; ++index) {
            names.push_back(":id" + std::to_string(index - start));
            if (index > start) sql += ", ";
            sql += names.back();
        }
        sql += ")";
        SqlArguments arguments{{":accountID", accountID}};
        arguments.reserve(names.size() + 1);
        for (std::size_t index = start; index < end; ++index) arguments.emplace_back(names[index - start], ids[index]);
        db.forEachRow(sql, arguments, onRow);
    }
}

}  // namespace velmo::detail

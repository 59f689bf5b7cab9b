#pragma once
// A statement the store-backed source builds: its SQL text and its arguments in the order their
// parameters appear. Arguments are bound by name, never spliced into the text.
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite/sql_value.hpp"

namespace velmo {

struct StoreStatement {
    std::string sql{};
    std::vector<std::pair<std::string, SqlValue>> arguments{};

    // The arguments as the connection binds them; valid while this statement lives.
    [[nodiscard]] SqlArguments bound() const {
        SqlArguments result;
        result.reserve(arguments.size());
        for (const auto& argument : arguments) result.emplace_back(argument.first, argument.second);
        return result;
    }

    bool operator==(const StoreStatement&) const = default;
};

}  // namespace velmo

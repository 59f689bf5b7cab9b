#include "core/store/ordered_arguments.hpp"

#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo {

void executeInOrder(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments) {
    Statement& statement = db.cachedStatement(sql);
    statement.reset();
    struct OrderedArgumentsReset {
        Statement& statement;
        ~OrderedArgumentsReset() { statement.reset(); }
    } resetOnExit{statement};
    int position = 1;
    for (const auto& argument : arguments) statement.bind(position++, argument);
    db.noteExecution(statement);
    statement.step();
}

}  // namespace velmo

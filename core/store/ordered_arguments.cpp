#include "core/store/ordered_arguments.hpp"

#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo {
namespace {

// A cached statement bound in position order, reset again when it goes out of scope, so that a
// failed step leaves nothing bound or half-stepped behind.
class OrderedArgumentsStatement {
public:
    OrderedArgumentsStatement(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments)
        : statement_(db.cachedStatement(sql)) {
        statement_.reset();
        int position = 1;
        for (const auto& argument : arguments) statement_.bind(position++, argument);
        db.noteExecution(statement_);
    }
    ~OrderedArgumentsStatement() { statement_.reset(); }
    OrderedArgumentsStatement(const OrderedArgumentsStatement&) = delete;
    OrderedArgumentsStatement& operator=(const OrderedArgumentsStatement&) = delete;

    Statement& operator*() const noexcept { return statement_; }

private:
    Statement& statement_;
};

}  // namespace

void executeInOrder(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments) {
    const OrderedArgumentsStatement statement(db, sql, arguments);
    (*statement).step();
}

std::optional<std::string> fetchTextInOrder(Connection& db, std::string_view sql,
                                            std::initializer_list<SqlValue> arguments) {
    const OrderedArgumentsStatement statement(db, sql, arguments);
    if (!(*statement).step()) return std::nullopt;
    return (*statement).row().optionalText(0);
}

void forEachRowInOrder(Connection& db, std::string_view sql, std::initializer_list<SqlValue> arguments,
                       const std::function<void(const Row&)>& onRow) {
    const OrderedArgumentsStatement statement(db, sql, arguments);
    while ((*statement).step()) onRow((*statement).row());
}

}  // namespace velmo

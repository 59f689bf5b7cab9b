#include "core/store/written_to_record.hpp"

#include "core/store/stack_override.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kWrittenToInsert = R"sql(
INSERT OR IGNORE INTO written_to (email, account_id) VALUES (:email, :accountID)
)sql";
constexpr std::string_view kWrittenToExists = R"sql(
SELECT EXISTS (SELECT 1 FROM written_to WHERE email = :email)
)sql";

}  // namespace

bool recordWrittenTo(Connection& db, const std::vector<std::string>& addresses, std::string_view accountID) {
    bool inserted = false;
    for (const std::string& address : addresses) {
        const std::string email = normalizedEmail(address);
        if (email.empty()) continue;
        db.execute(kWrittenToInsert, {{":email", email}, {":accountID", accountID}});
        if (db.changes() > 0) inserted = true;
    }
    return inserted;
}

bool isWrittenTo(Connection& db, std::string_view lowercasedAddress) {
    return db.fetchInt64(kWrittenToExists, {{":email", lowercasedAddress}}).value_or(0) != 0;
}

}  // namespace velmo

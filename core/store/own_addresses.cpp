#include "core/store/own_addresses.hpp"

#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kOwnAddresses = R"sql(
SELECT email FROM account
UNION ALL
SELECT email FROM send_as WHERE is_verified = 1
)sql";

}  // namespace

OwnAddresses OwnAddresses::read(Connection& db) {
    OwnAddresses own;
    db.forEachRow(kOwnAddresses, {}, [&own](const Row& row) { own.lowerCased_.insert(lowercased(row.text(0))); });
    return own;
}

bool OwnAddresses::contains(std::string_view email) const { return lowerCased_.contains(lowercased(email)); }

std::set<std::string> SendAsStore::ownAddresses(Connection& db) { return OwnAddresses::read(db).lowerCased(); }

}  // namespace velmo

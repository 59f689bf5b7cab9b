/*
 * Asks SQLite for existence instead of a count, so the query can stop at the first account row
 * however many there are.
 */
#include "core/queries/stored_accounts.hpp"

#include <string_view>

#include "core/store/store.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kAnyStoredAccount = "SELECT EXISTS (SELECT 1 FROM account)";

}  // namespace

bool hasStoredAccounts(Store& store) {
    return store.readSync([](Connection& db) { return db.fetchInt64(kAnyStoredAccount).value_or(0) != 0; });
}

}  // namespace velmo

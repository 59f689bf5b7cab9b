#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class Connection;

// `written_to`: the addresses an account has written to, lowercased in full Unicode, which lift a
// sender's mail out of the quiet stacks. This file is the table's one writer; both run in the
// caller's transaction.

// Adds the addresses, trimmed and lowercased, to the account's `written_to`; empty ones are
// skipped. True when at least one row is new.
bool recordWrittenTo(Connection& db, const std::vector<std::string>& addresses, std::string_view accountID);

// Whether any account wrote to the address exactly as given (already lowercased).
[[nodiscard]] bool isWrittenTo(Connection& db, std::string_view lowercasedAddress);

}  // namespace velmo

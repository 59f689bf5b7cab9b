#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/send_as_address.hpp"

namespace velmo {

class Connection;
struct Draft;

// The send_as table: each account's send-as addresses as Gmail lists them. Every function runs
// in a transaction its caller opened; store errors are thrown unchanged.
namespace SendAsStore {

// The verified addresses of the account, or of every account when none is named, by account and
// then position.
std::vector<SendAsAddress> addresses(Connection& db, const std::optional<std::string>& accountID);

// The account's rows become `list`, in server order: each element's position is its index, and of
// elements whose addresses differ only in letter case the first is kept, leaving a gap. Needs a
// write.
void replace(Connection& db, std::string_view accountID, const std::vector<SendAsAddress>& list);

// The verified address the draft chose (in any letter case), else the account's default one;
// absent when the account has no verified address.
std::optional<SendAsAddress> fromAddress(const Draft& draft, Connection& db);

}  // namespace SendAsStore

}  // namespace velmo

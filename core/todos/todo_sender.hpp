#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/mail_address.hpp"

namespace velmo {

// Who a linked to-do's mail is from, as its row names it.
namespace TodoSender {

// The first participant, in stored order, whose address is none of `ownAddresses` (in any letter
// case): its display name trimmed of spaces and tabs, or, when that leaves nothing, its address as
// stored. None when every participant is the user's own or there are none.
[[nodiscard]] std::optional<std::string> name(const std::vector<MailAddress>& participants,
                                              const std::set<std::string>& ownAddresses);
// The same over addresses already lower-cased, as a book holds them.
[[nodiscard]] std::optional<std::string> nameAmongLowerCased(const std::vector<MailAddress>& participants,
                                                             const std::set<std::string>& lowerCasedOwnAddresses);

}  // namespace TodoSender

}  // namespace velmo

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/sending/parent_mail.hpp"
#include "core/store/send_as_address.hpp"

namespace velmo {

// Which of an account's send-as addresses a mail goes out from. Pure.
namespace SendAsRules {

// The first default address, else the first primary one, else the first; the list's order counts.
std::optional<SendAsAddress> defaultAddress(const std::vector<SendAsAddress>& addresses);

// The candidate the answer to `parent` should come from, spelled as in `candidates`: the first of
// the parent's sender, its To and Cc addresses in order, and its Delivered-To addresses last first,
// that is a candidate in any letter case. Reply-To is not looked at.
std::optional<std::string> replyAddress(const ParentMail& parent, const std::vector<std::string>& candidates);

}  // namespace SendAsRules

}  // namespace velmo

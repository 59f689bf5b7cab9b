#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/mail_address.hpp"

namespace velmo {

class Connection;
struct Message;

// Message disposition notifications (RFC 8098): recognising a request in received mail, which
// messages still wait for an answer, and the texts of the receipt the user sends.
namespace ReadReceipts {

inline constexpr std::string_view header = "Disposition-Notification-To";

// The first address of the request header (its name in any letter case); absent without the
// header or without an address in it.
[[nodiscard]] std::optional<MailAddress> requester(const std::map<std::string, std::string>& headers);

// The ids of those messages that ask for a receipt, come from someone other than the user and
// have none queued yet. `ownAddresses` (lower-cased) is read from the store when absent. Runs in
// the caller's transaction and reads nothing when no message asks.
[[nodiscard]] std::set<std::string> awaitingReceipt(Connection& db, std::string_view accountID,
                                                    const std::vector<Message>& messages,
                                                    const std::optional<std::set<std::string>>& ownAddresses);

// "Read: " and the subject trimmed of spaces and tabs, or "Read receipt" when nothing is left.
[[nodiscard]] std::string subject(std::string_view askingSubject);
// The human-readable part of the report, naming the subject (untrimmed) and the sending address.
[[nodiscard]] std::string text(std::string_view askingSubject, std::string_view sender);

}  // namespace ReadReceipts

}  // namespace velmo

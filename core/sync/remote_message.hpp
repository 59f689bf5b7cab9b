#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content/parsed_body.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// One message of the remote mailbox as the sync engine writes it.
struct RemoteMessage {
    std::string id{};
    std::string threadID{};
    std::vector<std::string> labelIDs{};  // in the provider's order
    std::optional<std::string> snippet{};
    std::optional<std::string> historyID{};  // the message's change marker
    Timestamp date{};
    std::optional<MailAddress> from{};
    std::vector<MailAddress> to{};
    std::vector<MailAddress> cc{};
    std::optional<std::string> subject{};
    std::map<std::string, std::string> headers{};  // the header fields the source kept
    bool attachmentHint = false;                 // the metadata suggests attachments
    std::optional<ParsedBody> body{};              // absent when only the metadata was fetched

    bool operator==(const RemoteMessage&) const = default;
};

// Oldest first; messages of one date by id, compared as plain bytes. Stable, so messages equal in
// both keep their order.
void sortMessagesByDate(std::vector<RemoteMessage>& messages);

}  // namespace velmo

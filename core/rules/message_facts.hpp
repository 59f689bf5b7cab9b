#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// What one message contributes to its thread's decisions: who wrote it to whom, when, under
// which labels, and whether its headers mark it as list mail.
struct MessageFacts {
    std::string id;
    Timestamp date;
    std::optional<MailAddress> from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::vector<std::string> labelIDs;  // in the message's own order
    bool isListMail = false;            // ListMail::isListMail over the message's headers

    bool operator==(const MessageFacts&) const = default;
};

}  // namespace velmo

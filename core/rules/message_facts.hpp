#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/list_mail.hpp"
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

    // The facts of a stored or a fetched message: any record with the fields of the same names
    // and a header map.
    template <class Record>
    [[nodiscard]] static MessageFacts of(const Record& message) {
        return MessageFacts{.id = message.id,
                            .date = message.date,
                            .from = message.from,
                            .to = message.to,
                            .cc = message.cc,
                            .labelIDs = message.labelIDs,
                            .isListMail = ListMail::isListMail(message.headers)};
    }

    // Who a thread is between, as the inbox names it: the senders oldest first (by date, then id),
    // each address once regardless of letter case, the first name given kept. When nobody but the
    // account wrote, the earliest message's To recipients follow, so that a thread the user
    // started still names the people it went to.
    [[nodiscard]] static std::vector<MailAddress> participants(std::vector<MessageFacts> facts,
                                                               std::string_view accountEmail);

    bool operator==(const MessageFacts&) const = default;
};

}  // namespace velmo

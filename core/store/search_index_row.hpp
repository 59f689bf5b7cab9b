#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/mail_address.hpp"

namespace velmo {

class Connection;

// A message's row in the full-text table `search_index`, which shares the message row's rowid,
// with its row of recipients in the trigram table `search_recipients` under the same rowid.
// The operations below are the tables' one writer; each runs in the caller's write transaction.
struct SearchIndexRow {
    std::int64_t rowid = 0;
    std::optional<std::string> subject{};
    std::optional<std::string> sender{};
    std::optional<std::string> body{};  // none until the body is loaded
    std::string accountID{};
    std::string threadID{};
    std::string messageID{};
    // The recipients as indexed (recipientText); none leaves the rowid's recipient row as it is,
    // for a write of the same message that knows only its body.
    std::optional<std::string> recipients{};

    // The sender as indexed: "name address", or the address alone when there is no name.
    [[nodiscard]] static std::optional<std::string> senderText(const std::optional<MailAddress>& from);
    // Every To and Cc entry as "name address" (the address alone without a name), a line each.
    [[nodiscard]] static std::string recipientText(const std::vector<MailAddress>& to, const std::vector<MailAddress>& cc);

    // Writes the row in place of whatever the rowid held.
    static void replace(Connection& db, const SearchIndexRow& row);
    // Writes the row unless the rowid already holds this message's row, which may hold its body
    // already; a row another message left at this rowid is replaced, or search would find the
    // wrong mail.
    static void add(Connection& db, const SearchIndexRow& row);
    // Writes the body of the account's message into its row, if the row is the message's and
    // holds its loaded body; a text derived from the body has been written again.
    static void replaceBody(Connection& db, std::string_view accountID, std::string_view messageID,
                            const std::optional<std::string>& body);
    // Deletes the row of the account's message, if any; call it before the message row goes.
    static void deleteMessage(Connection& db, std::string_view accountID, std::string_view messageID);
    // Deletes every row of the account.
    static void deleteAccount(Connection& db, std::string_view accountID);
    // Writes every message's row again from the stored messages, threads and bodies, after
    // dropping rows that name no message, and every recipient row; returns how many search rows
    // were written.
    static std::int64_t rebuild(Connection& db);
    // Writes every message's recipient row again from its stored address lists.
    static void rebuildRecipients(Connection& db);
};

}  // namespace velmo

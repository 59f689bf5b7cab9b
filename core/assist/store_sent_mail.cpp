/*
 * Loads one account's newest sent messages that have stored plain text, each with its date and
 * recipients. The coroutine hands the static overload to the store as a read, so both ways in run
 * the same query, and sentToneMail turns each row into a result.
 */
#include "core/assist/store_sent_mail.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "core/store/json_column.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

// label_ids is the stored JSON list of Gmail label ids, so the SENT label reads "SENT" in quotes.
constexpr std::string_view kRecentSentMail = R"sql(
    SELECT message.date, message.to_addrs, message.cc_addrs, message_body.text
    FROM message
    JOIN message_body ON message_body.account_id = message.account_id AND message_body.message_id = message.id
    WHERE message.account_id = :accountID
      AND message.label_ids LIKE '%"SENT"%'
      AND message_body.text IS NOT NULL
    ORDER BY message.date DESC
    LIMIT :limit
)sql";

// To addresses come before Cc ones, and an address found in both columns is listed twice.
SentToneMail sentToneMail(const Row& row) {
    // The text is read as present because the query leaves out rows where it is NULL.
    SentToneMail mail{.text = row.text("text"), .date = Timestamp{row.int64("date")}, .recipients = {}};
    for (const char* column : {"to_addrs", "cc_addrs"}) {
        const std::optional<std::vector<MailAddress>> addresses = decodeAddressListColumn(row.optionalText(column));
        if (addresses) mail.recipients.insert(mail.recipients.end(), addresses->begin(), addresses->end());
    }
    return mail;
}

}  // namespace

StoreSentMail::StoreSentMail(Store store) : store_(std::move(store)) {}

asio::awaitable<std::vector<SentToneMail>> StoreSentMail::recentSentMail(std::string accountID, std::int64_t limit) {
    // The reference to accountID holds because the parameter lives in the coroutine's frame, which
    // lasts until the awaited read is done.
    auto read = [&accountID, limit](Connection& db) { return recentSentMail(db, accountID, limit); };
    co_return co_await store_.read(std::move(read));
}

std::vector<SentToneMail> StoreSentMail::recentSentMail(Connection& db, const std::string& accountID, std::int64_t limit) {
    // SQLite reads a negative limit as no limit at all.
    const std::int64_t bounded = std::max<std::int64_t>(limit, 0);
    return db.fetchAll(kRecentSentMail, {{":accountID", accountID}, {":limit", bounded}}, sentToneMail);
}

}  // namespace velmo

/*
 * Stores an account's send-as list as rows and reads the verified ones back in order. Writing
 * replaces the account's whole set, so its positions come from a single list. Choosing a draft's
 * sender builds on the same verified read and leaves the fallback to SendAsRules::defaultAddress,
 * so an unverified row can be stored but is not picked as a sender.
 */
#include "core/sending/send_as_store.hpp"

#include <algorithm>

#include "core/sending/send_as_rules.hpp"
#include "core/store/draft.hpp"
#include "core/store/mail_records.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::SendAsStore {
namespace {

constexpr std::string_view kVerifiedOfAccount = R"sql(
SELECT * FROM send_as WHERE is_verified = 1 AND account_id = :accountID ORDER BY account_id, position
)sql";
constexpr std::string_view kVerified = R"sql(
SELECT * FROM send_as WHERE is_verified = 1 ORDER BY account_id, position
)sql";
constexpr std::string_view kDeleteOfAccount = R"sql(
DELETE FROM send_as WHERE account_id = :accountID
)sql";

}  // namespace

std::vector<SendAsAddress> addresses(Connection& db, const std::optional<std::string>& accountID) {
    if (accountID) return db.fetchAll(kVerifiedOfAccount, {{":accountID", *accountID}}, SendAsAddress::fromRow);
    return db.fetchAll(kVerified, {}, SendAsAddress::fromRow);
}

void replace(Connection& db, std::string_view accountID, const std::vector<SendAsAddress>& list) {
    // The old rows go first, so an empty list leaves the account with none.
    db.execute(kDeleteOfAccount, {{":accountID", accountID}});
    std::set<std::string> written;
    for (std::size_t index = 0; index < list.size(); ++index) {
        // A skipped element still uses up its index: ann, ANN, work are stored as ann at 0 and
        // work at 2.
        if (!written.insert(lowercased(list[index].email)).second) continue;
        SendAsAddress row = list[index];
        row.accountID = std::string(accountID);
        row.position = static_cast<std::int64_t>(index);
        MailRecords::insert(db, row);
    }
}

std::optional<SendAsAddress> fromAddress(const Draft& draft, Connection& db) {
    const std::vector<SendAsAddress> list = addresses(db, draft.accountID);
    if (draft.fromEmail) {
        const std::string wanted = lowercased(*draft.fromEmail);
        const auto chosen =
            std::ranges::find_if(list, [&wanted](const SendAsAddress& a) { return lowercased(a.email) == wanted; });
        // Without a match, control falls through to the default, as for a draft that chose
        // nothing.
        if (chosen != list.end()) return *chosen;
    }
    return SendAsRules::defaultAddress(list);
}

}  // namespace velmo::SendAsStore

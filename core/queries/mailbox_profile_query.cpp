/*
 * Builds a mailbox profile from stored mail: the account addresses, the people the user writes to
 * and the people who write to the user. One sent-label test splits messages between two aggregate
 * statements: mail that passes feeds the correspondents, the rest feeds the senders. fetch runs
 * them on a connection the caller holds, load wraps fetch in a store read, and proposal passes the
 * loaded profile on to the template rule.
 */
#include "core/queries/mailbox_profile_query.hpp"

#include <algorithm>
#include <vector>

#include "core/content/list_mail.hpp"
#include "core/rules/space_templates.hpp"
#include "core/store/json_column.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo::MailboxProfileQuery {
namespace {

// The quoted form of the label id matches one whole element of the stored list, never a part of a
// longer id.
constexpr std::string_view kSentParameter = ":sentLabel";
constexpr std::string_view kSentCondition = "(instr(COALESCE(message.label_ids, ''), :sentLabel) > 0)";

constexpr std::string_view kAccountAddresses = "SELECT email FROM account ORDER BY email";

// Counts To entries, not messages: an address listed twice in one message adds two. NULL or
// malformed to_addrs becomes an empty list, since json_each would fail the whole statement on text
// that is not JSON. The join drops messages whose account row is gone, and MAX skips NULL names.
std::string correspondentsSQL() {
    return "SELECT lowercased(json_extract(entry.value, '$.email')) AS address,\n"
           "       MAX(json_extract(entry.value, '$.name')), COUNT(*) AS sent, MAX(message.date) AS last\n"
           "FROM message\n"
           "JOIN account ON account.id = message.account_id\n"
           "JOIN json_each(CASE WHEN json_valid(message.to_addrs) THEN message.to_addrs ELSE '[]' END) entry\n"
           "WHERE " + std::string(kSentCondition) + "\n"
           "GROUP BY address HAVING address IS NOT NULL\n"
           "ORDER BY sent DESC, last DESC, address\n"
           "LIMIT :limit";
}

// NOT is an exact complement because the COALESCE in the sent test rules out NULL: a message with
// NULL label_ids still counts as received.
std::string sendersSQL() {
    return "SELECT lowercased(json_extract(message.from_addr, '$.email')) AS address,\n"
           "       MAX(json_extract(message.from_addr, '$.name')), COUNT(*) AS messages,\n"
           "       COALESCE(SUM(" + listMailCondition() + "), 0)\n"
           "FROM message\n"
           "JOIN account ON account.id = message.account_id\n"
           "WHERE NOT " + std::string(kSentCondition) + "\n"
           "GROUP BY address HAVING address IS NOT NULL\n"
           "ORDER BY messages DESC, address\n"
           "LIMIT :limit";
}

// A missing header, NULL headers and a value of spaces alone all come out as the empty text, so
// one comparison covers them.
std::string trimmedHeader(std::string_view name) {
    return "trim(COALESCE(json_extract(message.headers, '$.\"" + std::string(name) + "\"'), ''))";
}

}  // namespace

const std::string& listMailCondition() {
    static const std::string condition = [] {
        std::vector<std::string_view> values(ListMail::bulkPrecedences.begin(), ListMail::bulkPrecedences.end());
        std::sort(values.begin(), values.end());
        std::string quoted;
        for (const std::string_view value : values) {
            if (!quoted.empty()) quoted += ", ";
            quoted += "'" + std::string(value) + "'";
        }
        // lower() folds the stored value alone, so the listed precedences must be lowercase
        // themselves: " Bulk " becomes bulk and is found.
        return "(" + trimmedHeader(ListMail::listUnsubscribeHeader) + " <> '' OR " +
               trimmedHeader(ListMail::listIDHeader) + " <> ''\n OR lower(" +
               trimmedHeader(ListMail::precedenceHeader) + ") IN (" + quoted + "))";
    }();
    return condition;
}

MailboxProfile fetch(Connection& db, const SystemLabels& systemLabels) {
    static const std::string correspondents = correspondentsSQL();
    static const std::string senders = sendersSQL();
    // SENT is bound with its JSON quotes, so it is found in ["INBOX","SENT"] but not in
    // ["SENT_OLD"].
    const std::string sentLabel = encodeJSONString(systemLabels.sent);

    MailboxProfile profile;
    profile.accountAddresses = db.fetchAll(kAccountAddresses, {}, [](const Row& row) { return row.text(0); });
    profile.correspondents = db.fetchAll(
        correspondents, {{kSentParameter, sentLabel}, {":limit", correspondentLimit}}, [](const Row& row) {
            return MailboxProfile::Correspondent{.address = row.text(0),
                                                 .name = row.optionalText(1),
                                                 .sentCount = row.int64(2),
                                                 .lastSent = Timestamp{row.int64(3)}};
        });
    profile.senders = db.fetchAll(
        senders, {{kSentParameter, sentLabel}, {":limit", senderLimit}}, [](const Row& row) {
            return MailboxProfile::Sender{.address = row.text(0),
                                          .name = row.optionalText(1),
                                          .messageCount = row.int64(2),
                                          .listMailCount = row.int64(3)};
        });
    return profile;
}

asio::awaitable<MailboxProfile> load(Store& store, SystemLabels systemLabels) {
    // Capturing by reference is sound because systemLabels is a by-value parameter kept in the
    // coroutine frame, which lives until the awaited read has finished.
    co_return co_await store.read([&systemLabels](Connection& db) { return fetch(db, systemLabels); });
}

}  // namespace velmo::MailboxProfileQuery

namespace velmo::SpaceTemplates {

asio::awaitable<SpaceTemplateProposal> proposal(SpaceTemplate spaceTemplate, Store& store, SystemLabels systemLabels) {
    const MailboxProfile profile = co_await MailboxProfileQuery::load(store, std::move(systemLabels));
    co_return proposal(spaceTemplate, profile);
}

}  // namespace velmo::SpaceTemplates

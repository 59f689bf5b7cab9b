#include "core/queries/inbox_label_hand_over.hpp"

#include <algorithm>
#include <map>

#include "core/store/account.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/store.hpp"

namespace velmo {
namespace {

// The account's inbox labels: each row a label's name and its stack's raw text.
constexpr std::string_view kInboxLabelHandOverRows =
    "SELECT label.name, inbox_label.stack FROM inbox_label\n"
    "JOIN label ON label.account_id = inbox_label.account_id AND label.id = inbox_label.label_id\n"
    "WHERE inbox_label.account_id = ?";

}  // namespace

std::optional<InboxLabelHandOver> InboxLabelHandOver::read(Connection& db, std::string_view accountID) {
    const std::optional<Account> account = MailRecords::fetchByKey<Account>(db, {std::string(accountID)});
    if (!account) return std::nullopt;
    // By name, the first row read keeping a name; the statement orders nothing.
    std::map<std::string, std::string> stackTexts;
    forEachRowInOrder(db, kInboxLabelHandOverRows, {std::string(accountID)},
                      [&stackTexts](const Row& row) { stackTexts.try_emplace(row.text(0), row.text(1)); });
    InboxLabelHandOver handOver{.email = account->email, .labels = {}};
    // The map's order is the plain byte order of the names already.
    for (const auto& [name, text] : stackTexts) {
        if (const std::optional<Stack> stack = fromRaw<Stack>(text)) handOver.labels.emplace_back(name, *stack);
    }
    return handOver;
}

asio::awaitable<std::optional<InboxLabelHandOver>> inboxLabelHandOver(Store& store, std::string accountID) {
    const auto read = [&accountID](Connection& db) { return InboxLabelHandOver::read(db, accountID); };
    co_return co_await store.read(read);
}

}  // namespace velmo

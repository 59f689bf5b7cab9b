/*
 * Finds an account's threads that wait for the user's answer, in two stages. SQL narrows the
 * threads to recent inbox ones and packs the newest message of each into a single text column;
 * message then unpacks that column and the needs-reply rule decides in C++. The SQL pieces are
 * separate functions taking a table alias, so another query can embed them and unpack the result
 * the same way.
 */
#include "core/queries/needs_reply_query.hpp"

#include <algorithm>
#include <set>

#include "core/store/account.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::NeedsReplyQuery {
namespace {

// Must stay the character that newestMessage writes as char(30). JSON text escapes control
// characters inside strings, so valid column values never contain it raw.
constexpr char kSeparator = '\x1e';
constexpr std::size_t kPieces = 4;

// Undoes the coalesce in newestMessage: an empty piece stands for a NULL column.
std::optional<std::string> piece(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::string condition(std::string_view alias) {
    const std::string a(alias);
    return a + ".in_inbox = 1 AND " + a + ".last_date >= " + std::string(cutoffParameter);
}

Timestamp cutoff(std::chrono::system_clock::time_point now) noexcept {
    return Timestamp::fromDate(NeedsReply::cutoff(now));
}

std::string newestMessage(std::string_view alias) {
    const std::string a(alias);
    return "(SELECT coalesce(m.from_addr, '') || char(30) || coalesce(m.to_addrs, '') || char(30)\n"
           "        || coalesce(m.label_ids, '') || char(30) || coalesce(m.headers, '')\n"
           "   FROM message m\n"
           "  WHERE m.account_id = " + a + ".account_id AND m.thread_id = " + a + ".id\n"
           "  ORDER BY m.date DESC, m.id DESC LIMIT 1)";
}

std::optional<NeedsReply::Message> message(std::optional<std::string_view> packed, std::string_view sentLabelID) {
    if (!packed) return std::nullopt;
    // At most three cuts: a separator inside the last piece would stay in it.
    std::vector<std::string_view> pieces;
    std::string_view rest = *packed;
    // Three separators give four pieces: the loop cuts three times and the remainder becomes the
    // last. With two separators it stops early, leaving three pieces, and the text is rejected
    // below.
    while (pieces.size() + 1 < kPieces) {
        const auto cut = rest.find(kSeparator);
        if (cut == std::string_view::npos) break;
        pieces.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    pieces.push_back(rest);
    if (pieces.size() != kPieces) return std::nullopt;

    NeedsReply::Message result;
    if (const auto from = decodeAddressColumn(piece(pieces[0]))) result.from = from->email;
    if (const auto to = decodeAddressListColumn(piece(pieces[1]))) {
        for (const MailAddress& address : *to) result.to.push_back(address.email);
    }
    const std::vector<std::string> labelIDs = decodeStringListColumn(piece(pieces[2])).value_or(std::vector<std::string>{});
    result.isSent = std::ranges::find(labelIDs, sentLabelID) != labelIDs.end();
    result.headers = decodeHeadersColumn(piece(pieces[3])).value_or(std::map<std::string, std::string>{});
    return result;
}

std::vector<std::string> threadIDs(Connection& db, std::string_view accountID,
                                   std::chrono::system_clock::time_point now) {
    const auto account = MailRecords::fetchByKey<Account>(db, {SqlValue(std::string(accountID))});
    if (!account) return {};
    // Send-as aliases are left out: only the account's own address counts here.
    const std::set<std::string> me{lowercased(account->email)};
    // The statement's order is the result's order, since rows are tested and appended as they
    // arrive.
    const std::string sql = "SELECT t.id, " + newestMessage("t") + "\nFROM thread t\nWHERE t.account_id = :accountID AND " +
                            condition("t") + "\nORDER BY t.last_date DESC";
    const std::string& sent = SystemLabels::gmail().sent;
    std::vector<std::string> ids;
    db.forEachRow(sql, {{":accountID", accountID}, {cutoffParameter, cutoff(now).milliseconds}},
                  [&](const Row& row) {
                      // Owns the text while message cuts views from it. It is absent for a thread
                      // without messages, which is then skipped.
                      const std::optional<std::string> packed = row.optionalText(1);
                      const auto candidate = message(packed, sent);
                      if (candidate && NeedsReply::evaluate(*candidate, me)) ids.push_back(row.text(0));
                  });
    return ids;
}

}  // namespace velmo::NeedsReplyQuery

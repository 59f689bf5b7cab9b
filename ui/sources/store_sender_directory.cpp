/*
 * Keeps a ranked list of the people in stored threads in memory and answers prefix searches on it.
 * Both public calls go through `isolated` into refreshOnStrand, which hands a scan to the store's
 * read and then updates token and list together. The scan compares a small token of the thread
 * table with the last one and rebuilds the list only when they differ. Matching needs lower case
 * on both sides: the scan folds addresses and names, matches folds the query.
 */
#include "ui/sources/store_sender_directory.hpp"

#include <set>
#include <string_view>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Yields one row even for an empty table, with NULL for both maxima. A rewritten participants cell
// that leaves all three values alone gives an equal token, so no new scan.
constexpr std::string_view kSenderDirectoryToken = "SELECT COUNT(*), MAX(rowid), MAX(last_date) FROM thread";
constexpr std::string_view kSenderDirectoryOwn = "SELECT email FROM account";
// One row per address in lower case (full Unicode), most threads first. A participants cell that is not JSON,
// or an entry that is not an object, would make json_each or json_extract fail the whole
// statement, so such cells and entries are passed over.
constexpr std::string_view kSenderDirectoryPeople =
    "SELECT MAX(json_extract(person.value, '$.email')), MAX(json_extract(person.value, '$.name'))\n"
    "FROM thread t, json_each(t.participants) AS person\n"
    "WHERE t.participants IS NOT NULL AND json_valid(t.participants) AND person.type = 'object'\n"
    "GROUP BY lowercased(json_extract(person.value, '$.email'))\n"
    "ORDER BY COUNT(*) DESC, MAX(t.last_date) DESC";

struct SenderDirectoryScan {
    StoreSenderDirectory::Token token;
    std::optional<std::vector<StoreSenderDirectory::Sender>> senders;  // none when nothing changed
};

SenderDirectoryScan senderDirectoryScan(Connection& db, const std::optional<StoreSenderDirectory::Token>& previous) {
    SenderDirectoryScan scan;
    db.forEachRow(kSenderDirectoryToken, {}, [&scan](const Row& row) {
        scan.token.count = row.optionalInt64(0).value_or(0);
        scan.token.newestRow = row.optionalInt64(1).value_or(0);
        scan.token.newestDate = row.optionalInt64(2).value_or(0);
    });
    // Without an earlier token the scan goes on, even over an empty table whose token is all
    // zeros. Returning here leaves `senders` unset, which tells the caller to keep its list.
    if (previous && *previous == scan.token) return scan;

    std::set<std::string> own;
    db.forEachRow(kSenderDirectoryOwn, {}, [&own](const Row& row) {
        if (const auto email = row.optionalText(0)) own.insert(lowercased(*email));
    });
    std::vector<StoreSenderDirectory::Sender> senders;
    db.forEachRow(kSenderDirectoryPeople, {}, [&own, &senders](const Row& row) {
        const auto email = row.optionalText(0);
        if (!email) return;
        std::string lower = lowercased(*email);
        if (own.contains(lower)) return;
        std::string name = row.optionalText(1).value_or(std::string{});
        std::string lowerName = lowercased(name);
        // Rows arrive ranked and keep that order, which lets matches stop at its limit without
        // sorting.
        senders.push_back(StoreSenderDirectory::Sender{
            .participant = Participant{.name = std::move(name), .email = *email},
            .email = std::move(lower),
            .name = std::move(lowerName)});
    });
    scan.senders = std::move(senders);
    return scan;
}

// Whether `text` begins with `prefix` on whole characters: a prefix that ends inside a character
// of the text (a letter whose mark follows) does not count.
bool senderDirectoryBeginsWith(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    if (prefix.empty() || prefix.size() == text.size()) return true;
    // The prefix must end where its number of characters ends in the text. For "e" plus a two-byte
    // combining mark and the query "e", one character of the text takes 3 bytes, not 1, so it is
    // no match.
    return graphemePrefixLength(text, graphemeCount(prefix)) == prefix.size();
}

bool senderDirectoryKeeps(const StoreSenderDirectory::Sender& sender, std::string_view query) {
    if (query.empty()) return true;
    if (senderDirectoryBeginsWith(sender.email, query) || senderDirectoryBeginsWith(sender.name, query)) return true;
    std::string_view rest = sender.name;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        if (!word.empty() && senderDirectoryBeginsWith(word, query)) return true;
        // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and loop
        // forever.
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

}  // namespace

StoreSenderDirectory::StoreSenderDirectory(const asio::any_io_executor& executor, Store store)
    : Actor(executor), store_(std::move(store)) {}

asio::awaitable<void> StoreSenderDirectory::refresh() {
    return isolated([this]() -> asio::awaitable<void> { co_await refreshOnStrand(); });
}

asio::awaitable<std::vector<Participant>> StoreSenderDirectory::matches(std::string text, std::int64_t limit) {
    // Not a coroutine itself, so its parameters end when it returns; the closure therefore takes
    // over the text.
    return isolated([this, text = std::move(text), limit]() -> asio::awaitable<std::vector<Participant>> {
        co_await refreshOnStrand();
        const std::string query = lowercased(trimSpacesAndTabs(text));
        std::vector<Participant> result;
        if (limit <= 0) co_return result;
        for (const Sender& sender : senders_) {
            if (static_cast<std::int64_t>(result.size()) >= limit) break;
            if (senderDirectoryKeeps(sender, query)) result.push_back(sender.participant);
        }
        co_return result;
    });
}

asio::awaitable<void> StoreSenderDirectory::refreshOnStrand() {
    std::optional<SenderDirectoryScan> scan;
    try {
        // Copies the token into the closure, so the scan does not touch the actor's fields.
        auto work = [previous = token_](Connection& db) { return senderDirectoryScan(db, previous); };
        scan.emplace(co_await store_.read(std::move(work)));
    } catch (const std::exception& error) {
        if (isCancellation(error)) throw;
        // A failed read keeps the previous list; the unchanged token makes the next call try again.
        co_return;
    }
    // Reached only after a successful read, with no suspension between the two assignments, so
    // token and list stay in step.
    token_ = scan->token;
    if (scan->senders) senders_ = std::move(*scan->senders);
}

}  // namespace velmo

#include "core/queries/local_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <string_view>
#include <utility>

#include "core/queries/search_ranking.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/signposts.hpp"
#include "core/store/thread_space.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::LocalSearch {
namespace {

// A character whose base is a letter or number, and that carries no ASCII besides letters and
// digits. The second test matters where a cluster begins with a prepended letter (Malayalam dot
// reph, U+0D4E) and swallows the next character, which may be a double quote.
bool isWordCharacter(std::string_view character) noexcept {
    const bool plainASCII = std::all_of(character.begin(), character.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    });
    return plainASCII && isLetterOrNumberCharacter(character);
}

// Maximal runs of word characters; everything else (white space, punctuation, symbols, quotes,
// stars, colons, hyphens) only separates them.
std::vector<std::string> words(std::string_view input) {
    const std::string text = lossyUTF8(input);
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    std::vector<std::string> found;
    std::string word;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view c = std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (isWordCharacter(c)) {
            word += c;
        } else if (!word.empty()) {
            found.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) found.push_back(std::move(word));
    return found;
}

// "w1 w2"* with the star for a prefix query on the last word, which a one-character word never
// gets: it would match nearly every row.
// How a sender's piece of an expression opens; the spelling out of prefixes finds it by this.
constexpr std::string_view kSenderPieceOpening = "(sender : ";

std::optional<std::string> phrase(std::string_view text, bool mayBePrefix) {
    const std::vector<std::string> found = words(text);
    if (found.empty()) return std::nullopt;
    std::string piece = "\"";
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) piece += ' ';
        piece += found[i];
    }
    piece += '"';
    if (mayBePrefix && graphemeCount(found.back()) >= 2) piece += '*';
    return piece;
}

}  // namespace

std::optional<std::string> matchExpression(const std::vector<SearchQuery::Term>& terms,
                                           const std::vector<std::string>& from) noexcept {
    std::vector<std::string> pieces;
    for (const auto& term : terms) {
        if (auto piece = phrase(term.text, !term.isPhrase)) pieces.push_back(std::move(*piece));
    }
    for (const auto& sender : from) {
        if (auto piece = phrase(sender, true)) pieces.push_back(std::string(kSenderPieceOpening) + *piece + ")");
    }
    if (pieces.empty()) return std::nullopt;
    std::string expression;
    for (const auto& piece : pieces) {
        if (!expression.empty()) expression += " AND ";
        expression += piece;
    }
    return expression;
}

namespace {

constexpr std::string_view kCountMatches = R"sql(
SELECT COUNT(*) FROM (SELECT rowid FROM search_index WHERE search_index MATCH :match LIMIT :limit)
)sql";
constexpr std::string_view kCountSpaceThreads = R"sql(
SELECT COUNT(*) FROM (SELECT 1 FROM thread_space WHERE space_id = :spaceID LIMIT :limit)
)sql";

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The limits derived from the caller's stop at the largest number rather than wrap: a huge
// limit asks for everything, never for a negative LIMIT that would read nothing or all.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kInt64Max : sum;
}

std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kInt64Max : product;
}

std::int64_t threadCandidateLimit(std::int64_t limit) noexcept {
    return saturatingAdd(saturatingMultiply(limit, 2), 20);
}

std::int64_t messageCandidateLimit(std::int64_t limit) noexcept {
    return std::max<std::int64_t>(saturatingMultiply(limit, 8), 400);
}

// "bm25(search_index, 8.0, 4.0, 1.0)": the column weights printed as decimal numbers.
std::string bm25Call() {
    std::string call = "bm25(search_index";
    for (const double weight : SearchRanking::columnWeights) {
        char printed[32];
        std::snprintf(printed, sizeof printed, ", %.1f", weight);
        call += printed;
    }
    return call + ")";
}

// SQL text with its values, each bound by a name of its own (":p0", ":p1", ...), so no typed
// text ever enters the statement. A name may be used several times in the text.
class SqlText {
public:
    std::string sql;

    std::string bind(SqlValue value) {
        names_.push_back(":p" + std::to_string(names_.size()));
        values_.push_back(std::move(value));
        return names_.back();
    }

    // Valid while this text lives and binds nothing more.
    [[nodiscard]] SqlArguments arguments() const {
        SqlArguments arguments;
        arguments.reserve(names_.size());
        for (std::size_t i = 0; i < names_.size(); ++i) arguments.emplace_back(names_[i], values_[i]);
        return arguments;
    }

private:
    std::vector<std::string> names_;
    std::vector<SqlValue> values_;
};

void appendClauses(std::string& sql, const std::vector<std::string>& clauses) {
    for (const auto& clause : clauses) sql += "\n  AND " + clause;
}

// " AND column IN (...)" with one parameter per id; nothing for absent ids, and an empty IN
// list, which matches nothing, for an empty one.
std::string idFilter(SqlText& text, std::string_view column, const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return {};
    std::string filter = " AND " + std::string(column) + " IN (";
    for (std::size_t i = 0; i < ids->size(); ++i) {
        if (i > 0) filter += ", ";
        filter += text.bind((*ids)[i]);
    }
    return filter + ")";
}

// LIKE's wildcards and its escape character taken literally (with ESCAPE '\').
std::string escapeLike(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool isPlainAddressText(std::string_view value) noexcept {
    return std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '.' ||
               c == '-' || c == '_' || c == '+' || c == ' ';
    });
}

// A recipient filter on message `m`. LIKE on the stored JSON text is cheap and exact for plain
// address text; a value the JSON may spell differently (escaped or non-ASCII characters) is
// compared with each decoded address, and so is one that could match the keys "email" or "name"
// themselves.
std::string recipientClause(SqlText& text, std::string_view value) {
    const std::string pattern = text.bind("%" + escapeLike(value) + "%");
    const std::string raw =
        "(m.to_addrs LIKE " + pattern + " ESCAPE '\\' OR m.cc_addrs LIKE " + pattern + " ESCAPE '\\')";
    const auto entryMatches = [&pattern](std::string_view column) {
        return "EXISTS (SELECT 1 FROM json_each(COALESCE(" + std::string(column) +
               ", '[]')) AS entry WHERE json_extract(entry.value, '$.email') LIKE " + pattern +
               " ESCAPE '\\' OR json_extract(entry.value, '$.name') LIKE " + pattern + " ESCAPE '\\')";
    };
    const std::string exact = "(" + entryMatches("m.to_addrs") + " OR " + entryMatches("m.cc_addrs") + ")";
    if (!isPlainAddressText(value)) return exact;
    const std::string lowered = asciiLowercased(value);
    if (lowered.find("email") != std::string::npos || lowered.find("name") != std::string::npos) {
        return raw + " AND " + exact;
    }
    return raw;
}

std::vector<std::string> messageClauses(SqlText& text, const Plan& plan) {
    std::vector<std::string> clauses;
    if (plan.accountIDs) clauses.push_back(idFilter(text, "m.account_id", plan.accountIDs).substr(5));
    for (const auto& value : plan.to) clauses.push_back(recipientClause(text, value));
    return clauses;
}

std::vector<std::string> threadClauses(SqlText& text, const std::vector<std::string>& spaceIDs, const Plan& plan) {
    std::vector<std::string> clauses;
    if (plan.isUnread) clauses.emplace_back("t.is_unread = 1");
    if (plan.hasAttachment) clauses.emplace_back("t.has_attachment = 1");
    if (plan.labelID) {
        clauses.push_back(
            "EXISTS (SELECT 1 FROM thread_label l WHERE l.account_id = t.account_id AND l.thread_id = t.id AND "
            "l.label_id = " +
            text.bind(*plan.labelID) + ")");
    }
    for (const auto& spaceID : spaceIDs) {
        clauses.push_back(
            "EXISTS (SELECT 1 FROM thread_space s WHERE s.account_id = t.account_id AND s.thread_id = t.id AND "
            "s.space_id = " +
            text.bind(spaceID) + ")");
    }
    return clauses;
}

bool hasThreadFilters(const Plan& plan) noexcept {
    return plan.isUnread || plan.hasAttachment || !plan.spaceIDs.empty() || plan.labelID.has_value();
}

// Every matching message with its bm25; the full-text table drives the join.
SqlText ftsCandidatesSQL(const std::string& match, const Plan& plan) {
    SqlText text;
    const bool joinsThread = hasThreadFilters(plan);
    text.sql = "SELECT m.account_id, m.thread_id, m.date, " + bm25Call() +
               "\nFROM search_index\nCROSS JOIN message m ON m.rowid = search_index.rowid";
    if (joinsThread) text.sql += "\nCROSS JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id";
    text.sql += "\nWHERE search_index MATCH " + text.bind(match);
    appendClauses(text.sql, messageClauses(text, plan));
    if (joinsThread) appendClauses(text.sql, threadClauses(text, plan.spaceIDs, plan));
    return text;
}

// The newest threads that pass the filters, without a score: from the first space's member rows
// newest first (its recency index), whatever the space's size, else walking the threads' recency
// index newest first. Either walk goes in date order and stops at the limit: walking every thread
// and testing its membership passed, in a large mailbox, tens of thousands of threads of other
// spaces for each page. A member's messages are found from the member row itself, so that
// SQLite tests them before it reads the thread, and a member whose messages do not match costs no
// read of its thread.
SqlText threadCandidatesSQL(const std::optional<std::string>& match, const Plan& plan, std::int64_t limit) {
    SqlText text;
    text.sql = "SELECT t.account_id, t.id, t.last_date, NULL";
    std::vector<std::string> spaces = plan.spaceIDs;
    std::string_view owner = "t";
    std::string_view threadID = "t.id";
    if (!spaces.empty()) {
        text.sql +=
            "\nFROM thread_space member INDEXED BY thread_space_recent\nCROSS JOIN thread t ON t.account_id = "
            "member.account_id AND t.id = member.thread_id\nWHERE member.space_id = " +
            text.bind(spaces.front());
        spaces.erase(spaces.begin());
        owner = "member";
        threadID = "member.thread_id";
    } else if (plan.isUnread && match) {
        // Unread mail with a word is a small share of the threads: the walk goes down the unread
        // ones alone, where walking every thread read each one's row to test it.
        text.sql += "\nFROM thread t INDEXED BY thread_unread_recent WHERE 1";
    } else {
        text.sql += "\nFROM thread t INDEXED BY thread_recent WHERE 1";
    }
    appendClauses(text.sql, threadClauses(text, spaces, plan));
    text.sql += idFilter(text, "t.account_id", plan.accountIDs);
    if (match || !plan.to.empty()) {
        text.sql += "\n  AND EXISTS (SELECT 1 FROM message m WHERE m.account_id = " + std::string(owner) +
                    ".account_id AND m.thread_id = " + std::string(threadID);
        if (match) {
            text.sql += "\n    AND m.rowid IN (SELECT rowid FROM search_index WHERE search_index MATCH " +
                        text.bind(*match) + ")";
        }
        for (const auto& value : plan.to) text.sql += "\n    AND " + recipientClause(text, value);
        text.sql += ")";
    }
    text.sql += "\nORDER BY " + std::string(owner) + ".last_date DESC LIMIT " + text.bind(limit);
    return text;
}

// The messages that pass the message filters, thread by thread newest first down to the date
// bound in the first argument: the first column is the thread's last date, which no message of the
// thread is newer than.
SqlText recipientMessagesSQL(const Plan& plan) {
    SqlText text;
    text.sql =
        "SELECT t.last_date, m.account_id, m.thread_id, m.date\nFROM thread t INDEXED BY thread_recent\n"
        "CROSS JOIN message m ON m.account_id = t.account_id AND m.thread_id = t.id\nWHERE t.last_date >= " +
        text.bind(std::int64_t{0});
    appendClauses(text.sql, messageClauses(text, plan));
    text.sql += "\nORDER BY t.last_date DESC";
    return text;
}

// The last date of the thread just past the newest `:count` in the recency index, none in a
// mailbox of fewer threads.
constexpr std::string_view kRecencyBound = R"sql(
SELECT last_date FROM thread INDEXED BY thread_recent ORDER BY last_date DESC LIMIT 1 OFFSET :count
)sql";

// The newest `limit` messages that pass the message filters, read from the whole message table
// in one pass.
SqlText newestRecipientMessagesSQL(const Plan& plan, std::int64_t limit) {
    SqlText text;
    text.sql = "SELECT m.account_id, m.thread_id, m.date\nFROM message m\nWHERE 1";
    appendClauses(text.sql, messageClauses(text, plan));
    text.sql += "\nORDER BY m.date DESC LIMIT " + text.bind(limit);
    return text;
}

// The recipient values as an expression of the trigram table search_recipients, when each can be
// looked up there: plain address text of three characters at least, the table's shortest key.
// Every trigram of every value, each a quoted single term (the table keeps no positions, so it
// takes no phrases): a row holding a value holds all its trigrams, and a few rows more hold them
// apart, which the message filters, testing each found message with the exact value, leave out.
// Matching the trigrams alone reads no row's text, where LIKE tests the text of every row found.
// A shorter or other value has none.
std::optional<std::string> recipientTrigrams(const Plan& plan) {
    if (plan.to.empty()) return std::nullopt;
    std::string expression;
    for (const auto& value : plan.to) {
        if (!isPlainAddressText(value) || value.size() < 3) return std::nullopt;
        for (std::size_t i = 0; i + 3 <= value.size(); ++i) {
            if (!expression.empty()) expression += " AND ";
            expression += '"' + value.substr(i, 3) + '"';
        }
    }
    return expression;
}

// The rowids of the recipient rows that match, up to `limit` of them.
SqlText recipientRowidsSQL(const std::string& trigrams, std::int64_t limit) {
    SqlText text;
    text.sql = "SELECT rowid FROM search_recipients WHERE search_recipients MATCH " + text.bind(trigrams) + " LIMIT " +
               text.bind(limit);
    return text;
}

// The messages of the rowids in the JSON array `rowids` that pass the message filters.
SqlText listedRecipientMessagesSQL(const std::string& rowids, const Plan& plan) {
    SqlText text;
    text.sql = "SELECT m.account_id, m.thread_id, m.date\nFROM json_each(" + text.bind(rowids) +
               ") AS listed\nCROSS JOIN message m ON m.rowid = listed.value\nWHERE 1";
    appendClauses(text.sql, messageClauses(text, plan));
    return text;
}

// A recipient found in no more than a kRecipientCountShare of the messages a search keeps is read
// from its matches.
constexpr std::int64_t kRecipientCountShare = 4;

// The rowids of the recipient rows that match the plan's values, as a JSON array, when the
// recipient table can look them up and holds no more than a kRecipientCountShare of
// `messageLimit` of them.
std::optional<std::string> fewRecipientRowids(Connection& db, const Plan& plan, std::int64_t messageLimit) {
    const std::optional<std::string> trigrams = recipientTrigrams(plan);
    if (!trigrams) return std::nullopt;
    const std::int64_t few = std::max<std::int64_t>(messageLimit / kRecipientCountShare, 1);
    const SqlText rows = recipientRowidsSQL(*trigrams, saturatingAdd(few, 1));
    std::int64_t matches = 0;
    std::string listed = "[";
    db.forEachRow(rows.sql, rows.arguments(), [&](const Row& row) {
        if (++matches > 1) listed += ',';
        listed += std::to_string(row.int64(0));
    });
    if (matches > few) return std::nullopt;
    return listed + "]";
}

// The newest `limit` threads that pass the thread filters among those of the messages of the
// rowids in the JSON array `rowids` that pass the message filters and match the expression: a
// search by a rare recipient and more reads the recipient's few messages, where walking the
// threads for them passed the whole mailbox.
SqlText listedRecipientThreadsSQL(const std::string& rowids, const std::optional<std::string>& match, const Plan& plan,
                                  std::int64_t limit) {
    SqlText text;
    text.sql = "SELECT DISTINCT t.account_id, t.id, t.last_date, NULL\nFROM json_each(" + text.bind(rowids) +
               ") AS listed\nCROSS JOIN message m ON m.rowid = listed.value\n"
               "CROSS JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id\nWHERE 1";
    if (match) {
        text.sql += "\n  AND m.rowid IN (SELECT rowid FROM search_index WHERE search_index MATCH " + text.bind(*match) + ")";
    }
    appendClauses(text.sql, messageClauses(text, plan));
    appendClauses(text.sql, threadClauses(text, plan.spaceIDs, plan));
    text.sql += "\nORDER BY t.last_date DESC LIMIT " + text.bind(limit);
    return text;
}

// The messages whose recipient rows match, tested again by the message filters, since a row's
// lines may match where the stored address lists do not (a value across a name and an address).
SqlText indexedRecipientMessagesSQL(const std::string& trigrams, const Plan& plan) {
    SqlText text;
    text.sql =
        "SELECT m.account_id, m.thread_id, m.date\nFROM search_recipients\nCROSS JOIN message m ON m.rowid = "
        "search_recipients.rowid\nWHERE search_recipients MATCH " +
        text.bind(trigrams);
    appendClauses(text.sql, messageClauses(text, plan));
    return text;
}

// A thread keeps its newest date and its best (smallest) bm25.
void mergeCandidate(Candidates& candidates, ThreadRef ref, Timestamp date, std::optional<double> bm25) {
    auto [entry, inserted] = candidates.threads.try_emplace(std::move(ref), Candidates::Entry{bm25, date});
    if (inserted) return;
    Candidates::Entry& known = entry->second;
    known.date = std::max(known.date, date);
    if (bm25 && (!known.bm25 || *bm25 < *known.bm25)) known.bm25 = bm25;
}

// Merges rows of (account id, thread id, date, bm25 or NULL).
void collect(Connection& db, const SqlText& text, Candidates& candidates) {
    db.forEachRow(text.sql, text.arguments(), [&candidates](const Row& row) {
        const std::optional<double> bm25 = row.isNull(3) ? std::nullopt : std::optional<double>(row.real(3));
        mergeCandidate(candidates, ThreadRef{row.text(0), row.text(1)}, Timestamp{row.int64(2)}, bm25);
    });
}

// The store keeps, for each block of message rowids that share all but their last
// kSearchBlockBits bits, a date no thread of the block's messages is newer than (search_block, kept
// by the triggers of message_thread_date with the same shift).
constexpr int kSearchBlockBits = 10;
constexpr std::int64_t kBlockLastRowid = (std::int64_t{1} << kSearchBlockBits) - 1;
constexpr std::string_view kSearchBlockDates = "SELECT block, last_date FROM search_block";
// Blocks read in the walk's first step, and how far past the estimate of the blocks a page still
// lacks the next step reads.
constexpr std::size_t kFirstBlockBatch = 2;
constexpr double kBlockEstimateMargin = 1.25;

constexpr std::string_view kMatchedRowids = "SELECT rowid FROM search_index WHERE search_index MATCH :match";

// Whether the expression asks for a prefix: the full-text table then gathers every match of every
// word the prefix stands for before a statement's first row, whatever rowids the statement asks
// for. The expression's words hold only letters and digits, so a star is always a prefix's.
bool expandsPrefix(std::string_view match) noexcept { return match.find('*') != std::string_view::npos; }

// The words of the index a prefix's last word begins, each with the number of rows that hold it
// in each column where it stands (the vocabulary counts them as it finds the word). A word gives
// a row for each indexed column at most, so the limit's rows name every word, or at least one
// more than kMostPrefixWords.
constexpr std::string_view kPrefixWords = R"sql(
SELECT term, col, doc FROM search_index_vocabulary WHERE term >= :first AND term < :past LIMIT :limit
)sql";
constexpr auto kIndexedColumns = static_cast<std::int64_t>(SearchRanking::columnWeights.size());
// A prefix that begins more words stays a prefix: each statement would seek every word, and a
// short prefix of a large mailbox begins hundreds.
constexpr std::size_t kMostPrefixWords = 8;

// How many rows an expression can match, from its words' counts: at most `atMost` (none when
// they do not say) and at least `atLeast`.
struct RowRange {
    std::optional<std::int64_t> atMost;
    std::int64_t atLeast = 0;
};

// The expression with each prefix phrase ("w1 w2"*) spelt out as the phrases of the words its
// last word begins ("w1 w2a" OR "w1 w2b"), which match the same rows; none when a prefix begins
// more than kMostPrefixWords words, or its last word holds more than ASCII letters and digits,
// whose indexed form only the tokenizer knows. A prefix that begins no word stays as it is and
// matches nothing. bm25 weighs each spelt-out word alone, so the scores stay the same only where
// every prefix became one word. The words' counts in the columns a piece searches bound the rows
// of the expression and of its subject and sender form: a row that matches a spelt-out piece
// holds one of its words in one of those columns, and the pieces are all asked for; an
// expression of one piece of words alone matches at least the rows of its largest count.
struct SpeltOut {
    std::string match;
    bool keepsScores = true;
    RowRange rows;
    RowRange narrowedRows;  // of the expression within the subject and sender
};

std::optional<SpeltOut> speltOutPrefixes(Connection& db, const std::string& match) {
    SpeltOut result;
    std::string& spelled = result.match;
    std::size_t at = 0;
    int phrases = 0;
    std::int64_t loneAtLeast = 0;  // the lower bounds a phrase of words alone sets
    std::int64_t loneNarrowedAtLeast = 0;
    // Phrases hold only letters, digits and spaces, so the quotes pair up in order.
    for (std::size_t open = match.find('"'); open != std::string::npos; open = match.find('"', at)) {
        const std::size_t close = match.find('"', open + 1);
        if (close == std::string::npos) return std::nullopt;
        ++phrases;
        const bool isPrefix = close + 1 < match.size() && match[close + 1] == '*';
        spelled.append(match, at, (isPrefix ? open : close + 1) - at);
        at = close + 1;
        if (!isPrefix) continue;
        ++at;
        const std::string_view phrase = std::string_view(match).substr(open + 1, close - open - 1);
        const std::size_t lastSpace = phrase.rfind(' ');
        const std::string_view lead = lastSpace == std::string_view::npos ? "" : phrase.substr(0, lastSpace + 1);
        const std::string first = asciiLowercased(phrase.substr(lead.size()));
        const bool isPlainWord = !first.empty() && std::all_of(first.begin(), first.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
        if (!isPlainWord) return std::nullopt;
        std::string past = first;
        ++past.back();
        const std::string_view before = std::string_view(match).substr(0, open);
        const bool sendersOnly = before.ends_with(kSenderPieceOpening);
        std::vector<std::string> words;
        RowRange piece{.atMost = 0};
        RowRange narrowedPiece{.atMost = 0};
        db.forEachRow(kPrefixWords,
                      {{":first", first},
                       {":past", past},
                       {":limit", kIndexedColumns * static_cast<std::int64_t>(kMostPrefixWords + 1)}},
                      [&](const Row& row) {
                          std::string word = row.text(0);
                          if (words.empty() || words.back() != word) words.push_back(std::move(word));
                          const std::string column = row.text(1);
                          if (sendersOnly && column != "sender") return;
                          const std::int64_t count = row.int64(2);
                          const auto add = [count](RowRange& range) {
                              range.atMost = saturatingAdd(*range.atMost, count);
                              range.atLeast = std::max(range.atLeast, count);
                          };
                          add(piece);
                          if (column != "body") add(narrowedPiece);
                      });
        if (words.size() > kMostPrefixWords) return std::nullopt;
        result.keepsScores = result.keepsScores && words.size() == 1;
        result.rows.atMost = std::min(*piece.atMost, result.rows.atMost.value_or(*piece.atMost));
        result.narrowedRows.atMost =
            std::min(*narrowedPiece.atMost, result.narrowedRows.atMost.value_or(*narrowedPiece.atMost));
        if (lead.empty()) {
            loneAtLeast = piece.atLeast;
            loneNarrowedAtLeast = narrowedPiece.atLeast;
        }
        if (words.empty()) {
            spelled.append(match, open, close + 2 - open);
            continue;
        }
        spelled += '(';
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0) spelled += " OR ";
            spelled += '"';
            spelled += lead;
            spelled += words[i];
            spelled += '"';
        }
        spelled += ')';
    }
    spelled.append(match, at);
    if (phrases == 1) {
        result.rows.atLeast = loneAtLeast;
        result.narrowedRows.atLeast = loneNarrowedAtLeast;
    }
    return result;
}

// The rowids of every match, in order.
std::vector<std::int64_t> matchedRowids(Connection& db, const std::string& match) {
    std::vector<std::int64_t> rowids;
    db.forEachRow(kMatchedRowids, {{":match", match}}, [&rowids](const Row& row) { rowids.push_back(row.int64(0)); });
    std::sort(rowids.begin(), rowids.end());
    return rowids;
}

// The threads, with their rowids, of the matches among the messages of one rowid range (the
// second and third arguments, first and last) in the plan's accounts.
SqlText rangedMatchedThreadsSQL(const std::string& match, const Plan& plan) {
    SqlText text;
    text.sql =
        "SELECT t.rowid, t.account_id, t.id, t.last_date\nFROM search_index\n"
        "CROSS JOIN message_thread_date d ON d.message_rowid = search_index.rowid\n"
        "CROSS JOIN thread t ON t.rowid = d.thread_rowid\nWHERE search_index MATCH " +
        text.bind(match);
    text.sql += "\n  AND search_index.rowid BETWEEN " + text.bind(std::int64_t{0});
    text.sql += " AND " + text.bind(std::int64_t{0});
    text.sql += idFilter(text, "t.account_id", plan.accountIDs);
    return text;
}

// The same for the messages of the rowids in the JSON array of the first argument.
SqlText listedMessageThreadsSQL(const Plan& plan) {
    SqlText text;
    text.sql = "SELECT t.rowid, t.account_id, t.id, t.last_date\nFROM json_each(" + text.bind(std::string()) +
               ") AS wanted\nCROSS JOIN message_thread_date d ON d.message_rowid = wanted.value\n"
               "CROSS JOIN thread t ON t.rowid = d.thread_rowid\nWHERE 1";
    text.sql += idFilter(text, "t.account_id", plan.accountIDs);
    return text;
}

// The newest `limit` matched threads that pass the plan's thread filters, in one statement: each
// matched thread is read once, inside SQLite, where walking the threads passed nearly all of them
// for a filter as rare as an attachment.
SqlText filteredMatchedThreadsSQL(const std::string& match, const Plan& plan, std::int64_t limit) {
    SqlText text;
    if (plan.isUnread) {
        // The unread threads newest first, each tested against the matched threads: reading every
        // matched thread's row to find the few percent unread cost more than the matches.
        text.sql =
            "SELECT t.account_id, t.id, t.last_date, NULL\nFROM thread t INDEXED BY thread_unread_recent\n"
            "WHERE t.rowid IN (SELECT d.thread_rowid FROM search_index\n"
            "      CROSS JOIN message_thread_date d ON d.message_rowid = search_index.rowid\n"
            "      WHERE search_index MATCH " +
            text.bind(match) + ")";
    } else {
        text.sql =
            "SELECT t.account_id, t.id, t.last_date, NULL\nFROM (SELECT DISTINCT d.thread_rowid FROM search_index\n"
            "      CROSS JOIN message_thread_date d ON d.message_rowid = search_index.rowid\n"
            "      WHERE search_index MATCH " +
            text.bind(match) + ") AS matched\nCROSS JOIN thread t ON t.rowid = matched.thread_rowid\nWHERE 1";
    }
    appendClauses(text.sql, threadClauses(text, plan.spaceIDs, plan));
    text.sql += idFilter(text, "t.account_id", plan.accountIDs);
    text.sql += "\nORDER BY t.last_date DESC, t.account_id, t.id LIMIT " + text.bind(limit);
    return text;
}

// The newest `limit` matched threads of the plan's accounts, from the matches of the
// message blocks taken newest block date first: once `limit` threads are found that are newer than
// the next block's date, no match left unread can belong to a thread that would make the page,
// and the walk stops. So a broad expression reads the threads of the matches in the few newest
// blocks, where reading every match's thread, or walking the threads and testing each, grew with
// the mailbox. The blocks of a step that follow each other are one range of rowids. With the
// matches' rowids at hand (`rowids`, in order), a step reads the threads of those in its ranges
// in one statement; without, a statement a range matches the expression within it, which the
// full-text table seeks to.
void collectFromSearchBlocks(Connection& db, const std::string& match, const std::vector<std::int64_t>* rowids,
                             const Plan& plan, std::int64_t limit, Candidates& candidates) {
    struct Block {
        std::int64_t number = 0;
        std::int64_t date = 0;
    };
    std::vector<Block> blocks;
    db.forEachRow(kSearchBlockDates, {}, [&blocks](const Row& row) { blocks.push_back({row.int64(0), row.int64(1)}); });
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.date > b.date; });

    struct Found {
        ThreadRef ref;
        std::int64_t date = 0;
    };
    std::unordered_map<std::int64_t, Found> found;  // by thread rowid
    const auto keep = [&found](const Row& row) {
        found.try_emplace(row.int64(0), Found{ThreadRef{row.text(1), row.text(2)}, row.int64(3)});
    };
    const SqlText text = rowids ? listedMessageThreadsSQL(plan) : rangedMatchedThreadsSQL(match, plan);
    SqlArguments arguments = text.arguments();
    std::size_t next = 0;
    for (std::size_t batch = kFirstBlockBatch; next < blocks.size();) {
        const std::size_t end = blocks.size() - next <= batch ? blocks.size() : next + batch;
        std::vector<std::int64_t> numbers;
        for (; next < end; ++next) numbers.push_back(blocks[next].number);
        std::sort(numbers.begin(), numbers.end());
        std::string listed = "[";
        for (std::size_t first = 0; first < numbers.size();) {
            std::size_t last = first;
            while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
            const std::int64_t lowest = numbers[first] << kSearchBlockBits;
            const std::int64_t highest = (numbers[last] << kSearchBlockBits) | kBlockLastRowid;
            if (rowids) {
                const auto from = std::lower_bound(rowids->begin(), rowids->end(), lowest);
                const auto to = std::upper_bound(from, rowids->end(), highest);
                for (auto rowid = from; rowid != to; ++rowid) {
                    if (listed.size() > 1) listed += ',';
                    listed += std::to_string(*rowid);
                }
            } else {
                arguments[1].value = lowest;
                arguments[2].value = highest;
                db.forEachRow(text.sql, arguments, keep);
            }
            first = last + 1;
        }
        if (rowids && listed.size() > 1) {
            arguments.front().value = listed + "]";
            db.forEachRow(text.sql, arguments, keep);
        }
        if (next == blocks.size()) break;
        const std::int64_t bound = blocks[next].date;
        const auto newer = std::count_if(found.begin(), found.end(),
                                         [bound](const auto& entry) { return entry.second.date > bound; });
        if (newer >= limit) break;
        // The next step reads at once about the blocks the page still lacks at the rate the blocks
        // read so far gave threads, and at least twice the last step's: each statement seeks every
        // word's matches anew.
        const double perBlock = static_cast<double>(found.size()) / static_cast<double>(next);
        const double lacking = static_cast<double>(limit - newer);
        const double wanted = perBlock > 0 ? std::ceil(kBlockEstimateMargin * lacking / perBlock)
                                           : static_cast<double>(blocks.size());
        batch = std::max(batch * 2, static_cast<std::size_t>(std::min(wanted, static_cast<double>(blocks.size()))));
    }

    std::vector<Found> newest;
    newest.reserve(found.size());
    for (auto& entry : found) newest.push_back(std::move(entry.second));
    std::sort(newest.begin(), newest.end(), [](const Found& a, const Found& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.ref < b.ref;
    });
    if (static_cast<std::int64_t>(newest.size()) > limit) newest.resize(static_cast<std::size_t>(limit));
    for (auto& thread : newest) mergeCandidate(candidates, std::move(thread.ref), Timestamp{thread.date}, std::nullopt);
}

// The newest `limit` messages that pass the message filters (a search by recipients alone), each
// merged into its thread. Values the recipient table can look up, found there in no more than a
// kRecipientCountShare of `limit` messages, are read from their matches, whatever the mailbox's
// size; reading further costs an address in much of the mail, which the walk below answers,
// about a third of that walk. Otherwise the walk goes down the recency index and stops at the first thread
// older than the limit-th newest message found, since none of its messages can be newer: for an
// address in much of the mail its cost follows the matches, where ordering the messages
// themselves by date would read and sort every message. An address in a small share of the mail
// meets that stop late, and walking the whole mailbox thread by thread costs over twice one pass
// over the message table, so the walk goes down only kRecipientWalkFactor times `limit` threads;
// one that ends there without meeting its stop gives way to reading every match from the
// recipient table, or for values it cannot look up, to that pass.
constexpr std::int64_t kRecipientWalkFactor = 4;

void collectNewestMessages(Connection& db, const Plan& plan, std::int64_t limit, Candidates& candidates) {
    struct Found {
        ThreadRef ref;
        std::int64_t date;
    };
    const auto newerFirst = [](const Found& a, const Found& b) { return a.date > b.date; };
    std::vector<Found> found;
    const auto keepNewest = [&] {
        const auto kept =
            static_cast<std::size_t>(std::min<std::int64_t>(limit, static_cast<std::int64_t>(found.size())));
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(), newerFirst);
        found.resize(kept);
        for (auto& message : found) {
            mergeCandidate(candidates, std::move(message.ref), Timestamp{message.date}, std::nullopt);
        }
    };
    const auto readMessages = [&](const SqlText& text, const SqlArguments& arguments) {
        found.clear();
        db.forEachRow(text.sql, arguments, [&found](const Row& row) {
            found.push_back(Found{ThreadRef{row.text(0), row.text(1)}, row.int64(2)});
        });
        keepNewest();
    };
    // The few matches are read once, as rowids, and their messages from those: matching again
    // tests the recipient table anew.
    if (const auto listed = fewRecipientRowids(db, plan, limit)) {
        const SqlText text = listedRecipientMessagesSQL(*listed, plan);
        readMessages(text, text.arguments());
        return;
    }
    // Threads dated like the one past the walk's end are walked too: the bound is a date.
    const std::optional<std::int64_t> bound =
        db.fetchInt64(kRecencyBound, {{":count", saturatingMultiply(limit, kRecipientWalkFactor)}});
    bool walkedEnough = !bound.has_value();
    {
        std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> newestDates;  // at most `limit`
        const SqlText text = recipientMessagesSQL(plan);
        SqlArguments arguments = text.arguments();
        arguments.front().value = bound.value_or(std::numeric_limits<std::int64_t>::min());
        Statement& statement = db.cachedStatement(text.sql);
        statement.bind(arguments);
        db.noteExecution(statement);
        struct ResetOnExit {
            Statement& statement;
            ~ResetOnExit() { statement.reset(); }
        } resetOnExit{statement};
        while (statement.step()) {
            const Row row = statement.row();
            if (static_cast<std::int64_t>(newestDates.size()) >= limit && row.int64(0) < newestDates.top()) {
                walkedEnough = true;
                break;
            }
            const std::int64_t date = row.int64(3);
            found.push_back(Found{ThreadRef{row.text(1), row.text(2)}, date});
            newestDates.push(date);
            if (static_cast<std::int64_t>(newestDates.size()) > limit) newestDates.pop();
        }
        // Every thread left is older than the bound, and so is each of its messages.
        if (bound && static_cast<std::int64_t>(newestDates.size()) >= limit && newestDates.top() >= *bound) {
            walkedEnough = true;
        }
    }
    if (const std::optional<std::string> trigrams = recipientTrigrams(plan); !walkedEnough && trigrams) {
        const SqlText text = indexedRecipientMessagesSQL(*trigrams, plan);
        readMessages(text, text.arguments());
        return;
    }
    if (!walkedEnough) {
        found.clear();
        const SqlText text = newestRecipientMessagesSQL(plan, limit);
        db.forEachRow(text.sql, text.arguments(), [&found](const Row& row) {
            found.push_back(Found{ThreadRef{row.text(0), row.text(1)}, row.int64(2)});
        });
    }
    keepNewest();
}

// The threads of one account that a page of hits needs, each with whether it carries the trash
// label (never, when no label is bound), and their spaces in sidebar order.
constexpr std::string_view kHitThreads = R"sql(
SELECT t.*, (:trashLabelID IS NOT NULL AND EXISTS (
           SELECT 1 FROM thread_label l
           WHERE l.account_id = t.account_id AND l.thread_id = t.id AND l.label_id = :trashLabelID)) AS hit_is_trashed
FROM json_each(:threadIDs) AS wanted
CROSS JOIN thread t ON t.account_id = :accountID AND t.id = wanted.value
)sql";
constexpr std::string_view kHitSpaces = R"sql(
SELECT thread_space.thread_id, space.id
FROM json_each(:threadIDs) AS wanted
CROSS JOIN thread_space ON thread_space.account_id = :accountID AND thread_space.thread_id = wanted.value
CROSS JOIN space ON space.id = thread_space.space_id
ORDER BY thread_space.thread_id, space.sort_order, space.name, space.id
)sql";

struct HitRow {
    MailThread thread;
    bool isTrashed = false;
    std::vector<std::string> spaceIDs;
};

// The stored rows of `batch`'s threads, two statements an account: one statement per candidate
// for its thread, its trash label and its spaces cost over two milliseconds for a page of 201.
std::map<ThreadRef, HitRow> hitRows(Connection& db, const std::vector<SearchRanking::Ranked>& batch,
                                    const std::optional<std::string_view>& trashLabelID) {
    std::map<std::string_view, std::vector<std::string>> threadIDsByAccount;
    for (const auto& candidate : batch) threadIDsByAccount[candidate.accountID].emplace_back(candidate.threadID);
    std::map<ThreadRef, HitRow> rows;
    for (const auto& account : threadIDsByAccount) {
        const std::string accountID(account.first);
        const std::string wanted = encodeStringListColumn(account.second);
        db.forEachRow(kHitThreads, {{":trashLabelID", trashLabelID}, {":threadIDs", wanted}, {":accountID", accountID}},
                      [&rows](const Row& row) {
                          MailThread thread = MailThread::fromRow(row);
                          const bool isTrashed = row.int64(row.columnCount() - 1) != 0;
                          ThreadRef ref{thread.accountID, thread.id};
                          rows.insert_or_assign(std::move(ref), HitRow{std::move(thread), isTrashed, {}});
                      });
        db.forEachRow(kHitSpaces, {{":threadIDs", wanted}, {":accountID", accountID}}, [&](const Row& row) {
            const auto found = rows.find(ThreadRef{accountID, row.text(0)});
            if (found != rows.end()) found->second.spaceIDs.push_back(row.text(1));
        });
    }
    return rows;
}

// The candidates in rank order, up to `limit` that are neither trashed nor gone. Every candidate
// is scored, but only those walked are ordered (a heap hands them out best first), and only
// those walked cost a read of their thread, read a page at a time.
std::vector<SearchHit> makeHits(Connection& db, const Candidates& candidates, const SearchOptions& options,
                                std::string_view trashLabelID, Timestamp now) {
    std::optional<double> best;
    for (const auto& [ref, entry] : candidates.threads) {
        if (entry.bm25 && (!best || *entry.bm25 < *best)) best = entry.bm25;
    }
    std::vector<SearchRanking::Ranked> ranked;
    ranked.reserve(candidates.threads.size());
    for (const auto& [ref, entry] : candidates.threads) {
        const double score = SearchRanking::score(SearchRanking::relevance(entry.bm25, best), entry.date, now);
        ranked.push_back({score, entry.date, ref.accountID, ref.threadID});
    }
    const auto ranksAfter = [](const SearchRanking::Ranked& a, const SearchRanking::Ranked& b) {
        return SearchRanking::ranksBefore(b, a);
    };
    std::make_heap(ranked.begin(), ranked.end(), ranksAfter);

    const std::optional<std::string_view> trash =
        options.includesTrash ? std::nullopt : std::optional<std::string_view>(trashLabelID);
    std::vector<SearchHit> hits;
    auto end = ranked.end();
    while (end != ranked.begin() && static_cast<std::int64_t>(hits.size()) < options.limit) {
        // The next candidates best first, as many as the page still lacks; a trashed or vanished
        // one leaves room that the next batch fills.
        const std::int64_t lacking = options.limit - static_cast<std::int64_t>(hits.size());
        std::vector<SearchRanking::Ranked> batch;
        while (end != ranked.begin() && static_cast<std::int64_t>(batch.size()) < lacking) {
            std::pop_heap(ranked.begin(), end, ranksAfter);
            --end;
            batch.push_back(*end);
        }
        std::map<ThreadRef, HitRow> rows = hitRows(db, batch, trash);
        for (const SearchRanking::Ranked& next : batch) {
            const auto found = rows.find(ThreadRef{std::string(next.accountID), std::string(next.threadID)});
            if (found == rows.end() || found->second.isTrashed) continue;
            hits.push_back(SearchHit{std::move(found->second.thread), next.score, std::move(found->second.spaceIDs), true});
        }
    }
    return hits;
}

// Whether the expression matches no more than `cap` rows: settled by the bounds its words' counts
// set where they lie on one side of the cap, else counted.
bool matchesWithinCap(Connection& db, const std::string& match, const RowRange* rows, std::int64_t cap) {
    if (rows && rows->atMost && *rows->atMost <= cap) return true;
    if (rows && rows->atLeast > cap) return false;
    return countMatches(db, match, cap) <= cap;
}

SearchResults search(Connection& db, const SearchQuery& query, const SearchOptions& options,
                     std::string_view trashLabelID, Timestamp now, std::int64_t cap) {
    SearchResults result = SearchResults::empty();
    result.isMailboxComplete = mailboxIsComplete(db, options.accountIDs);
    if ((options.accountIDs && options.accountIDs->empty()) || options.limit <= 0) return result;

    SpaceResolution spaces = resolveSpaces(db, query.spaces);
    if (!spaces.unknownNames.empty()) {
        result.unknownSpaces = std::move(spaces.unknownNames);
        return result;
    }
    Plan plan(query, std::move(spaces.spaceIDs), options.accountIDs);
    plan.labelID = options.requiredLabelID;
    if (!plan.match && plan.to.empty() && !hasThreadFilters(plan) && !options.listsNewest) return result;

    if (!plan.spaceIDs.empty()) {
        const auto members = db.fetchInt64(kCountSpaceThreads,
                                           {{":spaceID", plan.spaceIDs.front()}, {":limit", firstSpaceThreshold + 1}});
        plan.readsFirstSpaceWhole = members.value_or(0) <= firstSpaceThreshold;
    }

    Candidates candidates;
    // The newest threads that pass the filters, walked, or for a rare recipient read from its few
    // messages as a search by recipients alone reads them.
    const auto collectThreads = [&](const std::optional<std::string>& match, std::int64_t limit) {
        if (!plan.to.empty()) {
            if (const auto listed = fewRecipientRowids(db, plan, messageCandidateLimit(options.limit))) {
                collect(db, listedRecipientThreadsSQL(*listed, match, plan, limit), candidates);
                return;
            }
        }
        collect(db, threadCandidatesSQL(match, plan, limit), candidates);
    };
    if (plan.match) {
        // A small first space stays cheaper to read from its members, and recipients are tested on
        // the messages of the threads walked, or a rare one's few messages are read. Thread
        // filters pass few threads, so the blocks would read the thread of nearly every match
        // before the page is full: unread mail is tested against the matched threads, a large
        // first space walks its members newest first, and the other filters are tested on every
        // matched thread.
        const bool readsMatches = plan.to.empty() && !plan.readsFirstSpaceWhole;
        const bool walksBlocks = readsMatches && !hasThreadFilters(plan);
        // Every statement takes the prefixes spelt out, and the scored ones too where that keeps
        // the scores; a prefix that stays one has its matches gathered by any statement, so they
        // are read once, in full, and counted and walked from there.
        const std::optional<SpeltOut> speltOut =
            expandsPrefix(*plan.match) ? speltOutPrefixes(db, *plan.match) : std::nullopt;
        const std::string& match = speltOut ? speltOut->match : *plan.match;
        const std::string& scored = speltOut && speltOut->keepsScores ? speltOut->match : *plan.match;
        std::optional<std::vector<std::int64_t>> rowids;
        if (walksBlocks && expandsPrefix(match)) rowids = matchedRowids(db, match);
        if (rowids ? static_cast<std::int64_t>(rowids->size()) <= cap
                   : matchesWithinCap(db, match, speltOut ? &speltOut->rows : nullptr, cap)) {
            collect(db, ftsCandidatesSQL(scored, plan), candidates);
        } else {
            result.isBroad = true;
            const std::int64_t threadLimit = threadCandidateLimit(options.limit);
            if (walksBlocks) {
                collectFromSearchBlocks(db, match, rowids ? &*rowids : nullptr, plan, threadLimit, candidates);
            } else if (readsMatches && (plan.isUnread || plan.spaceIDs.empty())) {
                collect(db, filteredMatchedThreadsSQL(match, plan, threadLimit), candidates);
            } else {
                collectThreads(match, threadLimit);
            }
            const auto narrowed = [](const std::string& expression) { return "{subject sender} : (" + expression + ")"; };
            if (matchesWithinCap(db, narrowed(match), speltOut ? &speltOut->narrowedRows : nullptr, cap)) {
                collect(db, ftsCandidatesSQL(narrowed(scored), plan), candidates);
            }
        }
    } else if (hasThreadFilters(plan) || plan.to.empty()) {
        collectThreads(std::nullopt, threadCandidateLimit(options.limit));
    } else {
        collectNewestMessages(db, plan, messageCandidateLimit(options.limit), candidates);
    }
    result.hits = makeHits(db, candidates, options, trashLabelID, now);
    return result;
}

}  // namespace

Plan::Plan(const SearchQuery& query, std::vector<std::string> spaceIDs,
           std::optional<std::vector<std::string>> accountIDs)
    : match(matchExpression(query.terms, query.from)),
      isUnread(query.isUnread),
      hasAttachment(query.hasAttachment),
      spaceIDs(std::move(spaceIDs)),
      accountIDs(std::move(accountIDs)) {
    for (const auto& value : query.to) {
        if (!value.empty()) to.push_back(value);
    }
}

SearchResults run(Connection& db, const SearchQuery& query, const SearchOptions& options,
                  std::string_view trashLabelID, Timestamp now, std::int64_t matchCap) {
    return Signposts::interval("LocalSearch",
                               [&] { return search(db, query, options, trashLabelID, now, matchCap); });
}

SpaceResolution resolveSpaces(Connection& db, const std::vector<std::string>& names) {
    SpaceResolution resolution;
    if (names.empty()) return resolution;
    std::vector<std::pair<std::string, std::string>> spaces;  // folded name, id; in sidebar order
    for (auto& space : MailSpace::fetchOrdered(db)) spaces.emplace_back(folded(space.name), std::move(space.id));
    for (const auto& name : names) {
        const std::string typed = folded(name);
        const auto exact = std::find_if(spaces.begin(), spaces.end(),
                                        [&typed](const auto& space) { return space.first == typed; });
        if (exact != spaces.end()) {
            resolution.spaceIDs.push_back(exact->second);
            continue;
        }
        const std::string* only = nullptr;
        std::size_t prefixed = 0;
        for (const auto& space : spaces) {
            if (space.first.starts_with(typed)) {
                ++prefixed;
                only = &space.second;
            }
        }
        if (prefixed == 1) {
            resolution.spaceIDs.push_back(*only);
        } else {
            resolution.unknownNames.push_back(name);
        }
    }
    return resolution;
}

bool mailboxIsComplete(Connection& db, const std::optional<std::vector<std::string>>& accountIDs) {
    SqlText text;
    text.sql = "SELECT NOT EXISTS (SELECT 1 FROM account WHERE backfill_done_at IS NULL" +
               idFilter(text, "id", accountIDs) + ")";
    return db.fetchInt64(text.sql, text.arguments()).value_or(1) != 0;
}

bool areBodiesLoaded(Connection& db, const std::optional<std::vector<std::string>>& accountIDs) {
    SqlText text;
    text.sql = "SELECT NOT EXISTS (SELECT 1 FROM message WHERE body_state <> 'loaded'" +
               idFilter(text, "account_id", accountIDs) + ")";
    return db.fetchInt64(text.sql, text.arguments()).value_or(1) != 0;
}

std::int64_t countMatches(Connection& db, std::string_view match, std::int64_t limit) {
    return db.fetchInt64(kCountMatches, {{":match", match}, {":limit", saturatingAdd(limit, 1)}}).value_or(0);
}

}  // namespace velmo::LocalSearch

#include "ui/sources/store_thread_index.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/queries/needs_reply_query.hpp"
#include "core/store/system_labels.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/sources/store_mailbox.hpp"

namespace velmo {
namespace {

constexpr std::string_view kIndexSpaceSource =
    "thread_space m CROSS JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id";
constexpr std::string_view kIndexLabelSource =
    "thread_label l CROSS JOIN thread t ON t.account_id = l.account_id AND t.id = l.thread_id";
constexpr std::string_view kIndexPlainSource = "thread t";

// A space's rows are walked newest first through the thread_space index on account, space,
// in_inbox and last_date, so its order, date and stack name the copies; the thread is then found
// by its key alone, whose index holds its rowid. The plain source follows the thread table's index
// on account, in_inbox, stack and last_date.
constexpr std::string_view kIndexSpaceOrder = "m.last_date DESC";
constexpr std::string_view kIndexLabelOrder = "t.last_date DESC, t.rowid DESC";
constexpr std::string_view kIndexPlainOrder = "t.stack, t.last_date DESC";

enum class IndexSource { space, labelJoin, plain };

// The snoozed walk goes on while at least one archived thread in 32 it has looked at, beyond the
// first 256, is snoozed; sparser snoozed threads are found sooner from the labels' rows. So a walk
// costs at most a few hundred index entries more than the rows it finds.
constexpr std::size_t kSnoozeWalkFirst = 256;
constexpr std::size_t kSnoozeWalkPerRow = 32;

// LIKE's escape character is the backslash: it goes before every "%", "_" and backslash.
std::string indexLikePattern(std::string_view address) {
    std::string pattern = "%";
    for (const char c : address) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

// ":label0, :label1, ..." with their arguments appended.
std::string indexLabelList(const std::vector<std::string>& labelIDs,
                           std::vector<std::pair<std::string, SqlValue>>& arguments) {
    std::string list;
    for (std::size_t i = 0; i < labelIDs.size(); ++i) {
        std::string name = ":label" + std::to_string(i);
        if (i > 0) list += ", ";
        list += name;
        arguments.emplace_back(std::move(name), labelIDs[i]);
    }
    return list;
}

std::string indexJoined(const std::vector<std::string>& conditions) {
    std::string text;
    for (const auto& condition : conditions) {
        if (!text.empty()) text += " AND ";
        text += condition;
    }
    return text;
}

// Whether a row of the index form stays: with the needs-reply filter only rows whose newest
// message waits for the account's own address.
using IndexRowTest = std::function<bool(const Row&)>;

IndexRowTest indexRowTest(const ThreadQuery& query, const std::string& ownAddress) {
    if (!query.filters.needsReply) return {};
    return [me = std::set<std::string>{ownAddress}](const Row& row) {
        const auto message = NeedsReplyQuery::message(row.optionalText(3), SystemLabels::gmail().sent);
        return message && NeedsReply::evaluate(*message, me);
    };
}

// The k-way merge: repeatedly the cursor whose current date is strictly greatest, the earlier
// cursor on equal dates, until `limit` rows are taken or every cursor is done. A cursor gives
// done(), date(), rowID() and advance(), and is stepped only when its row is taken.
template <class Cursor>
void mergeIndexCursors(std::vector<Cursor>& cursors, std::size_t limit, StoreThreadIndex& into) {
    const auto after = [&cursors](std::size_t a, std::size_t b) {
        const std::int64_t dateA = cursors[a].date();
        const std::int64_t dateB = cursors[b].date();
        return dateA != dateB ? dateA < dateB : a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(after)> heap(after);
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        if (!cursors[i].done()) heap.push(i);
    }
    while (!heap.empty() && into.rowIDs.size() < limit) {
        const std::size_t next = heap.top();
        heap.pop();
        into.rowIDs.push_back(cursors[next].rowID());
        into.dates.push_back(cursors[next].date());
        cursors[next].advance();
        if (!cursors[next].done()) heap.push(next);
    }
}

class IndexVectorCursor {
public:
    explicit IndexVectorCursor(const StoreThreadIndex& index) : index_(&index) {}
    [[nodiscard]] bool done() const { return position_ >= index_->rowIDs.size(); }
    [[nodiscard]] std::int64_t date() const { return index_->dates[position_]; }
    [[nodiscard]] std::int64_t rowID() const { return index_->rowIDs[position_]; }
    void advance() { ++position_; }

private:
    const StoreThreadIndex* index_;
    std::size_t position_ = 0;
};

// One account's index statement, stepped one kept row at a time. Every account's statement may
// share one text while each keeps its own place, so each cursor of a text steps its own cached
// copy of it (`copies` counts the copies taken per text), reset when the cursor ends.
//
// A cursor over an archive walk gets the archived threads in date order only and gives the
// marked ones of each date newest row id first, as the index form orders them. It walks whole
// dates while they hold enough snoozed threads (kSnoozeWalkFirst, kSnoozeWalkPerRow), then steps
// `rest` (the index form) for the threads older than the last date it walked.
class IndexStatementCursor {
public:
    IndexStatementCursor(Connection& db, StoreThreadIndex::Statement statement, IndexRowTest keeps,
                         std::map<std::string, std::size_t>& copies)
        : IndexStatementCursor(db, std::move(statement), std::move(keeps), copies, std::nullopt) {}
    IndexStatementCursor(Connection& db, StoreThreadIndex::Statement walk, StoreThreadIndex::Statement rest,
                         std::map<std::string, std::size_t>& copies)
        : IndexStatementCursor(db, std::move(walk), {}, copies, std::move(rest)) {}
    IndexStatementCursor(IndexStatementCursor&& other) noexcept
        : db_(other.db_),
          copies_(other.copies_),
          statement_(std::move(other.statement_)),
          running_(std::exchange(other.running_, nullptr)),
          keeps_(std::move(other.keeps_)),
          rest_(std::move(other.rest_)),
          walked_(other.walked_),
          found_(other.found_),
          archiveDone_(other.archiveDone_),
          held_(other.held_),
          run_(std::move(other.run_)),
          runPosition_(other.runPosition_),
          runDate_(other.runDate_),
          walkedBefore_(other.walkedBefore_),
          done_(other.done_),
          rowID_(other.rowID_),
          date_(other.date_) {}
    IndexStatementCursor& operator=(IndexStatementCursor&&) = delete;
    ~IndexStatementCursor() {
        if (running_) running_->reset();
    }

    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] std::int64_t date() const { return date_; }
    [[nodiscard]] std::int64_t rowID() const { return rowID_; }
    void advance() {
        if (rest_) {
            if (runPosition_ < run_.size() || walkDate()) {
                rowID_ = run_[runPosition_++];
                date_ = runDate_;
                return;
            }
            if (!rest_) {
                done_ = true;
                return;
            }
            turnToRest();
        }
        while (running_->step()) {
            const Row row = running_->row();
            if (walkedBefore_ && row.int64(1) >= *walkedBefore_) continue;
            if (keeps_ && !keeps_(row)) continue;
            rowID_ = row.int64(0);
            date_ = row.int64(1);
            return;
        }
        done_ = true;
    }

private:
    struct Walked {
        std::int64_t rowID;
        std::int64_t date;
        bool marked;
    };

    IndexStatementCursor(Connection& db, StoreThreadIndex::Statement statement, IndexRowTest keeps,
                         std::map<std::string, std::size_t>& copies, std::optional<StoreThreadIndex::Statement> rest)
        : db_(&db),
          copies_(&copies),
          statement_(std::move(statement)),
          running_(start(statement_)),
          keeps_(std::move(keeps)),
          rest_(std::move(rest)) {
        advance();
    }

    // Bound straight from the statement's own arguments: no list of them is built per cursor.
    velmo::Statement* start(const StoreThreadIndex::Statement& statement) {
        velmo::Statement* running = &db_->cachedStatement(statement.sql, (*copies_)[statement.sql]++);
        running->reset();
        for (const auto& argument : statement.arguments) running->bind(argument.first, argument.second);
        return running;
    }

    // A finished statement must not be stepped again: SQLite would start it over.
    std::optional<Walked> nextWalked() {
        if (held_) return std::exchange(held_, std::nullopt);
        if (archiveDone_ || !running_->step()) {
            archiveDone_ = true;
            return std::nullopt;
        }
        ++walked_;
        const Row row = running_->row();
        return Walked{row.int64(0), row.int64(1), row.int64(2) != 0};
    }

    // The marked threads of the next walked date with any, into `run_`. False when the walk has
    // ended: the archive is done (`rest_` then cleared, nothing follows) or too few of the threads
    // walked are marked.
    bool walkDate() {
        for (;;) {
            run_.clear();
            runPosition_ = 0;
            if (walked_ >= kSnoozeWalkFirst + kSnoozeWalkPerRow * found_) return false;
            const std::optional<Walked> first = nextWalked();
            if (!first) {
                rest_.reset();
                return false;
            }
            runDate_ = first->date;
            if (first->marked) run_.push_back(first->rowID);
            while (auto next = nextWalked()) {
                if (next->date != runDate_) {
                    held_ = next;
                    break;
                }
                if (next->marked) run_.push_back(next->rowID);
            }
            walkedBefore_ = runDate_;
            found_ += run_.size();
            if (!run_.empty()) {
                std::sort(run_.begin(), run_.end(), std::greater<>());
                return true;
            }
        }
    }

    void turnToRest() {
        running_->reset();
        running_ = nullptr;
        statement_ = std::move(*rest_);
        rest_.reset();
        running_ = start(statement_);
    }

    Connection* db_;
    std::map<std::string, std::size_t>* copies_;
    StoreThreadIndex::Statement statement_;  // owns the parameter names the binding refers to
    velmo::Statement* running_;
    IndexRowTest keeps_;
    std::optional<StoreThreadIndex::Statement> rest_;  // while walking the archive
    std::size_t walked_ = 0;
    std::size_t found_ = 0;  // marked threads walked
    bool archiveDone_ = false;
    std::optional<Walked> held_{};           // the first thread of the next date
    std::vector<std::int64_t> run_{};        // the marked threads of the date walked last
    std::size_t runPosition_ = 0;
    std::int64_t runDate_ = 0;
    std::optional<std::int64_t> walkedBefore_{};  // every archived thread of this date or later was walked
    bool done_ = false;
    std::int64_t rowID_ = 0;
    std::int64_t date_ = 0;
};

// Whether the account holds at least `count` rows of its snooze labels; reads at most that many.
bool snoozeRowsReach(Connection& db, std::string_view accountID, const std::vector<std::string>& labelIDs,
                     std::size_t count) {
    std::vector<std::pair<std::string, SqlValue>> arguments{{":account", std::string(accountID)}};
    const std::string labels = indexLabelList(labelIDs, arguments);
    arguments.emplace_back(":count", static_cast<std::int64_t>(count));
    const StoreThreadIndex::Statement statement{
        "SELECT COUNT(*) FROM (SELECT 1 FROM thread_label WHERE account_id = :account AND label_id IN (" + labels +
            ") LIMIT :count)",
        std::move(arguments)};
    return db.fetchInt64(statement.sql, statement.bound()).value_or(0) >= static_cast<std::int64_t>(count);
}

// Sets the value of the statement's ":account" argument.
void indexBindAccount(StoreThreadIndex::Statement& statement, std::string_view accountID) {
    for (auto& argument : statement.arguments) {
        if (argument.first == ":account") argument.second = std::string(accountID);
    }
}

}  // namespace

std::optional<std::int64_t> StoreThreadIndex::positionOf(Connection& db, const ThreadID& thread) const {
    const auto rowID = db.fetchInt64("SELECT rowid FROM thread WHERE account_id = :accountID AND id = :id",
                                     {{":accountID", thread.accountID}, {":id", thread.threadID}});
    if (!rowID) return std::nullopt;
    // The row ids follow the dates, not the ids, so the thread's is looked for among all of them;
    // a plain scan of integers, far cheaper than the read that gave the row id.
    const auto found = std::find(rowIDs.begin(), rowIDs.end(), *rowID);
    if (found == rowIDs.end()) return std::nullopt;
    return static_cast<std::int64_t>(found - rowIDs.begin());
}

std::vector<std::string> snoozeLabelIDs(const std::vector<StoreLabelKey>& keys, std::string_view accountID) {
    std::vector<std::string> ids;
    for (const auto& key : keys) {
        if (key.accountID == accountID) ids.push_back(key.labelID);
    }
    return ids;
}

std::vector<ThreadSection::ID> StoreThreadIndex::sections(const Destination& destination) {
    if (std::holds_alternative<Destination::Inbox>(destination.value)) {
        return {ThreadSection::ID::stack(StackKind::mustSee), ThreadSection::ID::stack(StackKind::fyi),
                ThreadSection::ID::stack(StackKind::low)};
    }
    if (const auto* one = std::get_if<Destination::OneStack>(&destination.value)) {
        return {ThreadSection::ID::stack(one->stack)};
    }
    return {ThreadSection::ID::later()};
}

std::optional<StoreThreadIndex::Statement> StoreThreadIndex::statement(const ThreadQuery& query,
                                                                       std::string_view accountID,
                                                                       const StoreMailbox& mailbox, bool counting,
                                                                       Date now) {
    const bool later = std::holds_alternative<Destination::Later>(query.destination.value);
    std::vector<std::string> labelIDs;
    if (later) {
        labelIDs = snoozeLabelIDs(mailbox.snoozeLabels, accountID);
        if (labelIDs.empty()) return std::nullopt;
    }

    Statement result;
    auto& arguments = result.arguments;
    arguments.emplace_back(":account", std::string(accountID));
    std::vector<std::string> conditions;
    IndexSource source = IndexSource::plain;
    if (query.spaceID) {
        if (!mailbox.space(*query.spaceID)) return std::nullopt;
        source = IndexSource::space;
        conditions.emplace_back("m.account_id = :account AND m.space_id = :space");
        arguments.emplace_back(":space", *query.spaceID);
    } else if (later) {
        source = IndexSource::labelJoin;
        conditions.push_back("l.account_id = :account AND l.label_id IN (" + indexLabelList(labelIDs, arguments) + ")");
    } else {
        conditions.emplace_back("t.account_id = :account");
    }
    const std::string prefix = source == IndexSource::space ? "m" : "t";

    if (later) {
        conditions.push_back(prefix + ".in_inbox = 0");
        if (source == IndexSource::space) {
            conditions.push_back(
                "EXISTS (SELECT 1 FROM thread_label z WHERE z.account_id = t.account_id AND z.thread_id = t.id "
                "AND z.label_id IN (" + indexLabelList(labelIDs, arguments) + "))");
        }
    } else if (const auto* one = std::get_if<Destination::OneStack>(&query.destination.value)) {
        conditions.push_back(prefix + ".in_inbox = 1 AND " + prefix + ".stack = :stack");
        arguments.emplace_back(":stack", std::string(rawValue(one->stack)));
    } else {
        conditions.push_back(prefix + ".in_inbox = 1");
    }

    const ThreadFilters& filters = query.filters;
    if (filters.unreadOnly) conditions.push_back(prefix + ".is_unread = 1");
    if (filters.hasAttachment) conditions.emplace_back("t.has_attachment = 1");
    if (filters.from) {
        // The LIKE is a cheap prefilter on the stored JSON text, which the store writes as
        // unescaped UTF-8 (JSONColumnWriter); the json_each test then asks for an exact address.
        // LIKE folds A to Z only, so an address with other letters goes without the prefilter.
        const std::string address = lowercased(filters.from->email);
        const bool ascii = std::ranges::all_of(address, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        std::string condition = "EXISTS (SELECT 1 FROM json_each(t.participants) person "
                                "WHERE lowercased(json_extract(person.value, '$.email')) = :fromAddress)";
        if (ascii) {
            condition.insert(0, "t.participants LIKE :fromPattern ESCAPE '\\' AND ");
            arguments.emplace_back(":fromPattern", indexLikePattern(address));
        }
        conditions.push_back(std::move(condition));
        arguments.emplace_back(":fromAddress", address);
    }
    const bool needsReply = filters.needsReply && !counting;
    if (needsReply) {
        conditions.push_back(NeedsReplyQuery::condition("t"));
        arguments.emplace_back(std::string(NeedsReplyQuery::cutoffParameter), NeedsReplyQuery::cutoff(now).milliseconds);
    }

    const std::string_view from = source == IndexSource::space       ? kIndexSpaceSource
                                  : source == IndexSource::labelJoin ? kIndexLabelSource
                                                                     : kIndexPlainSource;
    const bool distinct = source == IndexSource::labelJoin && labelIDs.size() >= 2;
    if (counting) {
        result.sql = "SELECT " + prefix + ".stack, " + (distinct ? "COUNT(DISTINCT t.rowid)" : "COUNT(*)") + " FROM " +
                     std::string(from) + " WHERE " + indexJoined(conditions) + " GROUP BY " + prefix + ".stack";
        return result;
    }
    const std::string_view order = source == IndexSource::space       ? kIndexSpaceOrder
                                   : source == IndexSource::labelJoin ? kIndexLabelOrder
                                                                      : kIndexPlainOrder;
    result.sql = std::string("SELECT ") + (distinct ? "DISTINCT" : "") + " t.rowid, " + prefix + ".last_date,\nCASE " +
                 prefix + ".stack WHEN 'mustSee' THEN 0 WHEN 'fyi' THEN 1 ELSE 2 END" +
                 (needsReply ? ", " + NeedsReplyQuery::newestMessage("t") : "") + "\nFROM " + std::string(from) +
                 " WHERE " + indexJoined(conditions) + " ORDER BY " + std::string(order);
    return result;
}

std::optional<StoreThreadIndex::Statement> StoreThreadIndex::archiveWalk(const ThreadQuery& query,
                                                                         std::string_view accountID,
                                                                         const StoreMailbox& mailbox) {
    if (!std::holds_alternative<Destination::Later>(query.destination.value) || query.spaceID ||
        query.filters.isActive()) {
        return std::nullopt;
    }
    const std::vector<std::string> labelIDs = snoozeLabelIDs(mailbox.snoozeLabels, accountID);
    if (labelIDs.empty()) return std::nullopt;
    Statement result;
    result.arguments.emplace_back(":account", std::string(accountID));
    const std::string labels = indexLabelList(labelIDs, result.arguments);
    // thread_archive_account_date gives the dates in order and holds every column read here; the
    // reader puts the threads of one date in row id order, so no sorter sees the walk. The labels'
    // thread ids are gathered once and probed per thread.
    result.sql = "SELECT t.rowid, t.last_date,\nt.id IN (SELECT z.thread_id FROM thread_label z WHERE z.account_id = :account "
                 "AND z.label_id IN (" + labels + "))\nFROM thread t WHERE t.account_id = :account AND t.in_inbox = 0 "
                 "ORDER BY t.last_date DESC";
    return result;
}

std::vector<StoreThreadIndex> StoreThreadIndex::read(Connection& db, const ThreadQuery& query,
                                                     const StoreMailbox& mailbox, Date now) {
    const std::vector<ThreadSection::ID> ids = sections(query.destination);
    std::vector<std::vector<StoreThreadIndex>> perSection(ids.size());
    for (const auto& account : mailbox.addresses) {
        if (query.accountID && *query.accountID != account.first) continue;
        const auto statement = StoreThreadIndex::statement(query, account.first, mailbox, false, now);
        if (!statement) continue;
        std::vector<StoreThreadIndex> own;
        for (const auto& id : ids) own.push_back({id});
        const IndexRowTest keeps = indexRowTest(query, account.second);
        db.forEachRow(statement->sql, statement->bound(), [&](const Row& row) {
            if (keeps && !keeps(row)) return;
            const std::size_t section =
                ids.size() > 1 ? static_cast<std::size_t>(std::clamp<std::int64_t>(row.int64(2), 0, 2)) : 0;
            own[section].rowIDs.push_back(row.int64(0));
            own[section].dates.push_back(row.int64(1));
        });
        for (std::size_t i = 0; i < ids.size(); ++i) perSection[i].push_back(std::move(own[i]));
    }
    std::vector<StoreThreadIndex> result;
    for (std::size_t i = 0; i < ids.size(); ++i) result.push_back(merged(perSection[i], ids[i]));
    return result;
}

StoreThreadIndex StoreThreadIndex::readFirst(Connection& db, const ThreadQuery& query, const StoreMailbox& mailbox,
                                             Date now, std::size_t limit) {
    const std::vector<ThreadSection::ID> ids = sections(query.destination);
    if (ids.size() != 1) throw std::invalid_argument("the first rows are read for a place of one section");
    std::map<std::string, std::size_t> copies;
    std::vector<IndexStatementCursor> cursors;
    cursors.reserve(mailbox.addresses.size());
    // Outside the snoozed place, whose label list is the account's own, every account's statement
    // is one text with the account bound: it is built once, and each account binds its own.
    const bool textPerAccount = std::holds_alternative<Destination::Later>(query.destination.value);
    std::optional<std::optional<Statement>> shared;
    for (const auto& account : mailbox.addresses) {
        if (query.accountID && *query.accountID != account.first) continue;
        std::optional<Statement> statement;
        if (textPerAccount) {
            statement = StoreThreadIndex::statement(query, account.first, mailbox, false, now);
        } else {
            if (!shared) shared.emplace(StoreThreadIndex::statement(query, account.first, mailbox, false, now));
            statement = *shared;
            if (statement) indexBindAccount(*statement, account.first);
        }
        if (!statement) continue;
        auto walk = archiveWalk(query, account.first, mailbox);
        if (walk && limit > 0 &&
            snoozeRowsReach(db, account.first, snoozeLabelIDs(mailbox.snoozeLabels, account.first), limit)) {
            cursors.emplace_back(db, std::move(*walk), std::move(*statement), copies);
        } else {
            cursors.emplace_back(db, std::move(*statement), indexRowTest(query, account.second), copies);
        }
    }
    StoreThreadIndex result{ids.front()};
    mergeIndexCursors(cursors, limit, result);
    return result;
}

StoreThreadIndex StoreThreadIndex::merged(const std::vector<StoreThreadIndex>& indexes, ThreadSection::ID id) {
    std::vector<IndexVectorCursor> cursors;
    std::size_t total = 0;
    for (const auto& index : indexes) {
        cursors.emplace_back(index);
        total += index.rowIDs.size();
    }
    StoreThreadIndex result{std::move(id)};
    result.rowIDs.reserve(total);
    result.dates.reserve(total);
    mergeIndexCursors(cursors, std::numeric_limits<std::size_t>::max(), result);
    return result;
}

}  // namespace velmo

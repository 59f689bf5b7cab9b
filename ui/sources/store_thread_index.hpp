#pragma once
// The thread index of a place: for every section, the row ids and last dates of all its threads,
// newest first, across all accounts. Rows are read later, page by page; the same statement
// builder gives the per-stack counts of a place.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/sources/store_statement.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class Connection;
struct StoreLabelKey;
struct StoreMailbox;

struct StoreThreadIndex {
    using Date = std::chrono::system_clock::time_point;

    // One account's statement for a place.
    using Statement = StoreStatement;

    ThreadSection::ID id;
    std::vector<std::int64_t> rowIDs{};  // `thread` rowids in list order
    std::vector<std::int64_t> dates{};   // their last dates (milliseconds), never increasing

    // The sections of a destination, in order: the three stacks of the inbox, one stack, or later.
    [[nodiscard]] static std::vector<ThreadSection::ID> sections(const Destination& destination);

    // One account's statement: the index form (row id, last date, stack ordinal, and with the
    // needs-reply filter the newest message) or, `counting`, the count form (stack text and count
    // per stack; it ignores needs-reply). None when the account has nothing to show for the place:
    // a space the mailbox does not hold, or a snoozed place without the account's snooze label.
    [[nodiscard]] static std::optional<Statement> statement(const ThreadQuery& query, std::string_view accountID,
                                                            const StoreMailbox& mailbox, bool counting, Date now);

    // One account's walk of the snoozed place newest first: every archived thread in date order
    // (row id, last date) with a third column telling whether it carries one of the account's
    // snooze labels. `readFirst` steps it in place of the index form, which sorts every
    // snoozed thread, when the account holds at least a page of snooze-labelled rows. None for any
    // other place, a filtered one, or an account without a snooze label.
    [[nodiscard]] static std::optional<Statement> archiveWalk(const ThreadQuery& query, std::string_view accountID,
                                                              const StoreMailbox& mailbox);

    // Inside the caller's read: every account's index form, merged per section, one index per
    // section of the place in section order. Throws the database error; no partial index.
    [[nodiscard]] static std::vector<StoreThreadIndex> read(Connection& db, const ThreadQuery& query,
                                                            const StoreMailbox& mailbox, Date now);

    // The first `limit` rows of a place of one section (a stack or the snoozed threads), as `read`
    // gives them. Each account's statement is stepped only as far as the merge takes its rows, so
    // with every source walking an index in date order a first page costs about a page, whatever
    // the number of accounts and threads. An account with fewer snooze-labelled rows than `limit`
    // sorts them (the index form); one with more walks its archive (`archiveWalk`) while one in 32
    // of the archived threads walked beyond the first 256 is snoozed, then goes on with the index
    // form past the last date walked, so sparse snoozed threads in a large archive cost a short
    // walk and the sort, never a walk of the whole archive. Throws std::invalid_argument for the inbox, whose rows of all
    // stacks come in one statement; the database error otherwise.
    [[nodiscard]] static StoreThreadIndex readFirst(Connection& db, const ThreadQuery& query,
                                                    const StoreMailbox& mailbox, Date now, std::size_t limit);

    // The per-account indexes of one section, newest first; on equal dates the earlier index
    // (the account with the smaller id) first.
    [[nodiscard]] static StoreThreadIndex merged(const std::vector<StoreThreadIndex>& indexes, ThreadSection::ID id);

    // Inside the caller's read: where the thread stands in this index, by the row id it has now;
    // none when it is not stored or not among the index's rows.
    [[nodiscard]] std::optional<std::int64_t> positionOf(Connection& db, const ThreadID& thread) const;

    bool operator==(const StoreThreadIndex&) const = default;
};

// The label ids of the account's keys, in the keys' order.
[[nodiscard]] std::vector<std::string> snoozeLabelIDs(const std::vector<StoreLabelKey>& keys, std::string_view accountID);

}  // namespace velmo

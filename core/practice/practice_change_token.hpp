#pragma once
// A cheap fingerprint of the tables the practice mailbox's overlay reads from its scratch store;
// the practice change stream ticks only when it moves.
#include <cstdint>
#include <vector>

#include "platform/async/async_stream.hpp"

namespace velmo {

class Connection;
class Store;

struct PracticeChangeToken {
    std::vector<std::int64_t> actions{};  // count, attempts, queued, running, failed, newest rowid
    std::vector<std::int64_t> threads{};  // count, in the inbox, unread
    std::int64_t labels = 0;
    std::vector<std::int64_t> wakes{};  // count, sum of the wake times
    std::int64_t messages = 0;

    // In the caller's read access; NULL sums read as 0. Throws the database error.
    [[nodiscard]] static PracticeChangeToken read(Connection& db);

    bool operator==(const PracticeChangeToken&) const = default;
};

// The token now, then again after every commit that changed a table it read; an equal token is
// not delivered again. Ends with the database error of a failed read.
[[nodiscard]] AsyncStream<PracticeChangeToken> observePracticeChangeTokens(const Store& store);

}  // namespace velmo

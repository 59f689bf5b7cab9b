#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"

namespace velmo {

class RemoteMailSearching;

// How a search of the inbox source reaches Gmail: the remote searcher of an account, how long a
// search waits before asking Gmail on its own, and how many threads it asks each searcher for.
struct MailSearchTransport {
    // The account's searcher; null when the account cannot be searched remotely. Any thread.
    std::function<asio::awaitable<std::shared_ptr<RemoteMailSearching>>(std::string accountID)> remote{};
    Duration settle{};
    std::int64_t limit = 0;

    // Over a fixed set of searchers, by their account ids (the first of two for one account),
    // asking at once and for at most 50 threads each.
    [[nodiscard]] static MailSearchTransport fromRemotes(std::vector<std::shared_ptr<RemoteMailSearching>> remotes);
};

}  // namespace velmo

#pragma once
// Gmail's search for one account as a test states it: fixed ids, after a wait when one is given,
// or a failure. Counts its calls and keeps the last limit asked for.
#include <asio/awaitable.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/remote_mail_searching.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class ScriptedMailSearcher final : public RemoteMailSearching {
public:
    // No ids: every search fails. A delay waits on `sleep` before answering.
    ScriptedMailSearcher(std::string accountID, std::optional<std::vector<std::string>> ids, Sleep sleep = {},
                         Duration delay = Duration::zero())
        : accountID_(std::move(accountID)), ids_(std::move(ids)), sleep_(std::move(sleep)), delay_(delay) {}

    [[nodiscard]] const std::string& accountID() const noexcept override { return accountID_; }

    asio::awaitable<std::vector<std::string>> search(SearchQuery query, std::int64_t limit) override {
        calls.fetch_add(1);
        lastLimit.store(limit);
        (void)query;
        if (sleep_ && delay_ > Duration::zero()) co_await sleep_(delay_);
        if (!ids_) throw std::runtime_error("search failed");
        co_return *ids_;
    }

    std::atomic<int> calls{0};
    std::atomic<std::int64_t> lastLimit{0};

private:
    std::string accountID_;
    std::optional<std::vector<std::string>> ids_;
    Sleep sleep_;
    Duration delay_;
};

}  // namespace velmo

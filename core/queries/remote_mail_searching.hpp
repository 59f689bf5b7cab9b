#pragma once
// Gmail's own search for one account, asked by the mail search beside the local one.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/queries/search_query.hpp"

namespace velmo {

class RemoteMailSearching {
public:
    virtual ~RemoteMailSearching() = default;

    // The account this searcher serves; the mail search keeps one searcher per account.
    [[nodiscard]] virtual const std::string& accountID() const noexcept = 0;
    // The ids of the matching threads, at most `limit`, in the order Gmail gave them. Every thread
    // returned that the mail database did not hold is stored before the answer comes, so each id
    // can be read from the `thread` table right afterwards. Throws what the search met.
    [[nodiscard]] virtual asio::awaitable<std::vector<std::string>> search(SearchQuery query, std::int64_t limit) = 0;

protected:
    RemoteMailSearching() = default;
    RemoteMailSearching(const RemoteMailSearching&) = default;
    RemoteMailSearching& operator=(const RemoteMailSearching&) = default;
};

// One searcher's answer; no ids when its search failed.
struct RemoteSearchAnswer {
    std::string accountID{};
    std::optional<std::vector<std::string>> ids{};

    bool operator==(const RemoteSearchAnswer&) const = default;
};

// Asks every searcher at once and returns when each has answered, one answer per searcher in the
// searchers' order. Never throws: a failed search, its cancellation included, gives no ids; the
// caller's cancellation reaches every search, and the caller checks for it afterwards.
[[nodiscard]] asio::awaitable<std::vector<RemoteSearchAnswer>> askRemoteSearchers(
    std::vector<std::shared_ptr<RemoteMailSearching>> searchers, SearchQuery query, std::int64_t limit);

}  // namespace velmo

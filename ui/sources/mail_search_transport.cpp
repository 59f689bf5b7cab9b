/*
 * Builds a search transport from a fixed list of searchers by indexing them once by account and
 * answering lookups from that index.
 */
#include "ui/sources/mail_search_transport.hpp"

#include <map>
#include <utility>

#include "core/queries/remote_mail_searching.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kFixedRemotesLimit = 50;

}  // namespace

MailSearchTransport MailSearchTransport::fromRemotes(std::vector<std::shared_ptr<RemoteMailSearching>> remotes) {
    auto byAccount = std::make_shared<std::map<std::string, std::shared_ptr<RemoteMailSearching>>>();
    for (std::shared_ptr<RemoteMailSearching>& remote : remotes) {
        // Null entries are skipped, since the next step asks the searcher for its account id.
        if (!remote) continue;
        // Read before the pointer is moved into the map on the next line.
        const std::string accountID = remote->accountID();
        // An account already present keeps its first searcher.
        byAccount->try_emplace(accountID, std::move(remote));
    }
    // From here on the map is read-only and shared by copies of the lambda, so concurrent lookups
    // need no lock.
    const std::shared_ptr<const std::map<std::string, std::shared_ptr<RemoteMailSearching>>> searchers =
        std::move(byAccount);
    return MailSearchTransport{
        .remote = [searchers](std::string accountID) -> asio::awaitable<std::shared_ptr<RemoteMailSearching>> {
            const auto found = searchers->find(accountID);
            co_return found == searchers->end() ? nullptr : found->second;
        },
        .settle = Duration::zero(),
        .limit = kFixedRemotesLimit,
    };
}

}  // namespace velmo

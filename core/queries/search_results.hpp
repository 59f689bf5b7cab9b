#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/store/mail_thread.hpp"
#include "core/store/thread_ref.hpp"

namespace velmo {

// One thread found by a search.
struct SearchHit {
    MailThread thread{};
    double score = 0;  // SearchRanking's score; 0 for threads only a remote search found
    std::vector<std::string> spaceIDs{};  // the thread's spaces in sidebar order
    bool isLocalMatch = true;  // false for threads added by a remote search

    // A hit is identified by its thread.
    [[nodiscard]] ThreadRef ref() const { return ThreadRef{thread.accountID, thread.id}; }

    bool operator==(const SearchHit&) const = default;
};

struct SearchResults {
    std::vector<SearchHit> hits{};  // best first
    // in: names that name no space, or several by prefix only; when any, `hits` is empty.
    std::vector<std::string> unknownSpaces{};
    // The words matched more rows than a search reads one by one, so the answer was narrowed.
    bool isBroad = false;
    // Every searched account has finished its backfill.
    bool isMailboxComplete = true;
    bool includesRemote = false;
    bool remoteFailed = false;

    // No hits, nothing unknown, the mailbox complete.
    [[nodiscard]] static SearchResults empty() { return SearchResults{}; }

    bool operator==(const SearchResults&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchHit> {
    std::size_t operator()(const velmo::SearchHit& hit) const noexcept;
};

template <>
struct std::hash<velmo::SearchResults> {
    std::size_t operator()(const velmo::SearchResults& results) const noexcept;
};

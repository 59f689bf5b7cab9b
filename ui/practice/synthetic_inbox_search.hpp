#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/practice/synthetic_inbox.hpp"
#include "ui/search/search_summary.hpp"
#include "ui/search/thread_search.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

struct ResolvedSearch;

// Practice search over a `SyntheticInbox`. Matching never builds a generated thread: the template
// table, the sender pools and the accounts are folded and matched once per run, and each index is
// then decided by its draws and bit masks, so a search can run on every keystroke.
namespace SyntheticInboxSearch {

// One search term as matched: its folded words, and whether it was quoted.
struct Needle {
    std::vector<std::string> words{};
    bool isPhrase = false;

    bool operator==(const Needle&) const = default;
};

// A ranked match; indices fit 31 bits, so a searched mailbox holds at most 2^31 threads.
struct Found {
    std::int32_t index = 0;
    float score = 0;

    bool operator==(const Found&) const = default;
};

// Where the server-side part of one search stands. With `firstRemote` set, the threads from
// that index on count as not stored here: they match only once `includesRemote` is set.
struct ProviderState {
    SearchSummary::Provider state = SearchSummary::Provider::unavailable;
    std::optional<int> firstRemote{};
    bool includesRemote = false;
    bool asksOnItsOwn = false;

    bool operator==(const ProviderState&) const = default;
};

// One search run before its rows are built: the summary (truncation decided), the arrivals
// that match (with their match set), the best local matches by score and the provider's
// matches in index order, cut so that all of them together give at most 200 rows.
struct Run {
    SearchSummary summary{};
    std::vector<ThreadSummary> arrivals{};
    std::vector<Found> local{};
    std::vector<std::int32_t> remote{};
};

inline constexpr std::size_t kMaxNeedles = 32;  // one bit each in a 32-bit mask
inline constexpr std::size_t kMaxRows = 200;

// The search list of a query: arrivals that match first, then local matches by score (ties
// by index), then the provider's matches in index order; one "Results" section unless there are
// no rows.
[[nodiscard]] ThreadListSnapshot snapshot(const SyntheticInbox& inbox, const ThreadQuery& query,
                                          const ThreadSearch& search, const ProviderState& provider);
[[nodiscard]] Run run(const SyntheticInbox& inbox, const ThreadQuery& query, const ThreadSearch& search,
                      const ProviderState& provider);
// The folded words of a text.
[[nodiscard]] std::vector<std::string> words(std::string_view text);
// Bit i is set when needle i matches the words of the text: a phrase as a run of equal words
// in its order, any other needle when each of its words matches some word of the text (a word
// of one character only an equal word, a longer one as a prefix).
[[nodiscard]] std::uint32_t matchMask(const std::vector<Needle>& needles, std::string_view text);
// Whether an arrived row belongs to the results; never in the sent and trash scopes nor with
// a to: value.
[[nodiscard]] bool arrivalMatches(const ThreadSummary& row, const std::vector<Needle>& needles, std::uint32_t fullMask,
                                  const ResolvedSearch& resolved, const ThreadQuery& query);

}  // namespace SyntheticInboxSearch
}  // namespace velmo

#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/stack.hpp"
#include "ui/search/participant.hpp"
#include "ui/search/search_match.hpp"

namespace velmo {

// One thread across all accounts: the same provider thread id in two accounts is two threads.
struct ThreadID {
    std::string accountID{};
    std::string threadID{};  // the provider's id within the account

    auto operator<=>(const ThreadID&) const = default;
};

// The three stacks of the inbox, the core's own cases with their raw texts.
using StackKind = Stack;

// The heading of a stack: "Must see", "FYI", "Low priority".
[[nodiscard]] std::string_view title(StackKind stack) noexcept;

// A row's local-action mark, from the pending-action queue.
enum class ThreadLocalState {
    synced,   // nothing outstanding
    pending,  // a local action waits to reach, or is being carried to, the provider
    failed,   // a local action on the thread failed
};

// One thread row of the list; rows are told apart by `id`. Dates compare exactly.
struct ThreadSummary {
    using Date = std::chrono::system_clock::time_point;

    ThreadID id{};
    std::string subject{};
    std::string snippet{};
    std::vector<Participant> participants{};  // in their stored order
    bool includesMe = false;
    bool isLastFromMe = false;
    Date lastDate{};  // the newest message's date; the list groups rows by its day
    std::int64_t messageCount = 0;
    bool isUnread = false;
    StackKind stack = StackKind::mustSee;
    bool hasAttachment = false;
    std::vector<std::string> spaceIDs{};
    std::optional<Date> snoozedUntil{};
    ThreadLocalState localState = ThreadLocalState::synced;
    bool canUnsubscribe = false;  // the newest message offers a one-click or mail unsubscribe
    std::optional<SearchMatch> match{};  // only in search results
    std::optional<std::string> loginCode{};

    bool operator==(const ThreadSummary&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadID> {
    std::size_t operator()(const velmo::ThreadID& id) const noexcept;
};

template <>
struct std::hash<velmo::ThreadSummary> {
    std::size_t operator()(const velmo::ThreadSummary& summary) const noexcept;
};

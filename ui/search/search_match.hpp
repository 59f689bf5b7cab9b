#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Where a matching thread lives, or which kind of outgoing mail a result row stands for.
enum class ThreadLocation { inbox, archive, later, trash, drafts, scheduled };

// The short tag of a result row's location ("Archived", "Draft", ...); an inbox thread has none.
[[nodiscard]] std::optional<std::string_view> label(ThreadLocation location) noexcept;

// Why a thread is in a result list.
struct SearchMatch {
    ThreadLocation location = ThreadLocation::inbox;
    std::optional<std::string> excerpt{};     // shown in place of the snippet
    bool isFromProvider = false;              // found by Gmail's search, not the local one
    std::optional<std::string> outgoingID{};  // the draft or send a thread-less outgoing row stands for

    bool operator==(const SearchMatch&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchMatch> {
    std::size_t operator()(const velmo::SearchMatch& match) const noexcept {
        return velmo::hashFields(match.location, match.excerpt, match.isFromProvider, match.outgoingID);
    }
};

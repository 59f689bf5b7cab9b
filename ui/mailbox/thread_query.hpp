#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "ui/search/thread_search.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// A place of the sidebar whose threads the list shows. A space and an account with the same id
// are different places; the case number (the index in `value`) leads the hash.
struct Place {
    struct All {
        bool operator==(const All&) const = default;
    };
    struct Space {
        std::string id;
        bool operator==(const Space&) const = default;
    };
    struct Account {
        std::string id;
        bool operator==(const Account&) const = default;
    };

    std::variant<All, Space, Account> value;

    [[nodiscard]] static Place all() { return {All{}}; }
    [[nodiscard]] static Place space(std::string id) { return {Space{std::move(id)}}; }
    [[nodiscard]] static Place account(std::string id) { return {Account{std::move(id)}}; }

    bool operator==(const Place&) const = default;
};

// Which part of the mail the list shows: the whole inbox, one stack of it, or the snoozed threads.
struct Destination {
    struct Inbox {
        bool operator==(const Inbox&) const = default;
    };
    struct OneStack {
        StackKind stack = StackKind::mustSee;
        bool operator==(const OneStack&) const = default;
    };
    struct Later {
        bool operator==(const Later&) const = default;
    };

    std::variant<Inbox, OneStack, Later> value;

    [[nodiscard]] static Destination inbox() { return {Inbox{}}; }
    [[nodiscard]] static Destination stack(StackKind stack) { return {OneStack{stack}}; }
    [[nodiscard]] static Destination later() { return {Later{}}; }

    bool operator==(const Destination&) const = default;
};

// Narrowing filters on top of a destination; `ThreadFilters{}` is the empty set.
struct ThreadFilters {
    bool unreadOnly = false;
    bool hasAttachment = false;
    std::optional<Participant> from{};  // only threads from this party
    bool needsReply = false;

    [[nodiscard]] bool isActive() const noexcept { return unreadOnly || hasAttachment || from || needsReply; }

    bool operator==(const ThreadFilters&) const = default;
};

// The complete description of one list. With `search` the list is a search result; a search with
// empty text is still a search.
struct ThreadQuery {
    std::optional<std::string> spaceID{};
    Destination destination = Destination::inbox();
    ThreadFilters filters{};
    std::optional<std::string> accountID{};
    std::optional<ThreadSearch> search{};

    bool operator==(const ThreadQuery&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::Place> {
    std::size_t operator()(const velmo::Place& place) const noexcept;
};

template <>
struct std::hash<velmo::Destination> {
    std::size_t operator()(const velmo::Destination& destination) const noexcept;
};

template <>
struct std::hash<velmo::ThreadFilters> {
    std::size_t operator()(const velmo::ThreadFilters& filters) const noexcept;
};

template <>
struct std::hash<velmo::ThreadQuery> {
    std::size_t operator()(const velmo::ThreadQuery& query) const noexcept;
};

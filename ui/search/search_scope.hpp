#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Where a search looks: all stored mail outside the trash, one user space, or one of the
// account's fixed places. The case number (the index in `value`) leads the hash.
struct SearchScope {
    struct AllMail {
        bool operator==(const AllMail&) const = default;
    };
    struct Space {
        std::string id;
        bool operator==(const Space&) const = default;
    };
    struct Sent {
        bool operator==(const Sent&) const = default;
    };
    struct Drafts {
        bool operator==(const Drafts&) const = default;
    };
    struct Scheduled {
        bool operator==(const Scheduled&) const = default;
    };
    struct Trash {
        bool operator==(const Trash&) const = default;
    };

    std::variant<AllMail, Space, Sent, Drafts, Scheduled, Trash> value;

    [[nodiscard]] static SearchScope allMail() { return {AllMail{}}; }
    [[nodiscard]] static SearchScope space(std::string id) { return {Space{std::move(id)}}; }
    [[nodiscard]] static SearchScope sent() { return {Sent{}}; }
    [[nodiscard]] static SearchScope drafts() { return {Drafts{}}; }
    [[nodiscard]] static SearchScope scheduled() { return {Scheduled{}}; }
    [[nodiscard]] static SearchScope trash() { return {Trash{}}; }

    // The built-in places, in the order completions, place resolution and the palette walk them:
    // all mail, sent, drafts, scheduled, trash. Never a space.
    [[nodiscard]] static const std::vector<SearchScope>& fixedScopes();

    // The display name ("All mail", "Sent", ...); none for a space, which its caller names from
    // its own list of spaces.
    [[nodiscard]] std::optional<std::string_view> title() const noexcept;
    // The word written after "in:" for the scope ("all" for all mail); none for a space.
    [[nodiscard]] std::optional<std::string_view> key() const noexcept;
    // Drafts and scheduled mail: their results come from the composer, never from the store or
    // from Gmail.
    [[nodiscard]] bool isOutgoing() const noexcept;

    bool operator==(const SearchScope&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchScope> {
    std::size_t operator()(const velmo::SearchScope& scope) const noexcept {
        const auto* space = std::get_if<velmo::SearchScope::Space>(&scope.value);
        return space ? velmo::hashFields(scope.value.index(), space->id) : velmo::hashFields(scope.value.index());
    }
};

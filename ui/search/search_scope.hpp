#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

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

#pragma once
#include <asio/awaitable.hpp>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/store/mail_space.hpp"
#include "core/store/space_rule.hpp"

namespace velmo {

class Connection;
class Store;
template <class T>
class AsyncStream;

// A space with its rules: what membership is computed from and what saving writes. Every rule
// names the space and holds a normalised value; both constructors see to it.
struct SpaceDefinition {
    MailSpace space{};
    std::vector<SpaceRule> rules{};

    SpaceDefinition() = default;
    // Each rule takes the space's id and its value normalised for its kind; order and
    // duplicates are kept.
    SpaceDefinition(MailSpace space, const std::vector<SpaceRule>& rules);
    SpaceDefinition(MailSpace space, const std::vector<SpaceRule::Content>& contents);

    // Every space in sidebar order, each with its rules ordered by kind text, then value, and
    // normalised again, so rows written by any path reach the rules in normal form. A rule whose
    // stored kind names no case (written by a newer version, or arriving through settings sync) is
    // left out and logged, so that one such row cannot stop every thread from being sorted.
    [[nodiscard]] static std::vector<SpaceDefinition> fetchAll(Connection& db);

    // Creates the space or, when its id exists, updates the row in place (name, icon, position),
    // so its colour, exceptions and memberships survive; replaces its rules by the distinct
    // non-empty ones given, then recomputes its members.
    void save(Connection& db) const;

    bool operator==(const SpaceDefinition&) const = default;
};

// fetchAll in one read of the store.
[[nodiscard]] asio::awaitable<std::vector<SpaceDefinition>> spaceDefinitions(Store& store);
// fetchAll now and again after every committed change to the tables it read.
[[nodiscard]] AsyncStream<std::vector<SpaceDefinition>> observeSpaceDefinitions(const Store& store);

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceDefinition> {
    std::size_t operator()(const velmo::SpaceDefinition& definition) const noexcept;
};

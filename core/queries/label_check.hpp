#pragma once
// The labels screen's check of an account's Gmail labels against the user's spaces: labels
// without threads, names that look alike, spaces following a label that is gone, labels both in
// the inbox and behind a space, and labels whose recent mail shows nowhere.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;
class Store;
struct LabelOverview;
struct SystemLabels;

struct LabelCheckFinding {
    struct EmptyLabel {
        std::string labelID;
        std::string name;
        bool operator==(const EmptyLabel&) const = default;
    };
    struct SimilarNames {
        std::string first;
        std::string second;
        bool operator==(const SimilarNames&) const = default;
    };
    struct SpaceWithoutLabel {
        std::string spaceID;
        std::string spaceName;
        std::string labelName;
        bool operator==(const SpaceWithoutLabel&) const = default;
    };
    struct InboxAndSpace {
        std::string labelID;
        std::string name;
        bool operator==(const InboxAndSpace&) const = default;
    };
    struct UnseenMail {
        std::string labelID;
        std::string name;
        std::int64_t threads = 0;
        bool operator==(const UnseenMail&) const = default;
    };
    using Case = std::variant<EmptyLabel, SimilarNames, SpaceWithoutLabel, InboxAndSpace, UnseenMail>;

    // What tells a finding apart between runs: its case and the payload texts that name it (an
    // unseen-mail finding stays itself while its count changes). Kept as separate texts, since
    // label names may hold "/" and joined texts could then name two findings alike.
    struct ID {
        std::size_t kind = 0;  // the case's index
        std::vector<std::string> parts;
        auto operator<=>(const ID&) const = default;
    };

    Case value;

    [[nodiscard]] ID id() const;
    // One line for the user, the payload's texts inserted as they are.
    [[nodiscard]] std::string message() const;

    bool operator==(const LabelCheckFinding&) const = default;
};

struct LabelCheckSpaceLabel {
    std::string spaceID;
    std::string spaceName;
    std::string labelName;  // the value of one of the space's label rules
    bool operator==(const LabelCheckSpaceLabel&) const = default;
};

namespace LabelCheck {

// Shown when the check finds nothing.
inline constexpr std::string_view allClear = "Labels and spaces line up.";

// Every unseen-mail finding, then inbox-and-space, spaces without label, similar names and empty
// labels, each group in the listing order of label names (spaces by space name). Names known to
// exist are `labelNames` when given, else the overviews' names.
[[nodiscard]] std::vector<LabelCheckFinding> findings(const std::vector<LabelOverview>& overviews,
                                                      const std::vector<LabelCheckSpaceLabel>& spaceLabels,
                                                      const std::optional<std::set<std::string>>& labelNames);

// The check over the account's label lines, every space's label rules and the label names of all
// accounts, in the caller's transaction.
[[nodiscard]] std::vector<LabelCheckFinding> run(Connection& db, std::string_view accountID,
                                                 const SystemLabels& labels, Timestamp now);

}  // namespace LabelCheck

// LabelCheck::run in one read transaction of the store.
[[nodiscard]] asio::awaitable<std::vector<LabelCheckFinding>> labelCheck(Store& store, std::string accountID,
                                                                         SystemLabels labels, Timestamp now);

}  // namespace velmo

template <>
struct std::hash<velmo::LabelCheckFinding> {
    std::size_t operator()(const velmo::LabelCheckFinding& finding) const noexcept;
};
template <>
struct std::hash<velmo::LabelCheckFinding::ID> {
    std::size_t operator()(const velmo::LabelCheckFinding::ID& id) const noexcept;
};

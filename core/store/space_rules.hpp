#pragma once
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/space_rule_kind.hpp"

namespace velmo {

struct SpaceDefinition;
struct SpaceRule;

// What space rules look at in a thread.
struct SpaceThreadFacts {
    std::string accountEmail;               // the address of the account that holds the thread, as stored
    std::vector<std::string> participants;  // the participants' addresses in stored order
    std::set<std::string> labelNames;       // names, not ids, of the labels the thread carries

    bool operator==(const SpaceThreadFacts&) const = default;
};

// Rule values and the addresses compared with them are lowered with lowercased (full Unicode), as
// the SQL of SpaceMembership lowers them with the connection's lowercased(), so the two agree.
namespace SpaceRules {

// A space named N is backed by the Gmail label "Spaces/N": no separator, no change of case.
inline constexpr std::string_view labelPrefix = "Spaces/";

[[nodiscard]] std::string labelName(std::string_view spaceName);

// The value to store for a typed or imported one: white space and line breaks trimmed; account,
// sender and domain values lowercased; a domain without its leading "@" and "." characters.
// Normalising a normalised value changes nothing.
[[nodiscard]] std::string normalizedValue(std::string_view value, SpaceRuleKind kind);

// The participants lowercased, in order and with repeats, less the account's own address.
[[nodiscard]] std::vector<std::string> otherParticipants(const SpaceThreadFacts& facts);

// Account: the account's address. Sender: another participant's address. Domain: another
// participant's domain (all after the first "@") or a subdomain of it. Label: a label name, with
// its letter case.
[[nodiscard]] bool matches(const SpaceRule& rule, const SpaceThreadFacts& facts);

// The spaces the thread belongs to: those not excluded whose label the thread carries or one of
// whose rules matches.
[[nodiscard]] std::set<std::string> spaceIDs(const SpaceThreadFacts& facts,
                                             const std::vector<SpaceDefinition>& definitions,
                                             const std::set<std::string>& excluding);

}  // namespace SpaceRules
}  // namespace velmo

template <>
struct std::hash<velmo::SpaceThreadFacts> {
    std::size_t operator()(const velmo::SpaceThreadFacts& facts) const noexcept;
};

#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ui/design/icon.hpp"
#include "ui/onboarding/planned_space.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The rules of a practice space, declared outside it so that they are complete where it uses them.
// Every thread of the named account numbers; numbers outside 0 to 9 are ignored.
struct SyntheticAccountsRule {
    std::set<int> accounts{};
    bool operator==(const SyntheticAccountsRule&) const = default;
};
// The threads of one stack whose sender choice number is in the set; no set takes every sender.
struct SyntheticSendersRule {
    StackKind stack = StackKind::mustSee;
    std::optional<std::set<int>> senders{};
    bool operator==(const SyntheticSendersRule&) const = default;
};
// About `percent` in 100 threads of one stack (or of all), decided by the profile draw shifted
// right by `shift`; a shift of 64 or more takes every thread when `percent` is above 0.
struct SyntheticSampleRule {
    std::uint64_t percent = 0;
    std::uint64_t shift = 0;
    std::optional<StackKind> stack{};
    bool operator==(const SyntheticSampleRule&) const = default;
};

// A space of the practice mailbox: its members are the generated threads any of its rules matches.
struct SyntheticSpace {
    using Accounts = SyntheticAccountsRule;
    using Senders = SyntheticSendersRule;
    using Sample = SyntheticSampleRule;
    using Rule = std::variant<Accounts, Senders, Sample>;

    std::string id{};
    std::string name{};
    Icon icon = Icon::label;
    std::vector<Rule> rules{};

    // The practice space of a space the onboarding planned: its id and name, the icon its icon
    // name names (`label` when it names none) and rules that take in the generated threads its
    // source stands for.
    [[nodiscard]] static SyntheticSpace planned(PlannedSpace space);

    bool operator==(const SyntheticSpace&) const = default;
};

}  // namespace velmo

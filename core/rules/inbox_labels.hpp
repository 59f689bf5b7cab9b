#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/store/stack.hpp"

namespace velmo {

// One account's inbox labels: Gmail label ids (never names) that count as inbox mail, each with
// the stack it steers its threads to.
struct InboxLabels {
    using Stacks = std::map<std::string, Stack, std::less<>>;
    Stacks stacks;

    // An account without inbox labels, shared, made once on first use.
    [[nodiscard]] static const InboxLabels& empty();

    [[nodiscard]] bool isEmpty() const noexcept { return stacks.empty(); }
    [[nodiscard]] std::set<std::string> labelIDs() const;
    [[nodiscard]] bool contains(std::string_view labelID) const noexcept { return stacks.find(labelID) != stacks.end(); }

    // The stack of a thread that carries these label ids (any order, repeats allowed): the
    // highest-priority stack among its inbox labels, or none when it carries none.
    template <class LabelIDs>
    [[nodiscard]] std::optional<Stack> stack(const LabelIDs& labelIDs) const {
        std::optional<Stack> held;
        for (const auto& labelID : labelIDs) held = withLabel(held, labelID);
        return held;
    }

    bool operator==(const InboxLabels&) const = default;

private:
    std::optional<Stack> withLabel(std::optional<Stack> held, std::string_view labelID) const noexcept;
};

}  // namespace velmo

template <>
struct std::hash<velmo::InboxLabels> {
    std::size_t operator()(const velmo::InboxLabels& labels) const noexcept;
};

#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/store/stack.hpp"

namespace velmo {

// What a label feeds while it counts as inbox: one of the stacks, or nothing (the label does not
// count as inbox).
struct LabelStackChoice {
    struct InStack {
        Stack stack = Stack::mustSee;
        bool operator==(const InStack&) const = default;
    };
    struct NotInInbox {
        bool operator==(const NotInInbox&) const = default;
    };

    std::variant<InStack, NotInInbox> value;

    [[nodiscard]] static LabelStackChoice stack(Stack stack) { return {InStack{stack}}; }
    [[nodiscard]] static LabelStackChoice notInInbox() { return {NotInInbox{}}; }

    // Every choice in the order the chooser lists them: the stacks in their declared order, then
    // not in inbox. Made once, on first use.
    [[nodiscard]] static const std::vector<LabelStackChoice>& all();
    // The first choice of `all` whose key is exactly `key`; none for any other text ("", "01", "a").
    [[nodiscard]] static std::optional<LabelStackChoice> fromKey(std::string_view key) noexcept;
    // The choice of a label with that inbox stack: the stack's, or not in inbox without one.
    [[nodiscard]] static LabelStackChoice forInboxStack(std::optional<Stack> inboxStack) noexcept;

    // "Must see", "FYI", "Low priority" or "Not in inbox".
    [[nodiscard]] std::string_view title() const noexcept;
    // The one-character key that picks it: "1", "2", "3", or "0" for not in inbox.
    [[nodiscard]] std::string_view key() const noexcept;
    // The inbox stack a label gets when the choice is applied; none clears it.
    [[nodiscard]] std::optional<Stack> inboxStack() const noexcept;

    bool operator==(const LabelStackChoice&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::LabelStackChoice> {
    std::size_t operator()(const velmo::LabelStackChoice& choice) const noexcept;
};

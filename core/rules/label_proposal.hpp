#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/store/stack.hpp"

namespace velmo::LabelProposal {

// A thread is recent when its last message is at most this old.
inline constexpr std::chrono::seconds recentWindow{2'592'000};  // 30 days
// The fewest recent threads a label needs before it can be proposed as an inbox label.
inline constexpr std::int64_t minimumRecentThreads = 2;

// Lower-case words of a label's name that propose a stack, consulted in this order.
[[nodiscard]] const std::unordered_set<std::string_view>& mustSeeWords();
[[nodiscard]] const std::unordered_set<std::string_view>& fyiWords();
[[nodiscard]] const std::unordered_set<std::string_view>& lowWords();

// True when the label has at least two recent threads and more than half of them lack Gmail's
// inbox label, so Gmail's filters keep that mail out of its inbox.
[[nodiscard]] bool isCandidate(std::int64_t recent, std::int64_t withoutInbox) noexcept;

// The stack that the words of a label's name propose, or none.
[[nodiscard]] std::optional<Stack> stack(std::string_view name);

// The name's proposal; failing that, the stack most of the label's recent threads sit in (ties to
// the higher priority), and Must see when none of them counts.
[[nodiscard]] Stack stack(std::string_view name, const std::map<Stack, std::int64_t>& counts);

}  // namespace velmo::LabelProposal

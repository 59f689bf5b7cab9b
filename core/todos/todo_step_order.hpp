#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "core/todos/todo.hpp"

namespace velmo {

// Positions of a to-do's steps as sort keys. Keys are never renumbered here, so moves between the
// same neighbours give ever closer fractions; the list renumbers when a key no longer falls
// between its new neighbours.
namespace TodoStepOrder {

// One past the largest key; 1 for the first step.
[[nodiscard]] double keyAtEnd(const std::vector<double>& keys) noexcept;
// Between the neighbours: 1 with neither, one before the next, one after the previous, else the
// midpoint.
[[nodiscard]] double key(std::optional<double> after, std::optional<double> before) noexcept;
// The new key of the step at `from` of `keys` (in display order) moved to `to`, an index into the
// list with the step taken out (a negative one counts as 0); none when the step stays or `from`
// is no index of the list.
[[nodiscard]] std::optional<double> keyForMove(std::ptrdiff_t from, std::ptrdiff_t to, const std::vector<double>& keys) noexcept;
// Display order: by key (an absent one counts as 0), then `createdAt`, then `id`; stable.
[[nodiscard]] std::vector<Todo> sorted(std::vector<Todo> steps);
void sort(std::vector<Todo>& steps);
// Whether the steps already stand in display order.
[[nodiscard]] bool isSorted(const std::vector<Todo>& steps) noexcept;

}  // namespace TodoStepOrder

}  // namespace velmo

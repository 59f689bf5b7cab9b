/*
 * Computes fractional sort keys for a to-do's steps, so a move rewrites one key and leaves its
 * neighbours alone, and sorts steps by those keys. Sorting and the sorted check share one
 * comparison and so cannot disagree.
 */
#include "core/todos/todo_step_order.hpp"

#include <algorithm>
#include <tuple>

namespace velmo::TodoStepOrder {

double keyAtEnd(const std::vector<double>& keys) noexcept {
    if (keys.empty()) return 1;
    return *std::ranges::max_element(keys) + 1;
}

double key(std::optional<double> after, std::optional<double> before) noexcept {
    if (after && before) return (*after + *before) / 2;
    if (after) return *after + 1;
    if (before) return *before - 1;
    return 1;
}

std::optional<double> keyForMove(std::ptrdiff_t from, std::ptrdiff_t to, const std::vector<double>& keys) noexcept {
    const auto count = static_cast<std::ptrdiff_t>(keys.size());
    if (from == to || from < 0 || from >= count) return std::nullopt;
    std::vector<double> remaining = keys;
    remaining.erase(remaining.begin() + from);
    const auto left = static_cast<std::ptrdiff_t>(remaining.size());
    // `target` keeps how far the caller asked to go while `index` is cut to the list; comparing
    // `target` with `left` tells a place between two steps from the end. With keys 1, 2, 3, moving
    // 2 to 1 leaves 1, 2 and gives 1.5.
    const std::ptrdiff_t target = std::max<std::ptrdiff_t>(to, 0);
    const std::ptrdiff_t index = std::min(target, left);
    if (index == 0) return remaining.empty() ? 1 : remaining.front() - 1;
    if (target < left) {
        return (remaining[static_cast<std::size_t>(index - 1)] + remaining[static_cast<std::size_t>(index)]) / 2;
    }
    return remaining.back() + 1;
}

namespace {

bool isBeforeInStepOrder(const Todo& a, const Todo& b) noexcept {
    // An absent key ties with a key of 0, and then `createdAt` decides.
    return std::make_tuple(a.sortKey.value_or(0), a.createdAt, std::string_view(a.id)) <
           std::make_tuple(b.sortKey.value_or(0), b.createdAt, std::string_view(b.id));
}

}  // namespace

void sort(std::vector<Todo>& steps) { std::ranges::stable_sort(steps, isBeforeInStepOrder); }

bool isSorted(const std::vector<Todo>& steps) noexcept { return std::ranges::is_sorted(steps, isBeforeInStepOrder); }

std::vector<Todo> sorted(std::vector<Todo> steps) {
    sort(steps);
    return steps;
}

}  // namespace velmo::TodoStepOrder

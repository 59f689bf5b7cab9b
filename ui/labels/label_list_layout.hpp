#pragma once
// How an account's labels are split into sections and ordered inside them. Pure functions, for
// any thread.
#include <vector>

#include "ui/labels/label_list_section.hpp"
#include "ui/labels/label_sort.hpp"

namespace velmo {

struct LabelOverview;

namespace LabelListLayout {

// The labels by section: those with an inbox stack count as inbox (a space too changes nothing),
// else those with a space, else the unused ones. Sections come in that order, each sorted; a
// kind without labels gives no section.
[[nodiscard]] std::vector<LabelListSection> sections(const std::vector<LabelOverview>& labels, LabelSort sort);

// A copy of the labels in the order of `precedes`, unsectioned. Stable: labels of which neither
// precedes the other keep their order.
[[nodiscard]] std::vector<LabelOverview> sorted(const std::vector<LabelOverview>& labels, LabelSort by);

// A strict weak order. `threads`: more threads first; `name`: the name rule; `lastActivity`: the
// later activity first, none counting as -1 ms (after every time from 1970 on); `manual`: labels
// with a position first, the smaller first, the rest in the `threads` order. Ties go to the name
// rule: the locale's order with digit runs as numbers, letter case deciding only between names
// otherwise the same (nameSortKey).
[[nodiscard]] bool precedes(const LabelOverview& a, const LabelOverview& b, LabelSort sort);

}  // namespace LabelListLayout

}  // namespace velmo

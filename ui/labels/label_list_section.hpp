#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/queries/label_overview.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// One section of an account's label list. A list holds at most one section of each kind, so the
// kind is its identity; equality compares every label in full, so any change of a label's counts,
// stack, space, time or position makes the section unequal to its earlier value.
struct LabelListSection {
    // Declared in the order the sections are listed.
    enum class Kind { inbox, spaces, unused };

    Kind kind = Kind::inbox;
    std::vector<LabelOverview> labels{};

    [[nodiscard]] Kind id() const noexcept { return kind; }

    // The section header: the kind's title, " · " and the number of labels in plain digits
    // ("Spaces · 2").
    [[nodiscard]] std::string headerText() const;

    bool operator==(const LabelListSection&) const = default;
};

template <>
struct RawNames<LabelListSection::Kind> {
    using K = LabelListSection::Kind;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::inbox, "inbox"},
        {K::spaces, "spaces"},
        {K::unused, "unused"},
    };
};

// "Counts as inbox", "Spaces" or "Not used".
[[nodiscard]] std::string_view title(LabelListSection::Kind kind) noexcept;

}  // namespace velmo

template <>
struct std::hash<velmo::LabelListSection::Kind> : velmo::RawValueHash<velmo::LabelListSection::Kind> {};

template <>
struct std::hash<velmo::LabelListSection> {
    std::size_t operator()(const velmo::LabelListSection& section) const noexcept;
};

#pragma once
#include <optional>
#include <string>

#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

// What a section header shows.
struct ListSectionHeader {
    ThreadSection::ID id;
    std::string title;
    ThreadSlice::Index count = 0;
    std::optional<std::string> filterSummary{};  // none while a search is open
    bool isCollapsible = false;
    bool isCollapsed = false;
    bool turnsFold = false;  // its fold changed in the step that built the current layout
    std::optional<std::string> status{};  // the first section's only
    std::optional<ThreadQuery> place{};
    bool operator==(const ListSectionHeader&) const = default;
};

// The section whose fold turned last, and the layout version of that turn.
struct SectionFoldTurn {
    ThreadSection::ID section;
    int version = 0;
    bool operator==(const SectionFoldTurn&) const = default;
};

}  // namespace velmo

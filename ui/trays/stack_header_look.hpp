#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "ui/design/animation.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/morph_icon.hpp"
#include "ui/inbox/list_section_header.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

// The identity of a section header's count: the count rolls to a new value only within one
// section of one list query; any other change shows the new number at once.
struct CountIdentity {
    ThreadSection::ID section;
    std::optional<ThreadQuery> place{};

    [[nodiscard]] static CountIdentity of(const ListSectionHeader& header) { return {header.id, header.place}; }

    bool operator==(const CountIdentity&) const = default;
};

// What a section header of the thread list shows for its inputs and hover, worked out without a
// toolkit. Pure.
struct StackHeaderLook {
    // The row's height: room for the sync line under the title when there is one.
    static constexpr double height = 56;
    static constexpr double heightWithStatus = 76;
    // Where the archive-all button's centre sits above the title's baseline.
    static constexpr double archiveAllRise = 13.0 / 3.0;
    static constexpr double chevronSize = 10;
    // Padding inside the focus ring's area, and the margin outside it.
    static constexpr double leadingPadding = 24;
    static constexpr double trailingPadding = 16;
    static constexpr double bottomPadding = 12;
    static constexpr double outerMargin = 8;
    static constexpr double spacing = 8;
    static constexpr double ringRadius = 12;

    std::optional<ColorToken> dot{};   // stacks only
    bool showsChevron = false;         // sections that fold
    MorphGlyph chevron = MorphGlyph::chevronDown;
    bool showsEnterHint = false;       // a folding section's row while selected
    bool hasArchiveAll = false;        // the host can archive: the button keeps its place
    bool showsArchiveAll = false;      // visible and clickable now
    bool showsArchiveAllKey = false;   // its "A" while selected
    bool offersArchiveAllAction = false;  // to assistive technologies and the context menu
    bool showsFocusRing = false;
    double rowHeight = height;
    std::string accessibleLabel;

    // `hasArchiveAll`: the host passed its archive action.
    [[nodiscard]] static StackHeaderLook of(const ListSectionHeader& header, bool isSelected, bool showsFocusRing,
                                            bool hasArchiveAll, bool isPointerOver);

    // "Must see, 1234 threads. Unread. Up to date. Expanded": the title and the ungrouped count,
    // the filters, the status and the fold, joined with ". ".
    [[nodiscard]] static std::string accessibleLabelOf(const ListSectionHeader& header);
    // How the count changes from what the row showed: the row spring within one identity, at once
    // for a new identity, an unchanged count or under reduced motion.
    [[nodiscard]] static std::optional<Animation> countAnimation(const CountIdentity& shown, std::int64_t shownCount,
                                                                 const CountIdentity& next, std::int64_t nextCount,
                                                                 bool reduced);

    bool operator==(const StackHeaderLook&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::CountIdentity> {
    std::size_t operator()(const velmo::CountIdentity& identity) const noexcept;
};

/*
 * Works out all that a section header row shows from the header's data and four flags, keeping no
 * state between calls. StackHeaderLook::of fills one look from top to bottom, and the archive-all
 * button reads the focus ring computed just before it, so that order matters. The count's
 * animation is decided apart from this, by comparing the identity and number shown with the next
 * ones.
 */
#include "ui/trays/stack_header_look.hpp"

#include <variant>

#include "platform/hash/hash_fields.hpp"
#include "ui/design/motion.hpp"
#include "ui/window/sidebar_content.hpp"

namespace velmo {

StackHeaderLook StackHeaderLook::of(const ListSectionHeader& header, bool isSelected, bool showsFocusRing,
                                    bool hasArchiveAll, bool isPointerOver) {
    StackHeaderLook look;
    // Other kinds of section give a null pointer here and leave the dot empty.
    if (const auto* stack = std::get_if<ThreadSection::ID::OneStack>(&header.id.value)) {
        look.dot = stackColor(stack->stack);
    }
    look.showsChevron = header.isCollapsible;
    // Set for sections that do not fold as well; showsChevron decides whether it is drawn.
    look.chevron = header.isCollapsed ? MorphGlyph::chevronRight : MorphGlyph::chevronDown;
    look.showsEnterHint = header.isCollapsible && isSelected;
    look.hasArchiveAll = hasArchiveAll;
    look.showsFocusRing = isSelected && showsFocusRing;
    // Must follow showsFocusRing, which already includes the selection: a ring flag on an
    // unselected row does not reveal the button.
    look.showsArchiveAll = hasArchiveAll && header.count > 0 && (isPointerOver || look.showsFocusRing);
    look.showsArchiveAllKey = isSelected;
    look.offersArchiveAllAction = hasArchiveAll && header.count > 0;
    look.rowHeight = header.status ? heightWithStatus : height;
    look.accessibleLabel = accessibleLabelOf(header);
    return look;
}

std::string StackHeaderLook::accessibleLabelOf(const ListSectionHeader& header) {
    // Spoken without grouping separators: a screen reader reads "1,234" as two numbers.
    std::string label = header.title + ", " +
                        (header.count == 1 ? std::string("1 thread") : std::to_string(header.count) + " threads");
    // This order is the spoken order, filters before status, and a missing part leaves no stray
    // separator.
    for (const auto& part : {header.filterSummary, header.status}) {
        if (part) label += ". " + *part;
    }
    if (header.isCollapsible) label += header.isCollapsed ? ". Collapsed" : ". Expanded";
    return label;
}

std::optional<Animation> StackHeaderLook::countAnimation(const CountIdentity& shown, std::int64_t shownCount,
                                                         const CountIdentity& next, std::int64_t nextCount,
                                                         bool reduced) {
    if (shown != next || shownCount == nextCount) return std::nullopt;
    return Motion::optionalRow(reduced);
}

}  // namespace velmo

std::size_t std::hash<velmo::CountIdentity>::operator()(const velmo::CountIdentity& identity) const noexcept {
    // Hashes the same two fields that equality compares, so equal identities land in the same
    // bucket.
    return velmo::hashFields(identity.section, identity.place);
}

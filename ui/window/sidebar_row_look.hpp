#pragma once
#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

// How a sidebar row draws itself for one state: its ground and whether the marks inside it are
// raised (the pointer rests on the row or holds it). A press always wins; a selected row keeps the
// strong ground whatever the pointer does, but only the pointer raises its marks.
struct SidebarRowLook {
    ControlState::Fill fill = ControlState::Fill::none;
    bool isRaised = false;

    [[nodiscard]] static SidebarRowLook of(bool isSelected, bool isPressed, bool isHovered) noexcept;

    // The corner radius of the ground and of the ring inside it, and the content's side padding.
    static constexpr double cornerRadius = 8;
    static constexpr double horizontalPadding = 8;
    static constexpr double spacing = 8;
    static constexpr double minimumHeight = 28;

    bool operator==(const SidebarRowLook&) const = default;
};

// The colour of a row's name and of an untinted icon: bright when selected, a step up from the
// resting colour while the row is raised.
[[nodiscard]] ColorToken sidebarMarkColor(bool isSelected, bool isRaised) noexcept;
// An icon's colour: a tinted icon keeps its tint in every state.
[[nodiscard]] ColorToken sidebarIconColor(SpaceTint tint, bool isSelected, bool isRaised) noexcept;
// A row's name is set a little heavier while selected.
[[nodiscard]] const TextStyle& sidebarNameStyle(bool isSelected) noexcept;

// The icon of a space row's icon button for its control state: filled while selected or held,
// shown as selected while selected or while the pointer is on it or holds it (and it is enabled).
struct SidebarIconButtonMark {
    bool isFilled = false;
    bool isSelected = false;

    [[nodiscard]] static SidebarIconButtonMark of(bool isSelected, const ControlState& state) noexcept;

    bool operator==(const SidebarIconButtonMark&) const = default;
};

}  // namespace velmo

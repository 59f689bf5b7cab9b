#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The main window's columns at one width: whether the sidebar is full or compact, whether the
// thread list and the reading pane stand side by side or share one column, and their widths, all
// computed from the window width and what the user chose and dragged. Also turns the user's
// sidebar toggles and divider drags into the choices that are stored.
struct WindowLayout {
    // The sidebar style last chosen.
    enum class Sidebar { full, compact };

    // Column widths last chosen, in points; none where the user never dragged that column.
    struct ColumnWidths {
        std::optional<double> sidebar{};
        std::optional<double> list{};

        // Widths compare as numbers, so 0 and -0 are equal.
        bool operator==(const ColumnWidths&) const = default;
    };

    // What is stored after the sidebar divider is dragged.
    struct StoredChoices {
        std::optional<Sidebar> sidebar{};
        ColumnWidths columns{};

        bool operator==(const StoredChoices&) const = default;
    };

    static constexpr double kDefaultSidebarWidth = 232;
    static constexpr double kMinimumSidebarWidth = 184;
    static constexpr double kMaximumSidebarWidth = 360;
    static constexpr double kCompactSidebarWidth = 64;
    // Room the content keeps beside a full sidebar.
    static constexpr double kContentBesideFullSidebar = 420;
    // The list and the pane stand side by side only when the rest beside the sidebar is this wide.
    static constexpr double kTwoColumnMinimumRest = 800;
    static constexpr double kMinimumListWidth = 420;
    // The list's widest without a stored width.
    static constexpr double kMaximumAutomaticListWidth = 680;
    // Room the pane keeps beside a stored list width.
    static constexpr double kMinimumPaneWidth = 380;
    // A sidebar dragged narrower than this collapses to compact.
    static constexpr double kSidebarCollapseWidth = 124;
    static constexpr double kTwoColumnsWithFullSidebar = kDefaultSidebarWidth + kTwoColumnMinimumRest;
    static constexpr double kTwoColumnsWithCompactSidebar = kCompactSidebarWidth + kTwoColumnMinimumRest;
    static constexpr double kFullSidebarWindowWidth = kDefaultSidebarWidth + kContentBesideFullSidebar;

    // The sidebar shown, full or compact (then kCompactSidebarWidth wide).
    Sidebar sidebar = Sidebar::full;
    // The list and the pane share one column, each filling it.
    bool isSingleColumn = false;
    double sidebarWidth = 0;
    double listWidth = 0;
    double paneWidth = 0;
    // The window is wide enough for a full sidebar.
    bool canToggleSidebar = false;

    // The layout for a stored sidebar choice (none: automatic, compact below the threshold),
    // the stored column widths and a window width.
    WindowLayout(std::optional<Sidebar> storedSidebar, const ColumnWidths& columns, double width) noexcept;

    // Whether the automatic choice at this width is compact.
    [[nodiscard]] static bool isNarrow(const ColumnWidths& columns, double width) noexcept;
    // The sidebar choice to store after the user toggles the sidebar: none where the toggled
    // sidebar is the automatic one, and the stored choice unchanged on a window too narrow for a
    // full sidebar.
    [[nodiscard]] static std::optional<Sidebar> toggledSidebar(std::optional<Sidebar> storedSidebar,
                                                               const ColumnWidths& columns, double width) noexcept;
    // The choices to store after the sidebar divider is dragged to `proposedWidth`: below the
    // collapse width the sidebar collapses; otherwise the width is stored within its bounds.
    [[nodiscard]] static StoredChoices draggingSidebar(double proposedWidth, std::optional<Sidebar> storedSidebar,
                                                       const ColumnWidths& columns, double width) noexcept;

    // The list width to store while the list divider is dragged to `position` (from the window's
    // leading edge); none in one column.
    [[nodiscard]] std::optional<double> listWidthDragging(double position) const noexcept;
    // With `fills` set and two columns, one column in which the pane takes the list's place.
    [[nodiscard]] WindowLayout withPaneFillingWindow(bool fills) const noexcept;

    bool operator==(const WindowLayout&) const = default;
};

template <>
struct RawNames<WindowLayout::Sidebar> {
    static constexpr std::pair<WindowLayout::Sidebar, std::string_view> table[] = {
        {WindowLayout::Sidebar::full, "full"},
        {WindowLayout::Sidebar::compact, "compact"},
    };
};

// The raw text; any other text, or a value that is not a string, fails with the JSON library's
// type_error.
void to_json(nlohmann::json& json, WindowLayout::Sidebar sidebar);
void from_json(const nlohmann::json& json, WindowLayout::Sidebar& sidebar);

// {"sidebar": 240, "list": 380}, each key only where a width is set. A width that is not finite
// throws std::domain_error: the JSON library would quietly write null. Reading, a missing key or
// null is none and a value that is not a number fails with the JSON library's type_error.
void to_json(nlohmann::json& json, const WindowLayout::ColumnWidths& widths);
void from_json(const nlohmann::json& json, WindowLayout::ColumnWidths& widths);

}  // namespace velmo

template <>
struct std::hash<velmo::WindowLayout::Sidebar> : velmo::RawValueHash<velmo::WindowLayout::Sidebar> {};

// std::hash<double> gives 0 and -0 the same hash, as equality needs.
template <>
struct std::hash<velmo::WindowLayout::ColumnWidths> {
    std::size_t operator()(const velmo::WindowLayout::ColumnWidths& widths) const noexcept {
        return velmo::hashFields(widths.sidebar, widths.list);
    }
};

/*
 * Turns a window width and the stored choices into column widths, and turns toggles and divider
 * drags back into choices to store. The automatic sidebar depends on one threshold, the bounded
 * sidebar width plus 800, shared by layout, toggle and drag so that they agree. The sidebar is
 * settled first, because the list and the pane divide what it leaves. The JSON functions at the
 * end store the choices; widths are bounded when a layout is computed, not when they are read.
 */
#include "ui/design/window_layout.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/enums/raw_text_json.hpp"

namespace velmo {
namespace {

void putWidth(nlohmann::json& object, const char* key, const std::optional<double>& width) {
    if (!width) return;
    if (!std::isfinite(*width)) throw std::domain_error(std::string("the ") + key + " column width is not a finite number");
    object[key] = *width;
}

// Whole numbers are accepted as well. No bounds apply here: a sidebar of 50 is read as 50 and
// becomes 184 in the layout.
std::optional<double> readWidth(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_number()) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be a number, not " + found->type_name(), &*found);
    }
    return found->get<double>();
}

// The stored sidebar width within its bounds, or the default.
double clampedSidebarWidth(const WindowLayout::ColumnWidths& columns) noexcept {
    if (!columns.sidebar) return WindowLayout::kDefaultSidebarWidth;
    return std::clamp(*columns.sidebar, WindowLayout::kMinimumSidebarWidth, WindowLayout::kMaximumSidebarWidth);
}

// Below this width the automatic sidebar is compact: the sidebar plus the rest two columns need.
double automaticThreshold(double sidebarWidth) noexcept { return sidebarWidth + WindowLayout::kTwoColumnMinimumRest; }

WindowLayout::Sidebar automaticSidebar(const WindowLayout::ColumnWidths& columns, double width) noexcept {
    return WindowLayout::isNarrow(columns, width) ? WindowLayout::Sidebar::compact : WindowLayout::Sidebar::full;
}

}  // namespace

// With nothing stored and a width of 900, the threshold is 232 + 800 = 1032, so the sidebar is
// compact. That leaves 900 - 64 = 836, enough for two columns: the list gets max(420, 418) = 420
// and the pane 416. A stored full choice leaves only 668 and gives one column.
WindowLayout::WindowLayout(std::optional<Sidebar> storedSidebar, const ColumnWidths& columns, double width) noexcept {
    const double full = clampedSidebarWidth(columns);
    const bool compact = storedSidebar ? *storedSidebar == Sidebar::compact : isNarrow(columns, width);
    canToggleSidebar = width >= kContentBesideFullSidebar + full;
    // A full choice on a window too narrow for it still shows compact.
    sidebar = !compact && canToggleSidebar ? Sidebar::full : Sidebar::compact;
    sidebarWidth = sidebar == Sidebar::full ? full : kCompactSidebarWidth;
    const double rest = width - sidebarWidth > 0 ? width - sidebarWidth : 0;
    if (rest < kTwoColumnMinimumRest) {
        isSingleColumn = true;
        listWidth = rest;
        paneWidth = rest;
        return;
    }
    // The rest is at least 800 here, so its 380 for the pane and 420 for the list both fit and the
    // two bounds cannot cross.
    if (columns.list) {
        listWidth = std::min(rest - kMinimumPaneWidth, std::max(kMinimumListWidth, *columns.list));
    } else {
        listWidth = std::min(kMaximumAutomaticListWidth, std::max(kMinimumListWidth, rest / 2));
    }
    paneWidth = rest - listWidth;
}

bool WindowLayout::isNarrow(const ColumnWidths& columns, double width) noexcept {
    return width < automaticThreshold(clampedSidebarWidth(columns));
}

std::optional<WindowLayout::Sidebar> WindowLayout::toggledSidebar(std::optional<Sidebar> storedSidebar,
                                                                  const ColumnWidths& columns, double width) noexcept {
    // The toggle starts from the sidebar shown, which can differ from the stored choice on a
    // narrow window.
    const WindowLayout layout(storedSidebar, columns, width);
    if (!layout.canToggleSidebar) return storedSidebar;
    const Sidebar toggled = layout.sidebar == Sidebar::full ? Sidebar::compact : Sidebar::full;
    // Storing none lets the sidebar follow the window's width again instead of fixing it.
    if (toggled == automaticSidebar(columns, width)) return std::nullopt;
    return toggled;
}

WindowLayout::StoredChoices WindowLayout::draggingSidebar(double proposedWidth, std::optional<Sidebar> storedSidebar,
                                                          const ColumnWidths& columns, double width) noexcept {
    // The stored widths are kept, so a sidebar opened again later has its earlier width.
    if (proposedWidth < kSidebarCollapseWidth) {
        const bool automaticIsFull = automaticSidebar(columns, width) == Sidebar::full;
        return {automaticIsFull ? std::optional(Sidebar::compact) : std::nullopt, columns};
    }
    const double widest = std::min(width - kContentBesideFullSidebar, kMaximumSidebarWidth);
    // Written as a negation so that a width that is not a number also leaves the choices
    // unchanged.
    if (!(widest >= kMinimumSidebarWidth)) return {storedSidebar, columns};
    const double sidebarWidth = std::min(widest, std::max(kMinimumSidebarWidth, proposedWidth));
    // The threshold uses the new width. In a window 1100 wide, a sidebar dragged to 320 raises it
    // to 1120, so full must be stored or the sidebar would turn compact during the drag.
    const bool automaticIsFull = width >= automaticThreshold(sidebarWidth);
    return {automaticIsFull ? std::nullopt : std::optional(Sidebar::full), ColumnWidths{sidebarWidth, columns.list}};
}

std::optional<double> WindowLayout::listWidthDragging(double position) const noexcept {
    // In one column both widths equal the whole rest, so the sum below would count it twice.
    if (isSingleColumn) return std::nullopt;
    return std::min(listWidth + paneWidth - kMinimumPaneWidth, std::max(kMinimumListWidth, position - sidebarWidth));
}

WindowLayout WindowLayout::withPaneFillingWindow(bool fills) const noexcept {
    if (!fills || isSingleColumn) return *this;
    WindowLayout filled = *this;
    filled.isSingleColumn = true;
    filled.listWidth = listWidth + paneWidth;
    filled.paneWidth = listWidth + paneWidth;
    return filled;
}

void to_json(nlohmann::json& json, WindowLayout::Sidebar sidebar) { writeRawText(json, sidebar); }

void from_json(const nlohmann::json& json, WindowLayout::Sidebar& sidebar) {
    sidebar = readRawText<WindowLayout::Sidebar>(json, "sidebar style");
}

// The object is assigned last, so a width that throws leaves `json` as it was.
void to_json(nlohmann::json& json, const WindowLayout::ColumnWidths& widths) {
    auto object = nlohmann::json::object();
    putWidth(object, "sidebar", widths.sidebar);
    putWidth(object, "list", widths.list);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, WindowLayout::ColumnWidths& widths) {
    if (!json.is_object()) {
        throw nlohmann::json::type_error::create(302, std::string("column widths must be an object, not ") + json.type_name(), &json);
    }
    widths = WindowLayout::ColumnWidths{readWidth(json, "sidebar"), readWidth(json, "list")};
}

}  // namespace velmo

#pragma once
#include <optional>
#include <unordered_map>
#include <utility>

#include "ui/design/geometry.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

// What the views inside a tray host publish: the trigger of each tray by its whole value (the
// icon trays of two spaces are two keys) and the area the to-do tray centres on. `Anchor` is
// whatever the host can turn into a rectangle in its own coordinates when it lays the tray out:
// the application keeps widgets, the rules' tests rectangles.
template <class Anchor>
struct TrayAnchorsOf {
    std::unordered_map<InboxTray, Anchor> triggers{};
    std::optional<Anchor> canvas{};

    // Folds the next sibling's value into the value so far, siblings taken in tree order: next's
    // triggers replace those of the same tray, and its canvas, when it has one, replaces the canvas.
    // So the trigger (and the canvas) latest in the tree wins.
    static void reduce(TrayAnchorsOf& value, const TrayAnchorsOf& next) {
        for (const auto& [tray, anchor] : next.triggers) value.triggers.insert_or_assign(tray, anchor);
        if (next.canvas) value.canvas = next.canvas;
    }

    // A trigger's own value: that tray alone (none publishes no trigger), whatever its subtree
    // published, canvas included.
    [[nodiscard]] static TrayAnchorsOf trigger(const std::optional<InboxTray>& tray, Anchor anchor) {
        TrayAnchorsOf only;
        if (tray) only.triggers.emplace(*tray, std::move(anchor));
        return only;
    }
    // The subtree's value with the tray's entry added, or replaced; none leaves it unchanged.
    void addTrigger(const std::optional<InboxTray>& tray, Anchor anchor) {
        if (tray) triggers.insert_or_assign(*tray, std::move(anchor));
    }
    void setCanvas(Anchor anchor) { canvas = std::move(anchor); }

    [[nodiscard]] const Anchor* triggerOf(const InboxTray& tray) const {
        const auto found = triggers.find(tray);
        return found == triggers.end() ? nullptr : &found->second;
    }

    bool operator==(const TrayAnchorsOf&) const = default;
};

using TrayAnchors = TrayAnchorsOf<Rect>;

}  // namespace velmo

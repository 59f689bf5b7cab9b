#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/design/animation.hpp"
#include "ui/design/motion.hpp"

namespace velmo {

class InboxModel;

// What the triage bar at the foot of the thread list reads of the inbox model. Plain values, so
// its choices are worked out without a model or a toolkit.
struct TriageBarState {
    bool canTriage = false;
    // A to-do place shows instead of the thread list.
    bool showsTodos = false;
    // Either undo notice, the inbox's or the to-do list's.
    bool hasUndoNotice = false;
    // The to-do list's notice is the one on offer: it started with the inbox's or later.
    bool todoUndoIsNewer = false;
    // A to-do place shows and its selection names a to-do.
    bool hasTodoSelection = false;
    bool hasTodoFailures = false;
    std::optional<std::string> actionNotice{};
    std::optional<std::string> failureTitle{};

    [[nodiscard]] static TriageBarState of(const InboxModel& model);

    bool operator==(const TriageBarState&) const = default;
};

// The bar's children, in the order they stack from the top.
enum class TriageBarChild {
    failurePill,
    todoFailurePill,
    todoUndoPill,
    undoPill,
    noticePill,
    todoSelectionBar,
    selectionBar,
};

// What the triage bar shows for a state: the thread and to-do failure pills above the notice
// (the newer undo offer, else the action notice) above the selection bar (the to-do one for a
// selected to-do, else the thread list's outside the to-do places), and the fade behind them while
// anything is active. Pure.
struct TriageBarLook {
    std::vector<TriageBarChild> children{};  // top to bottom
    // The fade behind the children is drawn; also while a selection shows no bar of its own.
    bool isActive = false;

    [[nodiscard]] static TriageBarLook of(const TriageBarState& state);
    [[nodiscard]] bool shows(TriageBarChild child) const;

    // How the bar's content changes from `before` to `after`: keyed on the undo notice's
    // presence, then the action notice, then the failure heading; the first of them that changed
    // decides. A key that appears (or changes text) moves on the row spring (an ease-out of 0.15 s
    // when reduced), one that goes eases out over 0.15 s. None when no key changed: a selection
    // that comes or goes alone changes the bar at once.
    [[nodiscard]] static std::optional<Animation> animation(const TriageBarState& before, const TriageBarState& after,
                                                            bool reduced);
    // Pills rise in and fade out; the selection bars have none: it comes and goes at once.
    [[nodiscard]] static std::optional<Transition> transition(TriageBarChild child, bool reduced);

    bool operator==(const TriageBarLook&) const = default;
};

}  // namespace velmo

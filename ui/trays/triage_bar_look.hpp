#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/design/animation.hpp"
#include "ui/design/motion.hpp"
#include "ui/observation/derived.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/todos/todo_undo_notice.hpp"
#include "ui/trays/selection_bar_look.hpp"
#include "ui/triage/undo_notice.hpp"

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

// What the triage bar draws: its state, and the offers its undo pills show, which a newer notice
// replaces under the same state.
struct TriageBarContent {
    TriageBarState state{};
    std::optional<UndoNotice> undoNotice{};
    std::optional<TodoUndoNotice> todoUndoNotice{};

    [[nodiscard]] static TriageBarContent of(const InboxModel& model);

    bool operator==(const TriageBarContent&) const = default;
};

// The triage bar's content and the selection bar's look, each computed again whenever a value it is
// read from changes, the attached to-do list's own among them: what the two bars follow in place
// of the model's fields. The model must outlive it; main thread only.
class TriageBarValues {
public:
    explicit TriageBarValues(const InboxModel& model);
    TriageBarValues(const TriageBarValues&) = delete;
    TriageBarValues& operator=(const TriageBarValues&) = delete;

    [[nodiscard]] const Derived<TriageBarContent>& content() const noexcept { return content_; }
    [[nodiscard]] const Derived<SelectionBarLook>& selectionBar() const noexcept { return selectionBar_; }

private:
    // A to-do list is attached after the model is made: its fields are followed from then on.
    void followTodos();

    const InboxModel& model_;
    Derived<TriageBarContent> content_;
    Derived<SelectionBarLook> selectionBar_;
    Subscription todosChange_;
    std::vector<Subscription> todoFields_;
};

}  // namespace velmo

#pragma once
// The guided tour at the end of the first run: its ten steps with every text the coach shows,
// what the user does to finish each, and the parts of the main window the coach points at.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/commands/shortcuts.hpp"

namespace velmo {

// In the tour's order. Stored as the raw text, which is the case name.
enum class TourStep { move, read, archive, undo, space, snooze, reply, replyField, writingHelp, palette };

template <>
struct RawNames<TourStep> {
    static constexpr std::pair<TourStep, std::string_view> table[] = {
        {TourStep::move, "move"},
        {TourStep::read, "read"},
        {TourStep::archive, "archive"},
        {TourStep::undo, "undo"},
        {TourStep::space, "space"},
        {TourStep::snooze, "snooze"},
        {TourStep::reply, "reply"},
        {TourStep::replyField, "replyField"},
        {TourStep::writingHelp, "writingHelp"},
        {TourStep::palette, "palette"},
    };
};

// What the user did that finishes a step; never stored. Nothing finishes `writingHelp`: the
// coach's next control moves past it.
enum class TourEvent {
    movedSelection,  // move
    openedThread,    // read
    archived,        // archive
    undid,           // undo, once archive is done
    showedSpace,     // space
    snoozed,         // snooze
    startedReply,    // reply
    wroteReply,      // replyField
    openedPalette,   // palette
};

// A part of the main window the coach can point at; the view showing it reports its frame.
enum class TourTarget {
    list,           // the thread list column, while it shows
    thread,         // the reading pane
    spaces,         // the spaces section of the sidebar
    archiveButton,  // on the reading pane's toolbar
    snoozeButton,   // on the reading pane's toolbar
    selectionBar,   // the triage bar of a selection in the list
    undoPill,       // under the list
    replyField,     // under an open thread
    composer,       // the reply card once the reply is being written
};

template <>
struct RawNames<TourTarget> {
    static constexpr std::pair<TourTarget, std::string_view> table[] = {
        {TourTarget::list, "list"},
        {TourTarget::thread, "thread"},
        {TourTarget::spaces, "spaces"},
        {TourTarget::archiveButton, "archiveButton"},
        {TourTarget::snoozeButton, "snoozeButton"},
        {TourTarget::selectionBar, "selectionBar"},
        {TourTarget::undoPill, "undoPill"},
        {TourTarget::replyField, "replyField"},
        {TourTarget::composer, "composer"},
    };
};

[[nodiscard]] std::string_view title(TourStep step) noexcept;
// The line that explains the step.
[[nodiscard]] std::string_view line(TourStep step) noexcept;
// What to do, followed on the coach by `hintKeys`.
[[nodiscard]] std::string_view hint(TourStep step) noexcept;
// Shown, and announced, once the step has just been done.
[[nodiscard]] std::string_view doneLine(TourStep step) noexcept;
// The line `space` shows in place of its own while the user has no spaces; none for the others.
[[nodiscard]] std::optional<std::string_view> noSpacesLine(TourStep step) noexcept;
// The labels of the keys of the step's hint, from the shortcut table (or `lookup`), in the order
// of the hint's actions: "J" before "K" for `move`. An action without a stroke gives no label.
[[nodiscard]] std::vector<std::string> hintKeys(TourStep step, Shortcuts::StrokeLookup lookup = nullptr);
// The parts of the window the coach points at, the most fitting first; none for `palette`.
[[nodiscard]] const std::vector<TourTarget>& targets(TourStep step);

// The step an event finishes, `undid` included (whether it counts is the progress's concern).
[[nodiscard]] TourStep finishedStep(TourEvent event) noexcept;

// The practice mailbox the tour runs on.
namespace PracticeInbox {
// Shown in the main window while the tour runs.
inline constexpr std::string_view note =
    "A practice inbox of invented mail. The first three threads explain how Velmo works.";
}  // namespace PracticeInbox

void to_json(nlohmann::json& json, TourStep step);
// A text that names no step fails with the JSON library's exception.
void from_json(const nlohmann::json& json, TourStep& step);

}  // namespace velmo

template <>
struct std::hash<velmo::TourStep> : velmo::RawValueHash<velmo::TourStep> {};
template <>
struct std::hash<velmo::TourTarget> : velmo::RawValueHash<velmo::TourTarget> {};
template <>
struct std::hash<velmo::TourEvent> {
    std::size_t operator()(velmo::TourEvent event) const noexcept { return std::hash<int>{}(static_cast<int>(event)); }
};

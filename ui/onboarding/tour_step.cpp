/*
 * Supplies the texts, key labels and window targets of each tour step, and maps events and stored
 * text to steps. The texts and targets lie in arrays indexed by the step's numeric value, so their
 * rows must stand in the enum's order. Key labels take two stages: a step gives shortcut actions,
 * and a lookup turns each action into a stroke whose hint becomes the label. A new step therefore
 * needs a row in both arrays, an entry in the raw names and a case in the switch of hintActions.
 */
#include "ui/onboarding/tour_step.hpp"

#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/enums/raw_text_json.hpp"

namespace velmo {
namespace {

// Views of string literals, which live as long as the program, so the functions below can hand
// them out without copying.
struct TourStepWording {
    std::string_view title;
    std::string_view line;
    std::string_view hint;
    std::string_view doneLine;
};

// The hint names the keys of the desktop's shortcut table, which follow it as chips.
constexpr TourStepWording kTourStepWording[] = {
    {"Move through your mail",
     "The list keeps your mail in order of meaning: Must see first, then FYI, then Low priority.",
     "Click a thread, or press", "That is all there is to moving."},
    {"Read a thread", "A thread opens beside the list, so you never lose your place in it.",
     "Click a thread to open it, or press", "Escape closes it again."},
    {"Archive a thread", "Archive clears a thread from the inbox. It stays in your mail, and search finds it.",
     "Click Archive above the thread, or press", "Archived. It is still in your mail."},
    {"Bring it back", "Every action can be taken back while the pill under the list counts down.",
     "Click Undo on the pill, or press", "Back where it was."},
    {"Jump to a space", "Spaces keep work and private mail apart. A space is a filter, not a folder.",
     "Click a space in the sidebar, or press", "All, at the top of the sidebar, shows everything again."},
    {"Snooze a thread", "Snooze puts a thread away until the time you choose. Then it comes back on top.",
     "Click Snooze above the thread and choose a time, or press", "It will be back."},
    {"Reply", "You answer right under the thread, without a new window.",
     "Click the reply field under the thread, or press", "The reply field is open."},
    {"Write in the reply field", "The reply field is plain text. Your draft is kept as you type, and Send can be undone.",
     "Write a line. Send it with the button, or press", "Kept as a draft while you write."},
    {"Writing help", "Writing help can rewrite your words or draft an answer, only when you ask.",
     "Rewrite and Draft sit in the reply card once a key is set in Settings, Writing help.",
     "Writing help is in the reply card."},
    {"The command palette", "Every action and every place is in it, with its key.", "Click below to open it, or press",
     "Whatever you forget, it is in here."},
};
// Compares only the number of rows with the raw names: a missing row stops the build, two swapped
// rows do not.
static_assert(std::size(kTourStepWording) == std::size(RawNames<TourStep>::table));

// The enum value is the index: `undo` is 3 and gets the fourth row, "Bring it back". There is no
// range check, so the step must be one of the enum's cases.
const TourStepWording& wording(TourStep step) noexcept { return kTourStepWording[static_cast<std::size_t>(step)]; }

// The order inside each list is the order of the labels on the coach.
std::vector<ShortcutAction> hintActions(TourStep step) {
    using A = ShortcutAction;
    switch (step) {
        case TourStep::move: return {A::nextThread, A::previousThread};
        case TourStep::read: return {A::openThread};
        case TourStep::archive: return {A::archive};
        case TourStep::undo: return {A::undo};
        case TourStep::space: return {A::showSpace(1)};
        case TourStep::snooze: return {A::snooze};
        case TourStep::reply: return {A::reply};
        case TourStep::replyField: return {A::send};
        // No action, hence no labels; the hint of this step accordingly does not end in "or
        // press".
        case TourStep::writingHelp: return {};
        case TourStep::palette: return {A::commandPalette};
    }
    // Reached only by a value outside the enum. With no default in the switch, compilers can warn
    // about a case that was forgotten.
    return {};
}

}  // namespace

std::string_view title(TourStep step) noexcept { return wording(step).title; }
std::string_view line(TourStep step) noexcept { return wording(step).line; }
std::string_view hint(TourStep step) noexcept { return wording(step).hint; }
std::string_view doneLine(TourStep step) noexcept { return wording(step).doneLine; }

std::optional<std::string_view> noSpacesLine(TourStep step) noexcept {
    if (step != TourStep::space) return std::nullopt;
    return "You have no spaces yet. Once you add some, each is one key away.";
}

std::vector<std::string> hintKeys(TourStep step, Shortcuts::StrokeLookup lookup) {
    // Without a lookup the app's own shortcut table answers.
    const Shortcuts::StrokeLookup strokeOf = lookup ? lookup : &Shortcuts::stroke;
    std::vector<std::string> labels;
    // The loop keeps the returned vector alive until it ends, so the references to its actions
    // stay valid.
    for (const ShortcutAction& action : hintActions(step)) {
        // An action without a stroke is passed over and leaves no gap: if `previousThread` has
        // none, `move` gives just "J".
        if (const auto stroke = strokeOf(action)) labels.push_back(stroke->hint());
    }
    return labels;
}

const std::vector<TourTarget>& targets(TourStep step) {
    using T = TourTarget;
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference. The rows follow the enum; the empty last one belongs to `palette`.
    static const std::vector<TourTarget> kTargets[] = {
        {T::list},
        {T::list},
        {T::archiveButton, T::selectionBar, T::list},
        {T::undoPill, T::list},
        {T::spaces},
        {T::snoozeButton, T::selectionBar, T::list},
        {T::replyField, T::composer, T::thread},
        {T::composer, T::replyField, T::thread},
        {T::composer, T::replyField, T::thread},
        {},
    };
    static_assert(std::size(kTargets) == std::size(RawNames<TourStep>::table));
    return kTargets[static_cast<std::size_t>(step)];
}

// A plain mapping without state: it gives `undo` for `undid` even when nothing was archived, and
// TourProgress::record is where that condition applies.
TourStep finishedStep(TourEvent event) noexcept {
    switch (event) {
        case TourEvent::movedSelection: return TourStep::move;
        case TourEvent::openedThread: return TourStep::read;
        case TourEvent::archived: return TourStep::archive;
        case TourEvent::undid: return TourStep::undo;
        case TourEvent::showedSpace: return TourStep::space;
        case TourEvent::snoozed: return TourStep::snooze;
        case TourEvent::startedReply: return TourStep::reply;
        case TourEvent::wroteReply: return TourStep::replyField;
        case TourEvent::openedPalette: return TourStep::palette;
    }
    // Only a value outside the enum gets here; no case above returns `writingHelp`.
    return TourStep::move;
}

// The stored text comes from the raw names, so renaming an entry there makes progress saved under
// the old name fail to load.
void to_json(nlohmann::json& json, TourStep step) { writeRawText(json, step); }

// The assignment happens only after the text was read, so a failure leaves `step` as it was.
void from_json(const nlohmann::json& json, TourStep& step) { step = readRawText<TourStep>(json, "tour step"); }

}  // namespace velmo

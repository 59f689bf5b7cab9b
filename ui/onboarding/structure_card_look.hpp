#pragma once
// What the structure card shows and how its rows move, worked out without a toolkit: the caption
// for the plan, each row's key cap, the lines of the plan's summary, when each row of the deal-in
// shows, and where a dragged row would land with the offsets of the rows around it. The card view
// only draws these. Pure functions, for any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/key_hint_style.hpp"
#include "ui/onboarding/onboarding_plan.hpp"
#include "ui/onboarding/planned_space.hpp"

namespace velmo {

namespace StructureCardLook {

inline constexpr std::string_view kTitle = "Your spaces";
inline constexpr std::string_view kNoSpaces =
    "No spaces. Everything shows in All, and you can add spaces whenever you want one.";
inline constexpr std::string_view kNoneTicked =
    "No space is ticked. Everything shows in All, and you can add spaces whenever you want one.";
inline constexpr std::string_view kCaption =
    "A space is a filter over all your mail. These fit your answers. Keep the ones you want, change anything later.";

inline constexpr std::string_view kAllName = "All";
inline constexpr std::string_view kAllSummary = "Everything, always";
inline constexpr std::string_view kAllSpoken = "All. Everything, always. Always there";
inline constexpr std::string_view kNewSpace = "New space";
inline constexpr std::string_view kNewSpaceKey = "N";
inline constexpr std::string_view kNewSpaceHint = "Key N";
inline constexpr std::string_view kMoreTitle = "More you could use";
inline constexpr std::string_view kSummaryTitle = "Velmo starts like this";
inline constexpr std::string_view kTicked = "Ticked";
inline constexpr std::string_view kNotTicked = "Not ticked";
inline constexpr std::string_view kRowHint = "Space bar ticks, R renames";
inline constexpr std::string_view kHintSpoken = "Space bar ticks, R renames, Shift with the arrows moves";
inline constexpr std::string_view kRename = "Rename";
inline constexpr std::string_view kMoveUp = "Move up";
inline constexpr std::string_view kMoveDown = "Move down";

// One item of the hint line under the rows: a key cap and what it does.
struct Hint {
    std::string_view key;
    std::string_view text;
};
inline constexpr Hint kHints[] = {{KeyHintLook::space, "Tick"}, {"R", "Rename"}, {"Shift+↑↓", "Move"}};

inline constexpr double kSpaceColumnWidth = 340;  // the wide layout's space column
inline constexpr double kRowPitch = 46;           // a regular row and the 2 between rows
inline constexpr double kDragThreshold = 4;       // points the pointer travels before a row drags
inline constexpr double kDealLowering = 8;        // points a row not yet dealt lies below its place

// No spaces at all, spaces but none ticked, or the usual caption.
[[nodiscard]] std::string_view caption(const OnboardingPlan& plan);
// "Ctrl+1" … "Ctrl+9" by the space's place among the ticked spaces (the order the sidebar will
// show them in); none for an unticked space or one after the ninth.
[[nodiscard]] std::optional<std::string> key(const OnboardingPlan& plan, std::string_view id);
// What a row says to assistive technologies: its name, a full stop and its summary.
[[nodiscard]] std::string spokenName(const PlannedSpace& space);
// "Show 3 more".
[[nodiscard]] std::string showMore(std::size_t hidden);
// The lines under "Velmo starts like this": density, folded stacks, notifications, then the
// translation and the habit note when the plan has them.
[[nodiscard]] std::vector<std::string> summaryLines(const PlannedDefaults& defaults);

}  // namespace StructureCardLook

// The card's deal-in: which items show how long after the card came on screen. The All row
// shows at once, then every 0.06 s one more item, until at the sixth step (0.3 s) everything
// left shows together. `dealt` counts the items shown; each item shows from a threshold.
struct StructureDeal {
    static constexpr double kInterval = 0.06;
    static constexpr int kLastStep = 6;

    std::size_t spaceCount = 0;
    bool reduceMotion = false;  // everything at once

    // Items of the deal: the All row, each space of the rows box, and the New space row with the
    // More section together.
    [[nodiscard]] int total() const noexcept { return static_cast<int>(spaceCount) + 2; }
    [[nodiscard]] int dealtAt(double elapsed) const noexcept;

    [[nodiscard]] static constexpr int allRowThreshold() noexcept { return 1; }
    [[nodiscard]] static constexpr int spaceThreshold(std::size_t position) noexcept {
        return static_cast<int>(position) + 2;
    }
    [[nodiscard]] int endThreshold() const noexcept { return total(); }
};

// A row of the rows box being dragged: its space, its place when the drag began, the place it
// would take if dropped now, and the pointer's vertical travel.
struct RowDrag {
    std::string id;
    int start = 0;
    int target = 0;
    double translation = 0;

    bool operator==(const RowDrag&) const = default;
};

// A dropped row still gliding into its place, drawn `offset` from it.
struct RowSettle {
    std::string id;
    double offset = 0;

    bool operator==(const RowSettle&) const = default;
};

namespace StructureDrag {

// Whether the pointer has moved far enough from the press for a row to drag.
[[nodiscard]] bool passesThreshold(double dx, double dy) noexcept;
// The place a row from `start` lands at after `translation` points: whole row pitches, halves
// away from zero, within the `count` spaces.
[[nodiscard]] int target(int start, double translation, int count) noexcept;
// The drag with the pointer at `translation`: a new one from `start`, or `current` moved on.
[[nodiscard]] RowDrag moved(const std::optional<RowDrag>& current, const std::string& id, int start,
                            double translation, int count);
// How far the row of space `id` at `position` is drawn from its place: the settle's offset, the
// dragged row's travel, a row pitch for the rows the drag passed over, else nothing.
[[nodiscard]] double rowOffset(int position, std::string_view id, const std::optional<RowDrag>& drag,
                               const std::optional<RowSettle>& settle) noexcept;
// Where the dropped row is drawn relative to the place it is about to take.
[[nodiscard]] double settleOffset(const RowDrag& drag) noexcept;

}  // namespace StructureDrag

}  // namespace velmo

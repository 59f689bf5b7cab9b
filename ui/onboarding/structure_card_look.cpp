/*
 * Works out the card's texts, the timing of its deal-in and the geometry of a row drag, from
 * arguments alone. Keys and captions rest on the plan's ticked spaces. A drag runs through moved,
 * which calls target for the landing place; rowOffset then places the rows around it, and
 * settleOffset gives the distance left to glide after the drop.
 */
#include "ui/onboarding/structure_card_look.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/enums/raw_value.hpp"
#include "ui/onboarding/onboarding_card_look.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The empty plan has to be tested first, since it has no ticked spaces either and would get the
// other text.
std::string_view StructureCardLook::caption(const OnboardingPlan& plan) {
    if (plan.spaces.empty() && plan.suggestions().empty()) return kNoSpaces;
    if (plan.tickedSpaces().empty()) return kNoneTicked;
    return kCaption;
}

std::optional<std::string> StructureCardLook::key(const OnboardingPlan& plan, std::string_view id) {
    // Held in one local so that the iterator found and the begin it is measured from belong to the
    // same vector.
    const std::vector<PlannedSpace> ticked = plan.tickedSpaces();
    const auto found = std::find_if(ticked.begin(), ticked.end(), [id](const PlannedSpace& space) { return space.id == id; });
    if (found == ticked.end()) return std::nullopt;
    const auto position = found - ticked.begin();
    // Ctrl+0 belongs to All: the ticked spaces count from 1 and stop at 9.
    if (position > 8) return std::nullopt;
    return PlanRowLook::key(static_cast<int>(position) + 1);
}

std::string StructureCardLook::spokenName(const PlannedSpace& space) { return space.name + ". " + space.detail(); }

std::string StructureCardLook::showMore(std::size_t hidden) { return "Show " + std::to_string(hidden) + " more"; }

// Gives three lines for a known notification level, and up to two more when the optional texts are
// set.
std::vector<std::string> StructureCardLook::summaryLines(const PlannedDefaults& defaults) {
    std::vector<std::string> lines;
    // Any density other than compact reads as two lines.
    lines.emplace_back(defaults.rowDensity() == Layout::RowDensity::compact ? "Rows on one line" : "Rows on two lines");
    const std::set<StackKind> folded = defaults.foldedStacks();
    std::string foldedLine;
    // Walks the enum's cases rather than the set, so the titles come in the enum's order however
    // the plan listed them.
    for (const StackKind stack : allCases<StackKind>()) {
        if (!folded.contains(stack)) continue;
        if (!foldedLine.empty()) foldedLine += " and ";
        foldedLine += title(stack);
    }
    lines.push_back(foldedLine.empty() ? std::string("Every stack open") : foldedLine + " folded");
    switch (defaults.notifications) {
        case NotificationLevel::everything: lines.emplace_back("Notifications for all new mail in your spaces"); break;
        case NotificationLevel::mustSee: lines.emplace_back("Notifications for Must see only"); break;
        case NotificationLevel::nothing: lines.emplace_back("No notifications"); break;
    }
    if (defaults.translation) lines.push_back(*defaults.translation);
    if (defaults.habitNote) lines.push_back(*defaults.habitNote);
    return lines;
}

// With 7 spaces there are 9 items: 0.12 s is step 3 and shows 3, while 0.3 s is step 6 and shows
// all 9. Before time zero nothing shows, even with reduced motion.
int StructureDeal::dealtAt(double elapsed) const noexcept {
    if (elapsed < 0) return 0;
    if (reduceMotion) return total();
    // A small allowance, so a frame that lands on a step's time (0.06 read as 0.0599…) counts.
    const int step = 1 + static_cast<int>(std::floor(elapsed / kInterval + 1e-6));
    if (step >= kLastStep) return total();
    // Short decks run out before the last step: with no spaces, 0.12 s is step 3 but there are 2
    // items.
    return std::min(step, total());
}

bool StructureDrag::passesThreshold(double dx, double dy) noexcept {
    return std::hypot(dx, dy) >= StructureCardLook::kDragThreshold;
}

int StructureDrag::target(int start, double translation, int count) noexcept {
    // Without this, clamp would get an upper bound of -1 below its lower bound of 0, which is
    // undefined.
    if (count <= 0) return 0;
    // std::round takes halves away from zero: 23 points is half a pitch and already the next place.
    const auto steps = static_cast<int>(std::round(translation / StructureCardLook::kRowPitch));
    // From place 2, 69 points are 1.5 pitches, rounded to 2, which lands at 4.
    return std::clamp(start + steps, 0, count - 1);
}

RowDrag StructureDrag::moved(const std::optional<RowDrag>& current, const std::string& id, int start,
                             double translation, int count) {
    // `id` and `start` count only for a new drag. A running one keeps its own, so the travel is
    // still measured from where it began.
    RowDrag drag = current ? *current : RowDrag{.id = id, .start = start, .target = start};
    drag.translation = translation;
    drag.target = target(drag.start, translation, count);
    return drag;
}

double StructureDrag::rowOffset(int position, std::string_view id, const std::optional<RowDrag>& drag,
                                const std::optional<RowSettle>& settle) noexcept {
    // Comes before the drag, so a settling row keeps its glide whatever the drag says.
    if (settle && settle->id == id) return settle->offset;
    if (!drag) return 0;
    if (drag->id == id) return drag->translation;
    // Dragging down from 1 to 3 lifts rows 2 and 3 by one pitch to fill the gap; the row at the
    // target moves too, the one after it does not.
    if (drag->start < drag->target && drag->start < position && position <= drag->target) {
        return -StructureCardLook::kRowPitch;
    }
    if (drag->target < drag->start && drag->target <= position && position < drag->start) {
        return StructureCardLook::kRowPitch;
    }
    return 0;
}

// Keeps the row under the pointer when its place changes. Started at 1, moved 100 and landing at
// 3, it is drawn at 46 + 100 = 146, which is 138 + 8, so the offset is 8.
double StructureDrag::settleOffset(const RowDrag& drag) noexcept {
    return drag.translation - (drag.target - drag.start) * StructureCardLook::kRowPitch;
}

}  // namespace velmo

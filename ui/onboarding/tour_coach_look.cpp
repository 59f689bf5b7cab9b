/*
 * Works out the coach's geometry and texts from the arguments alone, keeping no state between
 * calls. TourCoachLook::of grows the target's frame into the hole, joins card and note into one
 * block height, and places that block beside an open palette or else by the target. A side is
 * accepted by its room along one axis, and the callers clamp the other. The card's words, keys and
 * buttons are chosen separately by TourCardLook::of.
 */
#include "ui/onboarding/tour_coach_look.hpp"

#include <algorithm>

namespace velmo {
namespace {

using M = TourCoachMetrics;

double maxX(const Rect& r) { return r.origin.x + r.size.width; }
double maxY(const Rect& r) { return r.origin.y + r.size.height; }

// The card's top left on one side, or none when the card does not fit there.
std::optional<Point> onSide(TourCardSide side, const Rect& hole, Size window, double w, double h) {
    // Only the axis the card moves along is checked. The other coordinate is the hole's own and
    // may lie outside the margins until the caller clamps it.
    switch (side) {
        case TourCardSide::right:
            // A hole from x 214 to 646 in a window 1200 wide puts a 340 card at 658; it ends at
            // 998, within the limit of 1184.
            if (maxX(hole) + M::gap + w <= window.width - M::margin) return Point{maxX(hole) + M::gap, hole.origin.y};
            return std::nullopt;
        case TourCardSide::left:
            if (hole.origin.x - M::gap - w >= M::margin) return Point{hole.origin.x - M::gap - w, hole.origin.y};
            return std::nullopt;
        case TourCardSide::below:
            if (maxY(hole) + M::gap + h <= window.height - M::margin) return Point{hole.origin.x, maxY(hole) + M::gap};
            return std::nullopt;
        case TourCardSide::above:
            if (hole.origin.y - M::gap - h >= M::top) return Point{hole.origin.x, hole.origin.y - M::gap - h};
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::span<const TourCardSide> tourCardSides(TourTarget target) noexcept {
    using S = TourCardSide;
    // Static, because the returned span only points at these tables. Each holds all four sides, so
    // it sets a preference and rules no side out.
    static constexpr S kBeside[] = {S::right, S::left, S::below, S::above};
    static constexpr S kToolbar[] = {S::below, S::right, S::left, S::above};
    static constexpr S kBar[] = {S::right, S::above, S::left, S::below};
    static constexpr S kReply[] = {S::above, S::left, S::right, S::below};
    switch (target) {
        case TourTarget::list:
        case TourTarget::thread:
        case TourTarget::spaces: return kBeside;
        case TourTarget::archiveButton:
        case TourTarget::snoozeButton: return kToolbar;
        case TourTarget::selectionBar:
        case TourTarget::undoPill: return kBar;
        case TourTarget::replyField:
        case TourTarget::composer: return kReply;
    }
    return kBeside;
}

double tourCardWidth(Size window) noexcept { return std::min(window.width - 2 * M::margin, M::cardWidth); }

Rect tourHole(const Rect& frame) noexcept {
    return Rect{{frame.origin.x - M::holeInset, frame.origin.y - M::holeInset},
                {frame.size.width + 2 * M::holeInset, frame.size.height + 2 * M::holeInset}};
}

Point tourCardOrigin(const std::optional<TourAnchors::Anchor>& target, Size window, double w, double h) noexcept {
    // The outer max keeps the upper limit from dropping under the lower one in a small window:
    // with height 200 and a card of 192, -8 becomes 60.
    const double highestX = std::max(window.width - M::margin - w, M::margin);
    const double highestY = std::max(window.height - M::margin - h, M::top);
    if (!target) return Point{std::min(highestX, std::max(M::margin, (window.width - w) / 2)), M::top};
    const Rect hole = tourHole(target->frame);
    // Over the hole's top right when no side has room.
    Point proposed{maxX(hole) - M::gap - w, hole.origin.y + M::gap};
    for (const TourCardSide side : tourCardSides(target->target)) {
        if (const auto fits = onSide(side, hole, window, w, h)) {
            proposed = *fits;
            break;
        }
    }
    // The clamp also shifts a card that fitted its side: above a hole at x 994 in a 1200 window, a
    // 340 card moves left to 844.
    return Point{std::min(highestX, std::max(M::margin, proposed.x)), std::min(highestY, std::max(M::top, proposed.y))};
}

TourCardPlace tourCardBeside(const Rect& panel, Size window, double h) noexcept {
    const double full = tourCardWidth(window);
    // Either room can be negative when the panel reaches near the window's edge; the comparisons
    // below then simply fail.
    const double rightRoom = window.width - M::margin - (maxX(panel) + M::gap);
    const double leftRoom = panel.origin.x - M::gap - M::margin;
    const double highestY = std::max(window.height - M::margin - h, M::top);
    const double y = std::min(highestY, std::max(M::top, panel.origin.y));
    if (rightRoom >= full) return {{maxX(panel) + M::gap, y}, full};
    if (leftRoom >= full) return {{panel.origin.x - M::gap - full, y}, full};
    // A 560 panel centred in a 1280 window leaves 332 on both sides: too little for 340 but at
    // least 240, so the card becomes 332 wide, and the tie goes right.
    if (std::max(rightRoom, leftRoom) >= M::leastCardWidth) {
        if (rightRoom >= leftRoom) return {{maxX(panel) + M::gap, y}, rightRoom};
        // The left room is counted from the margin, so a card of that width starts there and ends
        // one gap before the panel.
        return {{M::margin, y}, leftRoom};
    }
    // The panel itself serves as the hole, without the inset. Only the height is tested, so x is
    // clamped here.
    if (const auto below = onSide(TourCardSide::below, panel, window, full, h)) {
        const double highestX = std::max(window.width - M::margin - full, M::margin);
        return {{std::min(highestX, std::max(M::margin, below->x)), below->y}, full};
    }
    return {tourCardOrigin(std::nullopt, window, full, h), full};
}

Point tourNoteOrigin(Point cardOrigin, Size card, double noteHeight, Size window) noexcept {
    const double below = cardOrigin.y + card.height + M::noteGap;
    // A card at y 590 and 194 high would have its note end at 822, past 792 in an 800 window, so
    // the note goes to 552, above the card.
    if (below + noteHeight <= window.height - M::noteGap) return Point{cardOrigin.x, below};
    return Point{cardOrigin.x, std::max(0.0, cardOrigin.y - M::noteGap - noteHeight)};
}

TourCoachLook TourCoachLook::of(const TourCoachInputs& inputs) noexcept {
    TourCoachLook look;
    look.cardWidth = tourCardWidth(inputs.window);
    look.step = inputs.step;
    // The target is copied only with a step, so without one there is neither highlight nor hole.
    if (look.step) {
        look.target = inputs.target;
        look.isDone = inputs.isFinishedStep || inputs.isCompleted;
    }
    look.showsHighlight = look.target && !inputs.isCovered && inputs.modelShowsHighlight;
    if (look.target) look.hole = tourHole(look.target->frame);
    // The gap counts only when there is a note: 158 + 8 + 40 gives 206, while a card alone stays
    // 158.
    const double block = inputs.card.height + (inputs.noteHeight > 0 ? M::noteGap + inputs.noteHeight : 0);
    if (inputs.palette) {
        const TourCardPlace place = tourCardBeside(*inputs.palette, inputs.window, block);
        look.cardOrigin = place.origin;
        // The width may have been narrowed, and region() builds the card's rectangle from it.
        look.cardWidth = place.width;
        return look;
    }
    look.cardOrigin = tourCardOrigin(look.target, inputs.window, look.cardWidth, block);
    return look;
}

std::optional<TourVeilRegion> TourCoachLook::region(double cardHeight) const noexcept {
    if (!showsHighlight) return std::nullopt;
    return TourVeilRegion{.hole = hole, .card = Rect{cardOrigin, {cardWidth, cardHeight}}};
}

TourCardLook TourCardLook::of(TourStep step, bool isDone, bool hasSpaces, bool canGoBack, bool isLast,
                              Shortcuts::StrokeLookup lookup) {
    TourCardLook look;
    // Qualified because inside this class the plain name would find the data member; the same
    // holds for hint.
    look.title = std::string(velmo::title(step));
    // A step without a line of its own for this case keeps its usual body even when there are no
    // spaces.
    const auto empty = noSpacesLine(step);
    look.body = std::string(empty && !hasSpaces ? *empty : line(step));
    look.showsTick = isDone;
    if (isDone) {
        look.doneText = std::string(doneLine(step));
    } else {
        look.hint = std::string(velmo::hint(step));
        look.keys = hintKeys(step, lookup);
    }
    if (step == TourStep::palette && !isDone) {
        look.showsPaletteButton = true;
        look.paletteKeys = hintKeys(TourStep::palette, lookup);
    }
    look.canGoBack = canGoBack;
    look.primaryTitle = isLast ? "Done" : "Next";
    look.primarySpoken = isLast ? "Done" : "Next tip";
    return look;
}

}  // namespace velmo

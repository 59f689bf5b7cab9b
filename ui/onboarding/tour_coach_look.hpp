#pragma once
// What the tour's coach shows over the main window, worked out without the toolkit: which step,
// where its target's hole is, whether the veil and ring show, where the card goes and what it
// says. The coach view draws this and nothing else.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/design/geometry.hpp"
#include "ui/onboarding/tour_anchors.hpp"
#include "ui/onboarding/tour_step.hpp"
#include "ui/onboarding/tour_veil_region.hpp"

namespace velmo {

// The side of its target the card is tried on.
enum class TourCardSide { right, left, below, above };

struct TourCoachMetrics {
    static constexpr double margin = 16;     // from the window's left, right and bottom edges
    static constexpr double top = 60;        // from the window's top: the toolbar stays clear
    static constexpr double gap = 12;        // between the hole and the card
    static constexpr double holeInset = 6;   // the hole is the target grown by this on every side
    static constexpr double holeRadius = 12;
    static constexpr double cardWidth = 340;
    static constexpr double firstCardHeight = 192;  // until the card has been measured
    static constexpr double noteGap = 8;
    // Beside the open palette the card may narrow to the room there, down to this.
    static constexpr double leastCardWidth = 240;
};

// The sides tried, in order, for a target.
[[nodiscard]] std::span<const TourCardSide> tourCardSides(TourTarget target) noexcept;
// The card's width in a window: 340, or the window's width less both margins when that is less.
[[nodiscard]] double tourCardWidth(Size window) noexcept;
// The veil's hole round a target's frame.
[[nodiscard]] Rect tourHole(const Rect& frame) noexcept;
// The card's top left in window points: beside the target's hole on the first of its sides that
// fits, else over the hole's top right; centred at the top without a target. Always kept within
// the margins where the card fits.
[[nodiscard]] Point tourCardOrigin(const std::optional<TourAnchors::Anchor>& target, Size window, double cardWidth,
                                   double cardHeight) noexcept;

// Where the card goes beside an open panel it must not cover (the command palette), and how wide
// it is there: on its right or left at full width, else narrowed to the wider of the two rooms
// down to `leastCardWidth`, else below it; centred at the top when none has room.
struct TourCardPlace {
    Point origin{};
    double width = 0;

    bool operator==(const TourCardPlace&) const = default;
};
[[nodiscard]] TourCardPlace tourCardBeside(const Rect& panel, Size window, double cardHeight) noexcept;

// Where the practice inbox's note goes, `noteHeight` high and as wide as the card: 8 points under
// the card, or over it where the window ends first, so that it covers neither the hole nor the
// window's edges, where the bars and the reply field sit.
[[nodiscard]] Point tourNoteOrigin(Point cardOrigin, Size card, double noteHeight, Size window) noexcept;

// What the coach reads of the first run and the window on each change.
struct TourCoachInputs {
    std::optional<TourStep> step{};            // the model's shown step
    bool isFinishedStep = false;               // the step shows as just done
    bool isCompleted = false;                  // the progress has the step completed
    bool modelShowsHighlight = false;          // the model lets the highlight show for this step
    std::optional<TourAnchors::Anchor> target{};
    // A tray of the inbox or composer or the palette is open: the veil must not cover it.
    bool isCovered = false;
    // The open palette's panel, in the coach's coordinates: the card stands beside it.
    std::optional<Rect> palette{};
    Size window{};
    Size card{TourCoachMetrics::cardWidth, TourCoachMetrics::firstCardHeight};  // as last measured
    // The practice note's height under the card, its gap excluded; 0 without a note. The card is
    // placed with the note as one block, so that neither covers the target.
    double noteHeight = 0;
};

struct TourCoachLook {
    std::optional<TourStep> step{};
    std::optional<TourAnchors::Anchor> target{};
    bool isDone = false;
    bool showsHighlight = false;  // the veil and the ring; the card shows whenever a step does
    Rect hole{};
    double cardWidth = 0;
    Point cardOrigin{};

    [[nodiscard]] static TourCoachLook of(const TourCoachInputs& inputs) noexcept;
    // What the click rule tests against: the hole and the card at its origin, while the veil
    // shows; none otherwise.
    [[nodiscard]] std::optional<TourVeilRegion> region(double cardHeight) const noexcept;

    bool operator==(const TourCoachLook&) const = default;
};

// The coach card's texts, buttons and their states.
struct TourCardLook {
    std::string title{};
    std::string body{};
    // Before the step is done: the hint and its key caps; once done, the done text and the tick.
    bool showsTick = false;
    std::string hint{};
    std::vector<std::string> keys{};
    std::string doneText{};
    bool showsPaletteButton = false;  // the palette step, until done
    std::vector<std::string> paletteKeys{};
    bool canGoBack = false;  // Back keeps its place but is hidden and dead without an earlier step
    std::string primaryTitle{};  // "Done" on the last step, else "Next"
    // What a screen reader hears of it: "Next tip", told apart from the thread toolbar's "Next thread".
    std::string primarySpoken{};

    static constexpr std::string_view paletteButton = "Open the command palette";
    static constexpr std::string_view back = "Back";
    static constexpr std::string_view skip = "Skip tour";
    static constexpr std::string_view skipKey = "Esc";
    static constexpr std::string_view skipHint = "Escape";
    static constexpr std::string_view groupName = "Tour";

    // `lookup` stands in for the shortcut table in tests.
    [[nodiscard]] static TourCardLook of(TourStep step, bool isDone, bool hasSpaces, bool canGoBack, bool isLast,
                                         Shortcuts::StrokeLookup lookup = nullptr);

    bool operator==(const TourCardLook&) const = default;
};

}  // namespace velmo

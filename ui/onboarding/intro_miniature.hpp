#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "ui/design/intro_placement.hpp"
#include "ui/onboarding/intro_hint.hpp"

namespace velmo {

// N placements that are all in place but invisible.
template <std::size_t N>
[[nodiscard]] constexpr std::array<IntroPlacement, N> hiddenPlacements() noexcept {
    std::array<IntroPlacement, N> placements{};
    placements.fill(IntroPlacement::hidden());
    return placements;
}

// One picture of the intro film's miniature inbox: mail flies in and settles into three stacks,
// the list narrows to the first space, a thread is archived and its undo notice comes up.
struct IntroMiniature {
    // Rows 0-2 belong to the first stack, 3-5 to the second, 6-8 to the third.
    std::array<IntroPlacement, 9> rows = hiddenPlacements<9>();
    std::array<IntroPlacement, 3> headers = hiddenPlacements<3>();
    // The sidebar: 0 is all mail, 1-3 are spaces 1-3.
    std::array<IntroPlacement, 4> entries = hiddenPlacements<4>();
    std::optional<int> selectedEntry{};
    std::optional<int> selectedRow{};
    IntroPlacement pill = IntroPlacement::hidden();  // the undo notice
    double ring = 1;  // what is left of the undo notice's countdown, 1 full to 0 empty
    // Brightness of each key cap by hint: 0 not drawn, 0.4 resting, 1 pressed.
    std::array<double, kIntroHintCount> hints{};

    static const IntroMiniature empty;

    // The picture `time` seconds into the demonstration (any time, also negative).
    [[nodiscard]] static IntroMiniature at(double time) noexcept;
    [[nodiscard]] double hint(IntroHint which) const noexcept { return hints[static_cast<std::size_t>(which)]; }

    bool operator==(const IntroMiniature&) const = default;
};

inline constexpr IntroMiniature IntroMiniature::empty{};

}  // namespace velmo

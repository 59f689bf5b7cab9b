/*
 * Computes the miniature inbox for one moment from the time alone; nothing is kept between calls,
 * so frames can be asked for in any order. Row heights come first because they decide where later
 * rows stand, and the key hints come late because they take their opacity from headers, entries
 * and the pill.
 */
#include "ui/onboarding/intro_miniature.hpp"

#include <algorithm>

#include "ui/design/intro_layout.hpp"
#include "ui/onboarding/detail/intro_curves.hpp"

namespace velmo {
namespace {

using detail::introEase;
using detail::introInOutCubic;
using detail::introKeyPress;
using detail::introOutExpo;
using detail::introQuickOut;

// The rows of the first space; the others fold away when it is chosen.
constexpr std::array<bool, 9> kMiniatureInSpace1{true, true, false, true, true, false, true, false, false};
// This row belongs to the first space, so choosing the space leaves it standing and only archiving
// folds it.
constexpr int kMiniatureArchivedRow = 1;

}  // namespace

IntroMiniature IntroMiniature::at(double time) noexcept {
    const double tau = time;
    const double h = tau - 2;  // the space is chosen
    const double l = tau - 4;  // a thread is archived
    IntroMiniature picture;

    std::array<double, 9> height{};
    std::array<double, 9> fade{};
    height.fill(1);
    fade.fill(1);
    for (std::size_t m = 0; m < height.size(); ++m) {
        if (kMiniatureInSpace1[m]) continue;
        // Folding runs from 2.95 s to 3.3 s; the fade below ends at 3.15 s, so a row is invisible
        // before its gap has closed.
        height[m] = 1 - introInOutCubic((h - 0.95) / 0.35);
        fade[m] = 1 - introEase((h - 0.95) / 0.2);
    }
    height[kMiniatureArchivedRow] = 1 - introInOutCubic((l - 0.7 - 0.05) / 0.35);
    fade[kMiniatureArchivedRow] = 1 - introQuickOut((l - 0.7) / 0.22);

    // The list moves right to make room for the sidebar.
    const double shift = 66 * introInOutCubic(2 * h);
    // Running top edge of the list: each header adds 24 and each unfolded row 28, so the full list
    // ends at -196 + 72 + 252 = 128.
    double cursor = -196;
    for (int stack = 0; stack < 3; ++stack) {
        const double f = tau - (0.35 + 0.07 * 3 * stack);
        picture.headers[stack] = {.x = shift,
                                  .y = cursor + 12 + 4 * (1 - introOutExpo(f / 0.3)),
                                  .scale = 1,
                                  .opacity = introEase(4 * f),
                                  .rotation = 0,
                                  .blur = 0};
        cursor += 24;
        for (int j = 0; j < 3; ++j) {
            const int m = 3 * stack + j;
            const IntroLayout::ScatterPlacement& scatter = IntroLayout::scatter[m];
            // Starts are negative, so the rows are already in flight at time 0; row 0 starts at
            // -0.45 s and has just finished its 0.45 s flight by then.
            const double start = m == 0 ? -(0.35 + 0.1) : (0.1 + 0.03 * m) - (0.35 + 0.1);
            const double q = tau - start;
            const double flight = introOutExpo(q / 0.45);
            const double fadeIn = introEase(q / 0.2);
            // Blends from the scattered pose (0) to the list place (1) over 0.5 s, each row 0.07 s
            // after the one before; row 8 settles from 0.91 s to 1.41 s.
            const double settle = introOutExpo(2 * (tau - (0.35 + 0.07 * m)));
            const double flightX = scatter.x * flight;
            const double flightY = -34 + scatter.y * flight;
            const double flightScale = 0.6 + 0.4 * flight;
            picture.rows[m] = {.x = flightX + (shift - flightX) * settle,
                               .y = flightY + (cursor + 14 - flightY) * settle,
                               .scale = flightScale + (1 - flightScale) * settle,
                               .opacity = (fadeIn + (1 - fadeIn) * settle) * fade[m],
                               .rotation = scatter.rotation * flight * (1 - settle),
                               .blur = 0};
            cursor += 28 * height[m];  // folded rows take no room
        }
    }
    // Added after the loop, which assigns `x` outright and would overwrite the slide.
    picture.rows[kMiniatureArchivedRow].x += 80 * introQuickOut((l - 0.7) / 0.22);

    for (int j = 0; j < 4; ++j) {
        const double a = h - (0.1 + 0.06 * j);
        const double c = introOutExpo(a / 0.4);
        picture.entries[j] = {.x = (shift - 226) - 12 * (1 - c),
                              .y = 26.0 * j - 172 + 11,
                              .scale = 1,
                              .opacity = introEase(a / 0.24),
                              .rotation = 0,
                              .blur = 0};
    }

    auto& hints = picture.hints;
    for (int j = 0; j < 3; ++j) {
        // The stack keys are pressed at 0.7, 1.0 and 1.3 s. A cap rests at 0.4 and a press adds up
        // to 0.6, so the sum peaks at 1.
        const double since = tau - (0.7 + 0.3 * j);
        hints[static_cast<std::size_t>(IntroHint::stack1) + j] = (introKeyPress(since) + 0.4) * picture.headers[j].opacity;
    }
    for (int j = 0; j < 4; ++j) {
        hints[static_cast<std::size_t>(IntroHint::all) + j] = 0.4 * picture.entries[j].opacity;
    }
    // Replaces the resting value the loop just stored, so it must follow it. The press at 2.9 s
    // comes 0.05 s before the rows fold.
    hints[static_cast<std::size_t>(IntroHint::space1)] =
        (introKeyPress(h - (0.95 - 0.05)) + 0.4) * picture.entries[1].opacity;
    hints[static_cast<std::size_t>(IntroHint::archive)] = l < 0.25 ? 0 : introKeyPress(l - (0.7 - 0.05)) + 0.4;

    const double p = l - (0.7 + 0.1);
    picture.pill = {.x = shift,
                    .y = 72 + 8 * (1 - introOutExpo(p / 0.3)),
                    .scale = 1,
                    .opacity = introEase(p / 0.2),
                    .rotation = 0,
                    .blur = 0};
    // The ring stays full until 4.9 s, then loses 0.4 per second and is empty 2.5 s later, at 7.4
    // s; the `max` keeps it from exceeding 1 earlier.
    const double spent = 0.4 * (p - 0.1);
    picture.ring = spent < 1 ? 1 - std::max(0.0, spent) : 0;
    hints[static_cast<std::size_t>(IntroHint::undo)] = picture.pill.opacity * (introKeyPress(l - 1.45) + 0.4);

    // Entry 0 is selected from 2.1 s and entry 1 from 2.95 s, as the fold begins. The row
    // selection below skips from 1 to 3 because row 2 is outside the first space and folded by
    // then.
    if (h >= 0.1) picture.selectedEntry = h >= 0.95 ? 1 : 0;
    // The selection moves from the archived row to the next one.
    if (l >= 0.25) picture.selectedRow = l >= 0.7 ? 3 : 1;
    return picture;
}

}  // namespace velmo

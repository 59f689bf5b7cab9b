#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/design/intro_placement.hpp"
#include "ui/onboarding/intro_miniature.hpp"

namespace velmo {

// One frame of the intro film: where every element stands. A frame made with no arguments is the
// film's starting point, everything in place but invisible.
struct IntroFrame {
    // The captions under the miniature inbox, by `caption`.
    static constexpr std::array<std::string_view, 3> captions{
        "Mail sorts itself into three stacks.",
        "Spaces keep work and home apart.",
        "One key per action. All of it can be undone.",
    };

    double veil = 0;      // darkness of the backdrop over the window, 0 to 1
    double blur = 0;      // blur radius of the window behind the film
    double brighten = 0;  // the closing brightening of the backdrop, 0 to 1
    IntroPlacement envelope = IntroPlacement::hidden();
    double exposure = 0;  // the flash of the envelope's arrival, 0 to 1
    double glow = 0;      // the glow behind the envelope, 0 to 1
    IntroPlacement stamp = IntroPlacement::hidden();  // becomes the lockup's mark
    double stampCard = 0;  // the stamp's paper backing, 0 to 1
    std::array<IntroPlacement, 5> letters = hiddenPlacements<5>();
    std::optional<double> sweep{};  // the light sweep across the lockup, 0 to 1; none when not shown
    std::vector<IntroMiniature> miniatures{};  // drawn on top of each other
    std::vector<double> miniatureOpacities{};  // one per miniature
    double miniatureScale = 1;
    std::optional<int> caption{};  // an index into `captions`
    IntroPlacement captionPlacement = IntroPlacement::hidden();
    IntroPlacement card{.x = 0, .y = 0, .scale = 0.96, .opacity = 0, .rotation = 0, .blur = 0};
    bool isFinished = false;

    bool operator==(const IntroFrame&) const = default;
};

}  // namespace velmo

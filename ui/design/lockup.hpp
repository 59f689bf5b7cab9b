#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/intro_placement.hpp"

namespace velmo {

// Symbol and lettering together, drawn from six images that share one canvas and are stacked:
// "LockupMark" and the letters "LockupLetter1" to "LockupLetter5". The intro film moves each
// letter on its own; the symbol only fades.
struct Lockup {
    static constexpr std::string_view markAssetName = "LockupMark";
    static constexpr std::string_view accessibilityLabel = "Velmo";
    static constexpr std::size_t letterCount = 5;

    double height = 0;
    IntroPlacement mark{};
    std::vector<IntroPlacement> letters = std::vector<IntroPlacement>(letterCount);

    // One stacked layer as it is drawn; every layer is framed to the lockup's whole size.
    struct Layer {
        std::string assetName;
        double x = 0;  // offset in points
        double y = 0;
        double opacity = 1;
        double blur = 0;  // radius in points

        bool operator==(const Layer&) const = default;
    };

    [[nodiscard]] constexpr double width() const noexcept { return height * 108.0 / 29.0; }
    // The symbol's layer takes only the opacity of `mark`; its offset, scale, turn and blur are
    // not applied.
    [[nodiscard]] Layer markLayer() const;
    // A layer for each of the first five letter placements (fewer when fewer are given), with
    // their offset, opacity and blur; scale and turn are not applied.
    [[nodiscard]] std::vector<Layer> letterLayers() const;

    bool operator==(const Lockup&) const = default;
};

}  // namespace velmo

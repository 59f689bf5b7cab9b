#pragma once
#include <string_view>

namespace velmo {

// The product's name as lettering, drawn from the "Wordmark" image in the current foreground
// colour at `height` points, `width()` wide so the lettering keeps its proportions.
struct Wordmark {
    static constexpr std::string_view assetName = "Wordmark";
    static constexpr std::string_view accessibilityLabel = "Velmo";

    double height = 0;

    [[nodiscard]] constexpr double width() const noexcept { return height * 11.0 / 3.0; }

    bool operator==(const Wordmark&) const = default;
};

}  // namespace velmo

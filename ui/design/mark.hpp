#pragma once
#include <string_view>

namespace velmo {

// The product's symbol alone, drawn from the "Mark" image in the current foreground colour at
// `height` points, `width()` wide so the symbol keeps its proportions.
struct Mark {
    static constexpr std::string_view assetName = "Mark";
    static constexpr std::string_view accessibilityLabel = "Velmo";
    static constexpr double aspectRatio = 0.7914588170586945;

    double height = 0;

    [[nodiscard]] constexpr double width() const noexcept { return height * aspectRatio; }

    bool operator==(const Mark&) const = default;
};

}  // namespace velmo

#pragma once
#include <array>

namespace velmo {

// How strongly a control reacts to a press: the larger the control, the less it shrinks.
class PressSize {
public:
    static const PressSize small;
    static const PressSize regular;
    static const PressSize large;
    static const std::array<PressSize, 3> allCases;

    // The scale of a pressed control of this size.
    [[nodiscard]] double scale() const noexcept;
    // 1 unless the control is pressed (and enabled) and motion is not reduced; otherwise `scale()`,
    // but a control of known width (above 0) shrinks by at most 3 points in all.
    [[nodiscard]] double scale(bool pressed, bool reduced, double width) const noexcept;

    bool operator==(const PressSize&) const = default;

private:
    constexpr explicit PressSize(double scale) noexcept : scale_(scale) {}

    double scale_;
};

inline constexpr PressSize PressSize::small{0.95};
inline constexpr PressSize PressSize::regular{0.97};
inline constexpr PressSize PressSize::large{0.99};
inline constexpr std::array<PressSize, 3> PressSize::allCases{small, regular, large};

}  // namespace velmo

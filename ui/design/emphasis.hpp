#pragma once
#include <array>
#include <string_view>

namespace velmo {

// Shared opacities. The hover and pressed overlays of controls use `accentHover` and
// `accentPressed`.
struct Emphasis {
    static constexpr double disabled = 0.5;
    static constexpr double floatingSurface = 0.7;
    static constexpr double dangerTint = 0.07;
    static constexpr double accentHover = 0.06;
    static constexpr double accentPressed = 0.12;
    static constexpr double keyHintOnAccent = 0.16;
    static constexpr double unavailableIcon = 0.55;
    static constexpr double floatingBarGround = 0.85;
    static constexpr double floatingBarGroundStop = 0.6;

    // Opacities the views use that style sheets do not carry.
    static constexpr double selectionWash = 0.08;
    static constexpr double quietMark = 0.16;
    static constexpr double secondaryMark = 0.4;
    static constexpr double nearlyOpaque = 0.92;

    struct Named {
        std::string_view styleSheetName;
        double opacity;
    };
    // The style sheets' opacities, in their order.
    static constexpr std::array<Named, 9> exported{{
        {"emphasis-disabled", disabled},
        {"emphasis-floating-surface", floatingSurface},
        {"emphasis-danger-tint", dangerTint},
        {"emphasis-accent-hover", accentHover},
        {"emphasis-accent-pressed", accentPressed},
        {"emphasis-key-hint-on-accent", keyHintOnAccent},
        {"emphasis-unavailable-icon", unavailableIcon},
        {"emphasis-floating-bar-ground", floatingBarGround},
        {"emphasis-floating-bar-ground-stop", floatingBarGroundStop},
    }};
};

// Messages shown on paper: a light card, dimmed in a dark appearance.
struct Paper {
    static constexpr double brightness = 0.92;
    static constexpr double cornerRadius = 20;
};

}  // namespace velmo

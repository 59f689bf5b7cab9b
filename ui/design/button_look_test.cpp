/*
 * Pins what `buttonLook` gives for the button styles at rest, hovered, pressed and disabled, along
 * with the rings, scale and sizes that follow from it. The two broad tests are tables run in a
 * loop, and the smaller ones cover single styles. Expected sizes are written as plain numbers
 * rather than through the layout constants, so changing a constant fails here. Nothing is drawn:
 * the tests compare values only.
 */
#include "ui/design/button_look.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

// The flags are hovered, pressed and enabled, in that order. `kPressed` is also hovered, as a
// button held under the pointer is.
constexpr ControlState kRest{false, false, true};
constexpr ControlState kHovered{true, false, true};
constexpr ControlState kPressed{true, true, true};
// Disabled with the pointer on it and the button held: nothing of that may show.
constexpr ControlState kDisabled{true, true, false};

// A symbol of size 14 in a square of side 28, inactive and available. Tests copy it and change one
// flag.
const IconButtonStyle kIcon{Glyph::plus, 14, 28, false, true};

// The rows below fill these fields by position: after the state come ground, overlay, foreground,
// opacity, hairline and scale. A field added in the middle would shift the values of every row. No
// colour means no ground, or a label that keeps its own colour.
struct Case {
    std::string name;
    ButtonStyle style;
    ControlState button;
    std::optional<ColorToken> ground;
    double overlay;
    std::optional<ColorToken> foreground;
    double opacity;
    bool hairline;
    double scale;  // at width 0, motion not reduced
};

// Disabled styles differ on purpose in what they expect: role buttons and chips fade to 0.5,
// content and bar buttons turn to tertiary text at full opacity, and quiet text looks just as it
// does at rest.
TEST(ButtonLook, GroundForegroundOpacityAndScaleFollowStyleAndState) {
    using enum ColorToken;
    // "primary pressed" goes through `roleLook`: the ground stays accent, the overlay is 0.12, an
    // enabled button has opacity 1 and the regular press gives 0.97. "content unavailable pressed"
    // uses the same state, but `live` is false, so it has no ground or press size, only tertiary
    // text and a hairline.
    const std::vector<Case> cases{
        {"primary at rest", PrimaryButtonStyle{}, kRest, accent, 0, onAccent, 1, false, 1},
        {"primary hovered", PrimaryButtonStyle{}, kHovered, accent, 0.06, onAccent, 1, false, 1},
        {"primary pressed", PrimaryButtonStyle{}, kPressed, accent, 0.12, onAccent, 1, false, 0.97},
        {"primary disabled", PrimaryButtonStyle{}, kDisabled, accent, 0, onAccent, 0.5, false, 1},
        {"danger pressed", RoleButtonLabelStyle{ControlButtonRole::danger, false}, kPressed, danger, 0.12, onAccent, 1,
         false, 0.97},
        {"quiet at rest", QuietButtonStyle{}, kRest, std::nullopt, 0, textSecondary, 1, false, 1},
        {"quiet hovered", QuietButtonStyle{}, kHovered, fillQuiet, 0, textPrimary, 1, false, 1},
        {"quiet pressed", QuietButtonStyle{}, kPressed, surfaceSelected, 0, textPrimary, 1, false, 0.97},
        {"quiet disabled", QuietButtonStyle{}, kDisabled, std::nullopt, 0, textSecondary, 0.5, false, 1},
        {"outline hovered", RoleButtonLabelStyle{ControlButtonRole::outline, true}, kHovered, fillQuiet, 0,
         textPrimary, 1, true, 1},
        {"chip off at rest", ChipButtonStyle{false}, kRest, std::nullopt, 0, textSecondary, 1, true, 1},
        {"chip off hovered", ChipButtonStyle{false}, kHovered, fillQuiet, 0, textPrimary, 1, true, 1},
        {"chip on at rest", ChipButtonStyle{true}, kRest, surfaceSelected, 0, textPrimary, 1, true, 1},
        {"chip on disabled", ChipButtonStyle{true}, kDisabled, surfaceSelected, 0, textPrimary, 0.5, true, 1},
        {"content at rest", ContentButtonStyle{true}, kRest, fillQuiet, 0, textPrimary, 1, false, 1},
        {"content hovered", ContentButtonStyle{true}, kHovered, surfaceSelected, 0, textPrimary, 1, false, 1},
        {"content pressed", ContentButtonStyle{true}, kPressed, surfaceSelected, 0, textPrimary, 1, false, 0.97},
        {"content unavailable pressed", ContentButtonStyle{false}, kPressed, std::nullopt, 0, textTertiary, 1, true, 1},
        {"content disabled", ContentButtonStyle{true}, kDisabled, std::nullopt, 0, textTertiary, 1, true, 1},
        {"icon at rest", kIcon, kRest, std::nullopt, 0, textSecondary, 1, false, 1},
        {"icon pressed", kIcon, kPressed, surfaceSelected, 0, textPrimary, 1, false, 0.95},
        {"bar hovered", BarButtonStyle{}, kHovered, fillQuiet, 0, textPrimary, 1, false, 1},
        {"bar pressed", BarButtonStyle{}, kPressed, surfaceSelected, 0, textPrimary, 1, false, 0.97},
        {"bar disabled", BarButtonStyle{}, kDisabled, std::nullopt, 0, textTertiary, 1, false, 1},
        {"row pressed", RowButtonStyle{false, std::nullopt, 6, false}, kPressed, surfaceSelected, 0, std::nullopt, 1,
         false, 1},
        {"row selected at rest", RowButtonStyle{true, std::nullopt, 6, false}, kRest, surfaceSelected, 0,
         std::nullopt, 1, false, 1},
        {"row disabled", RowButtonStyle{false, std::nullopt, 6, false}, kDisabled, std::nullopt, 0, std::nullopt, 1,
         false, 1},
        {"bare without press size", BareButtonStyle{std::nullopt, std::nullopt, 0}, kPressed, std::nullopt, 0,
         std::nullopt, 1, false, 1},
        {"bare small", BareButtonStyle{std::nullopt, PressSize::small, 0}, kPressed, std::nullopt, 0, std::nullopt, 1,
         false, 0.95},
        {"quiet text at rest", QuietTextButtonStyle{}, kRest, std::nullopt, 0, textSecondary, 1, false, 1},
        {"quiet text hovered", QuietTextButtonStyle{}, kHovered, fillQuiet, 0, textPrimary, 1, false, 1},
        {"quiet text pressed while hovered", QuietTextButtonStyle{}, kPressed, surfaceSelected, 0, textPrimary, 1,
         false, 0.97},
        {"quiet text pressed, pointer gone", QuietTextButtonStyle{}, ControlState{false, true, true}, surfaceSelected, 0,
         textPrimary, 1, false, 0.97},
        {"quiet text disabled, hovered and held", QuietTextButtonStyle{}, kDisabled, std::nullopt, 0, textSecondary, 1,
         false, 1},
        {"quiet text disabled under the pointer", QuietTextButtonStyle{}, ControlState{true, false, false},
         std::nullopt, 0, textSecondary, 1, false, 1},
    };
    for (const Case& c : cases) {
        // All rows fail at the same source lines, so the name is what tells them apart in the
        // output.
        SCOPED_TRACE(c.name);
        const ButtonLook look = buttonLook(c.style, c.button);
        // `EXPECT` carries on after a mismatch, so one run shows every wrong field of every row.
        EXPECT_EQ(look.ground, c.ground);
        EXPECT_DOUBLE_EQ(look.overlayOpacity, c.overlay);
        EXPECT_EQ(look.foreground, c.foreground);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
        EXPECT_EQ(look.hairline, c.hairline);
        // Each row has a press width of 0, which leaves the plain factor of the press size: 0.97
        // for regular, 0.95 for small and 1 for none.
        EXPECT_DOUBLE_EQ(look.scale(false), c.scale);
    }
}

// The state is `kPressed`, enabled and held, so whatever is held back here is due to `isAvailable`
// alone.
TEST(ButtonLook, UnavailableIconIsTertiaryAtAFractionAndFilledOnlyWhenActive) {
    IconButtonStyle style = kIcon;
    style.isAvailable = false;
    for (const bool active : {false, true}) {
        style.isActive = active;
        const ButtonLook look = buttonLook(style, kPressed);
        // The press cannot fill the symbol of an unavailable button, which leaves `isActive` to
        // decide.
        EXPECT_EQ(look.symbolFilled, active);
        EXPECT_EQ(look.foreground, ColorToken::textTertiary);
        EXPECT_DOUBLE_EQ(look.foregroundOpacity, 0.55);
        EXPECT_EQ(look.ground, std::nullopt);
        // An unavailable icon gets no press size, so holding it does not shrink it.
        EXPECT_DOUBLE_EQ(look.scale(false), 1);
    }
    // An available one fills its symbol while pressed, and shows primary while active.
    EXPECT_TRUE(buttonLook(kIcon, kPressed).symbolFilled);
    EXPECT_FALSE(buttonLook(kIcon, kHovered).symbolFilled);
    IconButtonStyle active = kIcon;
    active.isActive = true;
    // Nothing is highlighted at rest, so primary can only come from `isActive`; the inactive icon
    // is secondary in the same state.
    EXPECT_EQ(buttonLook(active, kRest).foreground, ColorToken::textPrimary);
    // The width follows `side`, not the symbol's size of 14.
    EXPECT_EQ(buttonLook(kIcon, kRest).width, 28);
}

TEST(ButtonLook, ChipWeightAndReducedMotion) {
    // `font` may be read without a check because a chip sets it in every state. The weight follows
    // `isOn` even while the button is disabled.
    EXPECT_EQ(buttonLook(ChipButtonStyle{true}, kDisabled).font->weight, FontWeight::medium);
    EXPECT_EQ(buttonLook(ChipButtonStyle{false}, kRest).font->weight, FontWeight::regular);
    EXPECT_DOUBLE_EQ(buttonLook(ChipButtonStyle{false}, kRest).font->size, 12);
    // The same button in the same state shrinks to 0.97 when motion is not reduced.
    EXPECT_DOUBLE_EQ(buttonLook(PrimaryButtonStyle{}, kPressed).scale(true), 1);
}

// The two rings are independent: the outer one needs a focus radius and keyboard focus, the inner
// one only its radius.
TEST(ButtonLook, RingsByStyle) {
    struct Ring {
        std::string name;
        ButtonStyle style;
        bool keyboardFocused;
        std::optional<FocusRing::Outline> outer;
        std::optional<FocusRing::Outline> inner;
    };
    // A ring around a control has the control's radius plus 2: 8 gives 10, 14 gives 16, 6 gives 8
    // and 4 gives 6. A ring inside a row keeps the row's radius of 6 and starts with 0 instead of
    // 2. The rows cover true, false and none for `showsFocusRing`.
    const std::vector<Ring> rings{
        {"focused primary", PrimaryButtonStyle{}, true, FocusRing::Outline{2, 10, 2}, std::nullopt},
        {"unfocused primary", PrimaryButtonStyle{}, false, std::nullopt, std::nullopt},
        {"focused quiet", QuietButtonStyle{}, true, FocusRing::Outline{2, 10, 2}, std::nullopt},
        {"focused bar", BarButtonStyle{}, true, FocusRing::Outline{2, 16, 2}, std::nullopt},
        {"role label without its ring", RoleButtonLabelStyle{ControlButtonRole::primary, false}, true, std::nullopt,
         std::nullopt},
        {"row asked to ring, unfocused", RowButtonStyle{false, true, 6, false}, false, std::nullopt,
         FocusRing::Outline{0, 6, 2}},
        {"row never ringing, focused", RowButtonStyle{false, false, 6, false}, true, std::nullopt, std::nullopt},
        {"row left to focus, focused", RowButtonStyle{false, std::nullopt, 6, false}, true,
         FocusRing::Outline{2, 8, 2}, std::nullopt},
        {"row left to focus, unfocused", RowButtonStyle{false, std::nullopt, 6, false}, false, std::nullopt,
         std::nullopt},
        {"bare without radius", BareButtonStyle{std::nullopt, PressSize::small, 0}, true, std::nullopt, std::nullopt},
        {"bare with radius", BareButtonStyle{4.0, std::nullopt, 0}, true, FocusRing::Outline{2, 6, 2}, std::nullopt},
    };
    for (const Ring& r : rings) {
        SCOPED_TRACE(r.name);
        // Rest is enough here, since no style lets hover, press or enabled decide its ring radii.
        const ButtonLook look = buttonLook(r.style, kRest);
        EXPECT_EQ(look.outerRing(r.keyboardFocused).outline(), r.outer);
        EXPECT_EQ(look.innerRing().outline(), r.inner);
    }
}

TEST(ButtonLook, QuietTextIsTwelvePointOnATwentyFourHighRoundedGround) {
    const ButtonLook look = buttonLook(QuietTextButtonStyle{}, kHovered);
    EXPECT_DOUBLE_EQ(look.font->size, 12);
    EXPECT_EQ(look.font->weight, FontWeight::regular);
    EXPECT_DOUBLE_EQ(look.height, 24);
    EXPECT_DOUBLE_EQ(look.paddingLeading, 8);
    EXPECT_DOUBLE_EQ(look.paddingTrailing, 8);
    EXPECT_DOUBLE_EQ(look.cornerRadius, 8);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(look.outerRing(true).outline(), (FocusRing::Outline{2, 10, 2}));
}

TEST(ButtonLook, TheRemoveGlyphIsPrimaryOnlyUnderThePointerOfAnEnabledButton) {
    EXPECT_EQ(RemoveButtonLook::glyphColor(kRest), ColorToken::textSecondary);
    EXPECT_EQ(RemoveButtonLook::glyphColor(kHovered), ColorToken::textPrimary);
    // Held with the pointer gone still counts as highlighted.
    EXPECT_EQ(RemoveButtonLook::glyphColor(ControlState{false, true, true}), ColorToken::textPrimary);
    EXPECT_EQ(RemoveButtonLook::glyphColor(kDisabled), ColorToken::textSecondary);
    // The bare style passes its one radius on to both the ring and the corners, hence 4 below.
    const ButtonLook bare = buttonLook(RemoveButtonLook::style(), kPressed);
    EXPECT_DOUBLE_EQ(bare.scale(false), 0.95);
    EXPECT_DOUBLE_EQ(bare.cornerRadius, 4);
    // The frame of 16 plus an inset of 4 on both sides: 16 + 2 * 4 = 24.
    EXPECT_DOUBLE_EQ(RemoveButtonLook::hitSide, 24);
}

TEST(ButtonLook, RowsNeverScaleAndHuggingRowsTakeTheLabelsSize) {
    const ButtonLook row = buttonLook(RowButtonStyle{false, std::nullopt, 6, false}, kPressed);
    // The row is held here, yet stays at 1 because its style sets no press size.
    EXPECT_DOUBLE_EQ(row.scale(false), 1);
    EXPECT_TRUE(row.fillsWidth);
    EXPECT_DOUBLE_EQ(row.minHeight, 28);
    // Hugging leaves width, padding and minimum height at their defaults, where 0 stands for the
    // label's own size.
    const ButtonLook hugging = buttonLook(RowButtonStyle{false, std::nullopt, 6, true}, kRest);
    EXPECT_FALSE(hugging.fillsWidth);
    EXPECT_DOUBLE_EQ(hugging.paddingLeading, 0);
    EXPECT_DOUBLE_EQ(hugging.minHeight, 0);
    const ButtonLook bar = buttonLook(BarButtonStyle{}, kRest);
    // The bar button is the one style with uneven padding, so both sides are checked.
    EXPECT_DOUBLE_EQ(bar.paddingLeading, 12);
    EXPECT_DOUBLE_EQ(bar.paddingTrailing, 8);
    EXPECT_DOUBLE_EQ(bar.cornerRadius, 14);
}

}  // namespace
}  // namespace velmo

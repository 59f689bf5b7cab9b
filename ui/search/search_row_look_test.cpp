/*
 * Checks the background and text colour of a search row together, for each control phase and for
 * the highlight laid over three of them.
 */
#include "ui/search/search_row_look.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(SearchRowLook, GroundAndTextFollowTheStateAndTheHighlight) {
    const ControlState rest{};
    const ControlState hovered{.isHovered = true};
    // Hover is set as well, as it is under a real pointer, so the case shows that a press outranks
    // it.
    const ControlState pressed{.isHovered = true, .isPressed = true};
    // Both pointer flags stay on to show that being disabled overrides them: the row looks as it
    // does at rest until the highlight is added.
    const ControlState disabled{.isHovered = true, .isPressed = true, .isEnabled = false};
    const struct {
        const char* name;
        ControlState state;
        bool highlighted;
        std::optional<ColorToken> ground;
        ColorToken text;
    } cases[] = {
        {"at rest", rest, false, std::nullopt, ColorToken::textSecondary},
        {"hovered", hovered, false, ColorToken::fillQuiet, ColorToken::textPrimary},
        {"pressed", pressed, false, ColorToken::surfaceSelected, ColorToken::textPrimary},
        {"disabled under a press", disabled, false, std::nullopt, ColorToken::textSecondary},
        {"highlighted at rest", rest, true, ColorToken::surfaceSelected, ColorToken::textPrimary},
        {"highlighted and hovered", hovered, true, ColorToken::surfaceSelected, ColorToken::textPrimary},
        {"highlighted and disabled", disabled, true, ColorToken::surfaceSelected, ColorToken::textPrimary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchRowLook::ground(c.state, c.highlighted), c.ground);
        EXPECT_EQ(SearchRowLook::text(c.state, c.highlighted), c.text);
    }
}

}  // namespace
}  // namespace velmo

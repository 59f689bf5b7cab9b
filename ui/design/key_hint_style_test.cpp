#include "ui/design/key_hint_style.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(KeyHintLook, CapsAtLeastEighteenSquareAndPadsOnlyTheCappedStyles) {
    const struct {
        const char* name;
        Size text;
        KeyHintStyle style;
        Size cap;
    } cases[] = {
        {"one character chip", {7, 13}, KeyHintStyle::chip, {18, 18}},
        {"long text chip", {40, 13}, KeyHintStyle::chip, {48, 18}},
        {"long text on accent", {40, 13}, KeyHintStyle::onAccent, {48, 18}},
        {"long text plain", {40, 13}, KeyHintStyle::plain, {40, 18}},
        {"long text quiet", {40, 13}, KeyHintStyle::quiet, {40, 18}},
        {"empty key", {0, 0}, KeyHintStyle::chip, {18, 18}},
        {"tall text", {7, 22}, KeyHintStyle::chip, {18, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyHintLook::capSize(c.text, c.style), c.cap);
    }
    EXPECT_EQ(KeyHintLook::of(KeyHintStyle::chip), (KeyHintLook{ColorToken::textSecondary, 4, ColorToken::fillQuiet, 1}));
    EXPECT_EQ(KeyHintLook::of(KeyHintStyle::onAccent), (KeyHintLook{ColorToken::onAccent, 4, ColorToken::onAccent, 0.16}));
    EXPECT_EQ(KeyHintLook::of(KeyHintStyle::plain).ground, std::nullopt);
    EXPECT_EQ(KeyHintLook::of(KeyHintStyle::quiet).text, ColorToken::textHint);
}

}  // namespace
}  // namespace velmo

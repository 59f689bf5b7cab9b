#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// Every colour the interface draws. The raw text is the colour's asset name; the table's order is
// the order of `allCases` and of the token style sheet.
enum class ColorToken {
    surfaceBase, surfaceRaised, surfaceSunken, surfaceSelected, surfaceField, surfaceWell,
    textPrimary, textSecondary, textTertiary, textHint, accent, onAccent, separator, danger,
    skeleton, fillQuiet, fillHover, mocha, stackMustSee, stackFYI, stackLow, veil, syncLine,
    spaceRose, spaceMocha, spaceOchre, spaceOlive, spaceSage, spaceSlate, spacePlum, spaceGraphite,
};

template <>
struct RawNames<ColorToken> {
    static constexpr std::pair<ColorToken, std::string_view> table[] = {
        {ColorToken::surfaceBase, "surface.base"},
        {ColorToken::surfaceRaised, "surface.raised"},
        {ColorToken::surfaceSunken, "surface.sunken"},
        {ColorToken::surfaceSelected, "surface.selected"},
        {ColorToken::surfaceField, "surface.field"},
        {ColorToken::surfaceWell, "surface.well"},
        {ColorToken::textPrimary, "text.primary"},
        {ColorToken::textSecondary, "text.secondary"},
        {ColorToken::textTertiary, "text.tertiary"},
        {ColorToken::textHint, "text.hint"},
        {ColorToken::accent, "accent"},
        {ColorToken::onAccent, "accent.onAccent"},
        {ColorToken::separator, "separator"},
        {ColorToken::danger, "danger"},
        {ColorToken::skeleton, "skeleton"},
        {ColorToken::fillQuiet, "fill.quiet"},
        {ColorToken::fillHover, "fill.hover"},
        {ColorToken::mocha, "brand.mocha"},
        {ColorToken::stackMustSee, "stack.mustSee"},
        {ColorToken::stackFYI, "stack.fyi"},
        {ColorToken::stackLow, "stack.low"},
        {ColorToken::veil, "veil"},
        {ColorToken::syncLine, "sync.line"},
        {ColorToken::spaceRose, "space.rose"},
        {ColorToken::spaceMocha, "space.mocha"},
        {ColorToken::spaceOchre, "space.ochre"},
        {ColorToken::spaceOlive, "space.olive"},
        {ColorToken::spaceSage, "space.sage"},
        {ColorToken::spaceSlate, "space.slate"},
        {ColorToken::spacePlum, "space.plum"},
        {ColorToken::spaceGraphite, "space.graphite"},
    };
};

// A lower-camel-case name as lower-case words joined by "-": "-" before every upper-case
// character that does not start the result ("threadSubject" gives "thread-subject").
[[nodiscard]] std::string styleSheetWords(std::string_view camelCase);

// The token's name in style sheets: its asset name split at "." (empty pieces dropped), each piece
// as words, joined by "-" ("accent.onAccent" gives "accent-on-accent").
[[nodiscard]] std::string styleSheetName(ColorToken token);

}  // namespace velmo

template <>
struct std::hash<velmo::ColorToken> : velmo::RawValueHash<velmo::ColorToken> {};

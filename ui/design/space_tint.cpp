/*
 * Maps a tint to its display name, drawing colour and stored text, and reads stored text back.
 * storedName and spaceTint are a pair: none travels as an absent value, every other tint as its
 * raw text.
 */
#include "ui/design/space_tint.hpp"

namespace velmo {

std::string_view title(SpaceTint tint) noexcept {
    switch (tint) {
        case SpaceTint::none: return "None";
        case SpaceTint::rose: return "Rose";
        case SpaceTint::mocha: return "Mocha";
        case SpaceTint::ochre: return "Ochre";
        case SpaceTint::olive: return "Olive";
        case SpaceTint::sage: return "Sage";
        case SpaceTint::slate: return "Slate";
        case SpaceTint::plum: return "Plum";
        case SpaceTint::graphite: return "Graphite";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "None";
}

std::optional<ColorToken> token(SpaceTint tint) noexcept {
    switch (tint) {
        case SpaceTint::none: return std::nullopt;
        case SpaceTint::rose: return ColorToken::spaceRose;
        case SpaceTint::mocha: return ColorToken::spaceMocha;
        case SpaceTint::ochre: return ColorToken::spaceOchre;
        case SpaceTint::olive: return ColorToken::spaceOlive;
        case SpaceTint::sage: return ColorToken::spaceSage;
        case SpaceTint::slate: return ColorToken::spaceSlate;
        case SpaceTint::plum: return ColorToken::spacePlum;
        case SpaceTint::graphite: return ColorToken::spaceGraphite;
    }
    return std::nullopt;
}

std::optional<std::string_view> storedName(SpaceTint tint) noexcept {
    if (tint == SpaceTint::none) return std::nullopt;
    return rawValue(tint);
}

SpaceTint spaceTint(std::optional<std::string_view> storedName) noexcept {
    if (!storedName) return SpaceTint::none;
    // Unknown text falls back to none, so reading a stored tint never fails. The text "none" is
    // accepted too, although storedName never writes it.
    return fromRaw<SpaceTint>(*storedName).value_or(SpaceTint::none);
}

}  // namespace velmo

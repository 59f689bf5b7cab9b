#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "ui/design/color_token.hpp"

namespace velmo {

// The colour a user gives a space; `none` draws no tint mark. Raw texts are the case names.
enum class SpaceTint { none, rose, mocha, ochre, olive, sage, slate, plum, graphite };

template <>
struct RawNames<SpaceTint> {
    static constexpr std::pair<SpaceTint, std::string_view> table[] = {
        {SpaceTint::none, "none"},   {SpaceTint::rose, "rose"},   {SpaceTint::mocha, "mocha"},
        {SpaceTint::ochre, "ochre"}, {SpaceTint::olive, "olive"}, {SpaceTint::sage, "sage"},
        {SpaceTint::slate, "slate"}, {SpaceTint::plum, "plum"},   {SpaceTint::graphite, "graphite"},
    };
};

// The tint's display name ("None", "Rose", ...).
[[nodiscard]] std::string_view title(SpaceTint tint) noexcept;
// The space colour the tint draws with; `none` has none.
[[nodiscard]] std::optional<ColorToken> token(SpaceTint tint) noexcept;
// The text a space's tint is stored as: the raw text, and nothing for `none`.
[[nodiscard]] std::optional<std::string_view> storedName(SpaceTint tint) noexcept;
// A stored tint read back: nothing stored, or a text naming no tint, is `none`.
[[nodiscard]] SpaceTint spaceTint(std::optional<std::string_view> storedName) noexcept;

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceTint> : velmo::RawValueHash<velmo::SpaceTint> {};

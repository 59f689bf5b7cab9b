#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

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

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceTint> : velmo::RawValueHash<velmo::SpaceTint> {};

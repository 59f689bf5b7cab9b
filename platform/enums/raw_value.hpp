#pragma once
// Stored enums: one table of raw texts per enum, read by one generic pair.
//   template <> struct RawNames<LabelKind> {
//       static constexpr std::pair<LabelKind, std::string_view> table[] = {{LabelKind::system, "system"}, ...};
//   };
//   rawValue(LabelKind::system) == "system"; fromRaw<LabelKind>("x") == std::nullopt
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace velmo {

template <class E>
struct RawNames;  // specialised beside each stored enum

template <class E>
constexpr std::string_view rawValue(E value) noexcept {
    for (const auto& [candidate, text] : RawNames<E>::table) {
        if (candidate == value) return text;
    }
    return {};
}

template <class E>
constexpr std::optional<E> fromRaw(std::string_view text) noexcept {
    for (const auto& [candidate, raw] : RawNames<E>::table) {
        if (raw == text) return candidate;
    }
    return std::nullopt;
}

// Every case in table order, for enums whose case list is part of their contract.
template <class E>
constexpr auto allCases() noexcept {
    constexpr auto size = std::size(RawNames<E>::table);
    std::array<E, size> cases{};
    for (std::size_t i = 0; i < size; ++i) cases[i] = RawNames<E>::table[i].first;
    return cases;
}

// The std::hash of an enum that hashes by its raw text, so a case hashes alike wherever its text
// is the key: template <> struct std::hash<Icon> : RawValueHash<Icon> {};
template <class E>
struct RawValueHash {
    std::size_t operator()(E value) const noexcept { return std::hash<std::string_view>{}(rawValue(value)); }
};

}  // namespace velmo

#pragma once
// Hashing of values over their fields in field order, for the std::hash of every value type:
// an optional hashes a presence marker, then its value; a list, a set and a map their size, then
// their elements in order; an enum its underlying number.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace velmo {

inline void hashCombine(std::size_t& seed, std::size_t value) noexcept {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V>
struct IsMap<std::map<K, V>> : std::true_type {};
template <class T>
struct IsSet : std::false_type {};
template <class T>
struct IsSet<std::set<T>> : std::true_type {};
}  // namespace detail

template <class T>
void hashInto(std::size_t& seed, const T& value) noexcept {
    if constexpr (detail::IsOptional<T>::value) {
        hashCombine(seed, value ? 1 : 0);
        if (value) hashInto(seed, *value);
    } else if constexpr (detail::IsVector<T>::value || detail::IsSet<T>::value) {
        hashCombine(seed, value.size());
        for (const auto& element : value) hashInto(seed, element);
    } else if constexpr (detail::IsMap<T>::value) {
        hashCombine(seed, value.size());
        for (const auto& [key, mapped] : value) {
            hashInto(seed, key);
            hashInto(seed, mapped);
        }
    } else if constexpr (std::is_enum_v<T>) {
        hashCombine(seed, std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value)));
    } else {
        hashCombine(seed, std::hash<T>{}(value));
    }
}

template <class... Fields>
std::size_t hashFields(const Fields&... fields) noexcept {
    std::size_t seed = 0;
    (hashInto(seed, fields), ...);
    return seed;
}

}  // namespace velmo

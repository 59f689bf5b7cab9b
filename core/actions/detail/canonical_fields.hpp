#pragma once
// The label action values compare their ids and names as text is compared for people: canonically
// equivalent text is equal (letter case still matters), and hashes agree with that by hashing the
// composed form.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text_folding.hpp"

namespace velmo::detail {

inline std::string composed(const std::string& text) { return velmo::composed(text); }

inline std::vector<std::string> composed(const std::vector<std::string>& texts) {
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const std::string& text : texts) result.push_back(velmo::composed(text));
    return result;
}

template <class T>
std::optional<T> composed(const std::optional<T>& value) {
    if (!value) return std::nullopt;
    return composed(*value);
}

// Two keys that compose alike are one key, as they would be in a map keyed by such text.
inline std::map<std::string, std::string> composed(const std::map<std::string, std::string>& map) {
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : map) result.emplace(velmo::composed(key), velmo::composed(value));
    return result;
}

template <class T>
bool sameText(const T& first, const T& second) {
    return first == second || composed(first) == composed(second);
}

}  // namespace velmo::detail

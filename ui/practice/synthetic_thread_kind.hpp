#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The scripted showcase threads a practice thread index can be made into. Raw texts are the case
// names; the table's order is the declaration order, which `allCases` follows.
enum class SyntheticThreadKind {
    conversation, longThread, newsletter, mixed, germanReplies, englishReplies, attachments, invitation,
    inlineImages, ownDarkScheme, partial, loadingBody, failedBody, longText, largeThread, guideSpaces,
    guideArchive, guideReply,
};

template <>
struct RawNames<SyntheticThreadKind> {
    static constexpr std::pair<SyntheticThreadKind, std::string_view> table[] = {
        {SyntheticThreadKind::conversation, "conversation"},
        {SyntheticThreadKind::longThread, "longThread"},
        {SyntheticThreadKind::newsletter, "newsletter"},
        {SyntheticThreadKind::mixed, "mixed"},
        {SyntheticThreadKind::germanReplies, "germanReplies"},
        {SyntheticThreadKind::englishReplies, "englishReplies"},
        {SyntheticThreadKind::attachments, "attachments"},
        {SyntheticThreadKind::invitation, "invitation"},
        {SyntheticThreadKind::inlineImages, "inlineImages"},
        {SyntheticThreadKind::ownDarkScheme, "ownDarkScheme"},
        {SyntheticThreadKind::partial, "partial"},
        {SyntheticThreadKind::loadingBody, "loadingBody"},
        {SyntheticThreadKind::failedBody, "failedBody"},
        {SyntheticThreadKind::longText, "longText"},
        {SyntheticThreadKind::largeThread, "largeThread"},
        {SyntheticThreadKind::guideSpaces, "guideSpaces"},
        {SyntheticThreadKind::guideArchive, "guideArchive"},
        {SyntheticThreadKind::guideReply, "guideReply"},
    };
};

// The position of the kind with that raw value among all kinds, which is also its thread index in
// the thread-states scenario; none for a text that names no kind.
[[nodiscard]] constexpr std::optional<int> syntheticThreadKindIndex(std::string_view rawValue) noexcept {
    const auto& table = RawNames<SyntheticThreadKind>::table;
    for (std::size_t i = 0; i < std::size(table); ++i) {
        if (table[i].second == rawValue) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The raw values of all kinds, in declaration order.
[[nodiscard]] constexpr std::array<std::string_view, std::size(RawNames<SyntheticThreadKind>::table)>
syntheticThreadKindRawValues() noexcept {
    std::array<std::string_view, std::size(RawNames<SyntheticThreadKind>::table)> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = RawNames<SyntheticThreadKind>::table[i].second;
    return values;
}

}  // namespace velmo

template <>
struct std::hash<velmo::SyntheticThreadKind> : velmo::RawValueHash<velmo::SyntheticThreadKind> {};

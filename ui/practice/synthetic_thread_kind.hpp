#pragma once
#include <cstddef>
#include <functional>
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

}  // namespace velmo

template <>
struct std::hash<velmo::SyntheticThreadKind> : velmo::RawValueHash<velmo::SyntheticThreadKind> {};

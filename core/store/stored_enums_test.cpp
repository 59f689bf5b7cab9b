/*
 * Runs the same three tests over each stored enum: its cases are listed in order, every raw text
 * reads back to its case both as text and as JSON, and any other text is refused. The expected
 * texts are written out by hand in the expectedTexts specialisations, so a renamed or reordered
 * case fails here. That matters because a row stored under an old text would no longer be read.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_failure_reason.hpp"
#include "core/actions/label_action_kind.hpp"
#include "core/store/action_kind.hpp"
#include "core/store/action_state.hpp"
#include "core/store/body_state.hpp"
#include "core/store/draft_kind.hpp"
#include "core/store/label_role.hpp"
#include "core/store/label_type.hpp"
#include "core/store/space_rule_kind.hpp"
#include "core/store/stack.hpp"
#include "core/store/sync_state.hpp"

namespace velmo {
namespace {

// The raw texts of every case, in declaration order, as the database holds them.
template <class E>
std::vector<std::string> expectedTexts();
template <>
std::vector<std::string> expectedTexts<SyncState>() { return {"idle", "initial", "delta", "needsReauth", "error"}; }
template <>
std::vector<std::string> expectedTexts<LabelType>() { return {"system", "user"}; }
template <>
std::vector<std::string> expectedTexts<LabelRole>() { return {"space", "snoozed"}; }
template <>
std::vector<std::string> expectedTexts<SpaceRuleKind>() { return {"account", "sender", "domain", "label"}; }
template <>
std::vector<std::string> expectedTexts<Stack>() { return {"mustSee", "fyi", "low"}; }
template <>
std::vector<std::string> expectedTexts<BodyState>() { return {"none", "loading", "loaded", "failed"}; }
template <>
std::vector<std::string> expectedTexts<ActionKind>() {
    return {"archive", "trash", "markRead", "markUnread", "addLabel", "removeLabel", "snooze", "unsnooze", "send", "label"};
}
template <>
std::vector<std::string> expectedTexts<DraftKind>() { return {"new", "reply", "forward"}; }
template <>
std::vector<std::string> expectedTexts<ActionState>() { return {"queued", "running", "failed", "done"}; }
template <>
std::vector<std::string> expectedTexts<ActionFailureReason>() { return {"refused", "unreachable", "unsubscribeFailed"}; }
// A relabel travels under the kind of the request it reverses, so "relabel" is no kind.
template <>
std::vector<std::string> expectedTexts<LabelActionKind>() { return {"rename", "merge", "delete"}; }

// The primary expectedTexts is declared without a body, so an enum added to the list below without
// its own specialisation fails to link.
template <class E>
class StoredEnum : public ::testing::Test {};

using StoredEnums = ::testing::Types<SyncState, LabelType, LabelRole, SpaceRuleKind, Stack, BodyState, ActionKind,
                                     DraftKind, ActionState, ActionFailureReason, LabelActionKind>;
TYPED_TEST_SUITE(StoredEnum, StoredEnums);

TYPED_TEST(StoredEnum, ListsEveryCaseByItsRawTextInOrder) {
    std::vector<std::string> texts;
    for (const TypeParam value : allCases<TypeParam>()) texts.emplace_back(rawValue(value));
    EXPECT_EQ(texts, expectedTexts<TypeParam>());
}

TYPED_TEST(StoredEnum, ReadsItsRawTextsBackAsTextAndJSON) {
    for (const TypeParam value : allCases<TypeParam>()) {
        const std::string text(rawValue(value));
        EXPECT_EQ(fromRaw<TypeParam>(text), value) << text;
        // nlohmann writes an enum as its number by default; this makes sure that the name is
        // written instead, which does not shift when cases are reordered.
        EXPECT_EQ(nlohmann::json(value), nlohmann::json(text));
        EXPECT_EQ(nlohmann::json(text).template get<TypeParam>(), value) << text;
    }
}

TYPED_TEST(StoredEnum, RefusesAnyOtherText) {
    // None of these three is a raw text of any enum listed above, so they can be tried on all of
    // them.
    std::vector<std::string> others = {"", "unknown", "relabel"};
    for (const auto& text : expectedTexts<TypeParam>()) {
        // Each raw text starts with a small letter, so every variant differs from it: "idle" gives
        // "Idle", "IDLE", "idle " and " idle". Matching therefore has to be exact, with no
        // trimming or folding of case.
        std::string capitalised = text, upper = text;
        // std::toupper is undefined for negative values, which a plain char can hold, hence the
        // cast to unsigned char.
        capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        others.insert(others.end(), {capitalised, upper, text + " ", " " + text});
    }
    for (const auto& text : others) {
        EXPECT_EQ(fromRaw<TypeParam>(text), std::nullopt) << text;
        EXPECT_THROW((void)nlohmann::json(text).template get<TypeParam>(), nlohmann::json::type_error) << text;
    }
    // With nlohmann's default conversion a 0 would quietly become the enum value 0.
    EXPECT_THROW((void)nlohmann::json(0).template get<TypeParam>(), nlohmann::json::type_error);
    EXPECT_THROW((void)nlohmann::json(nullptr).template get<TypeParam>(), nlohmann::json::type_error);
}

}  // namespace
}  // namespace velmo

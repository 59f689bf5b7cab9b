/*
 * Checks that targets survive the trip through user info and that malformed user info is refused
 * or read with its optional data dropped. One table of targets feeds the round trip and the
 * distinctness check. A second table feeds raw JSON to the reader, including shapes the writer
 * never produces.
 */
#include "core/notifications/notification_target.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using Target = NotificationTarget;

// Covers each variant case, with optional data both present and absent. A new case belongs here
// too, since the round trip sees only what is listed. No two entries may be equal, because the
// round-trip test counts the distinct ones.
const Target kEveryTarget[] = {
    {Target::Thread{{"a", "t"}}},
    {Target::Space{"s1"}},
    {Target::Space{std::nullopt}},
    {Target::Sent{ThreadRef{"a", "t"}}},
    {Target::Sent{std::nullopt}},
    {Target::SendFailure{"act", ThreadRef{"a", "t"}}},
    {Target::SendFailure{"act", std::nullopt}},
    {Target::FollowUp{{"a/1", "t/2"}}},
    {Target::Todo{"d1"}},
};

// Whole maps are compared, so an extra key with an empty value for absent data fails as surely as
// a wrong value.
TEST(NotificationTarget, WritesItsKindAndOnlyThePresentData) {
    using Info = std::map<std::string, std::string>;
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces, which braces alone don't prevent.
    EXPECT_EQ((Target{Target::Thread{{"a", "t"}}}.userInfo()),
              (Info{{"velmo.kind", "thread"}, {"velmo.account", "a"}, {"velmo.thread", "t"}}));
    EXPECT_EQ(Target{Target::Space{std::nullopt}}.userInfo(), (Info{{"velmo.kind", "space"}}));
    EXPECT_EQ(Target{Target::Sent{std::nullopt}}.userInfo(), (Info{{"velmo.kind", "sent"}}));
    EXPECT_EQ((Target{Target::SendFailure{"act", std::nullopt}}.userInfo()),
              (Info{{"velmo.kind", "sendFailure"}, {"velmo.action", "act"}}));
    EXPECT_EQ((Target{Target::FollowUp{{"a", "t"}}}.userInfo()),
              (Info{{"velmo.kind", "followUp"}, {"velmo.account", "a"}, {"velmo.thread", "t"}}));
    EXPECT_EQ(Target{Target::Todo{"d1"}}.userInfo(), (Info{{"velmo.kind", "todo"}, {"velmo.todo", "d1"}}));
}

TEST(NotificationTarget, ReadsBackEveryTargetItWrote) {
    std::unordered_set<Target> distinct;
    for (const Target& target : kEveryTarget) {
        SCOPED_TRACE(nlohmann::json(target.userInfo()).dump());
        EXPECT_EQ(Target::fromUserInfo(nlohmann::json(target.userInfo())), target);
        distinct.insert(target);
    }
    // The set finds duplicates by hash and equality together, so this holds only if all nine
    // targets are unequal. Two unequal targets with the same hash would still pass.
    EXPECT_EQ(distinct.size(), std::size(kEveryTarget));
}

// Required data that is absent or of the wrong type gives none, while optional data just drops
// out: half a thread under "sent" still reads as a sent mail, without a thread.
TEST(NotificationTarget, ReadsUserInfoByItsRules) {
    const struct {
        const char* name;
        const char* userInfo;
        std::optional<Target> expected;
    } cases[] = {
        {"thread with only the account", R"({"velmo.kind":"thread","velmo.account":"a"})", std::nullopt},
        {"thread with a numeric thread id", R"({"velmo.kind":"thread","velmo.account":"a","velmo.thread":7})",
         std::nullopt},
        {"numeric kind", R"({"velmo.kind":1,"velmo.account":"a","velmo.thread":"t"})", std::nullopt},
        {"no kind", R"({"velmo.account":"a","velmo.thread":"t"})", std::nullopt},
        {"kind in lower case", R"({"velmo.kind":"followup","velmo.account":"a","velmo.thread":"t"})", std::nullopt},
        {"unknown kind", R"({"velmo.kind":"summary"})", std::nullopt},
        {"send failure without its action", R"({"velmo.kind":"sendFailure","velmo.account":"a","velmo.thread":"t"})",
         std::nullopt},
        {"send failure with a null action", R"({"velmo.kind":"sendFailure","velmo.action":null})", std::nullopt},
        {"to-do without its id", R"({"velmo.kind":"todo"})", std::nullopt},
        {"follow-up without its thread", R"({"velmo.kind":"followUp","velmo.account":"a"})", std::nullopt},
        {"space without an id", R"({"velmo.kind":"space"})", Target{Target::Space{std::nullopt}}},
        {"space with a numeric id", R"({"velmo.kind":"space","velmo.space":3})", Target{Target::Space{std::nullopt}}},
        {"sent without a thread", R"({"velmo.kind":"sent"})", Target{Target::Sent{std::nullopt}}},
        {"sent with half a thread", R"({"velmo.kind":"sent","velmo.thread":"t"})", Target{Target::Sent{std::nullopt}}},
        {"other keys ignored", R"({"velmo.kind":"todo","velmo.todo":"d","aps":{"x":1},"velmo.space":"s"})",
         Target{Target::Todo{"d"}}},
        {"not an object", R"(["velmo.kind","thread"])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Target::fromUserInfo(nlohmann::json::parse(c.userInfo)), c.expected);
    }
}

}  // namespace
}  // namespace velmo

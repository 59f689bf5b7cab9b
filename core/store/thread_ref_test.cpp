#include "core/store/thread_ref.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

TEST(ThreadRef, OrdersByAccountThenThread) {
    EXPECT_LT((ThreadRef{"a", "z"}), (ThreadRef{"b", "a"}));
    EXPECT_LT((ThreadRef{"a", "s"}), (ThreadRef{"a", "t"}));
    // Code point order: capitals before small letters, "/" before digits.
    EXPECT_LT((ThreadRef{"B", "x"}), (ThreadRef{"a", "x"}));
    EXPECT_LT((ThreadRef{"a/1", "x"}), (ThreadRef{"a1", "x"}));
}

TEST(ThreadRef, CodesAsAnObjectOfBothIds) {
    const ThreadRef ref{"acct/1", "t\"2"};
    const nlohmann::json json = ref;
    EXPECT_EQ(json.dump(), R"({"accountID":"acct/1","threadID":"t\"2"})");
    EXPECT_EQ(json.get<ThreadRef>(), ref);
    EXPECT_EQ(nlohmann::json::parse(R"({"threadID":"t","accountID":"a","other":1})").get<ThreadRef>(),
              (ThreadRef{"a", "t"}));
}

TEST(ThreadRef, RefusesAMissingOrMistypedId) {
    for (const char* text : {R"({"accountID":"a"})", R"({"threadID":"t"})", R"({"accountID":"a","threadID":7})",
                             R"({"accountID":null,"threadID":"t"})", R"(["a","t"])"}) {
        EXPECT_ANY_THROW((void)nlohmann::json::parse(text).get<ThreadRef>()) << text;
    }
}

}  // namespace
}  // namespace velmo

#include "ui/renderer/remote_image_permissions.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

namespace velmo {
namespace {

TEST(RemoteImagePermissions, SendersMatchInAnyCaseAndMessageIDsExactly) {
    RemoteImagePermissions permissions({"Msg-1"}, {"Ann@Example.COM"});
    EXPECT_EQ(permissions.allowedSenders, (std::set<std::string>{"ann@example.com"}));
    EXPECT_TRUE(permissions.allowsImages("other", "ANN@example.com"));
    EXPECT_TRUE(permissions.allowsImages("Msg-1", std::nullopt));
    EXPECT_FALSE(permissions.allowsImages("msg-1", std::nullopt));
    EXPECT_FALSE(permissions.allowsImages("other", "bob@example.com"));

    permissions.allowSender("Bob@Example.com");
    permissions.allowMessage("Msg-2");
    EXPECT_TRUE(permissions.allowsImages("x", "bob@EXAMPLE.com"));
    EXPECT_TRUE(permissions.allowsImages("Msg-2", std::nullopt));
    permissions.removeSender("ANN@EXAMPLE.com");
    EXPECT_FALSE(permissions.allowsImages("other", "ann@example.com"));
    EXPECT_EQ(permissions.allowedSenders, (std::set<std::string>{"bob@example.com"}));
}

TEST(RemoteImagePermissions, CodesBothSetsAsStoredAndNeedsBothKeys) {
    const RemoteImagePermissions permissions({"M1", "m2"}, {"ann@example.com"});
    EXPECT_EQ(nlohmann::json(permissions).dump(),
              R"({"allowedMessageIDs":["M1","m2"],"allowedSenders":["ann@example.com"]})");

    // Decoding takes senders as stored, without lower-casing them, and ignores other keys.
    const auto decoded = nlohmann::json::parse(R"({"allowedSenders":["Ann@X"],"allowedMessageIDs":["M1"],"v":2})")
                             .get<RemoteImagePermissions>();
    EXPECT_EQ(decoded.allowedSenders, (std::set<std::string>{"Ann@X"}));
    EXPECT_EQ(decoded.allowedMessageIDs, (std::set<std::string>{"M1"}));
    EXPECT_EQ(nlohmann::json(permissions).get<RemoteImagePermissions>(), permissions);

    for (const char* broken : {R"({"allowedMessageIDs":[]})", R"({"allowedSenders":[]})",
                               R"({"allowedMessageIDs":[1],"allowedSenders":[]})",
                               R"({"allowedMessageIDs":[],"allowedSenders":"a"})"}) {
        EXPECT_THROW((void)nlohmann::json::parse(broken).get<RemoteImagePermissions>(), nlohmann::json::exception)
            << broken;
    }
}

TEST(RemoteImagePermissions, EqualValuesHashAlike) {
    RemoteImagePermissions built;
    built.allowSender("b@x");
    built.allowSender("a@x");
    built.allowMessage("m");
    const RemoteImagePermissions given({"m"}, {"A@x", "b@x"});
    EXPECT_EQ(built, given);
    EXPECT_EQ(std::hash<RemoteImagePermissions>{}(built), std::hash<RemoteImagePermissions>{}(given));
    EXPECT_NE(given, RemoteImagePermissions({"m"}, {"a@x"}));
}

}  // namespace
}  // namespace velmo

/*
 * Compares the text of each identifier builder with a literal, in one table that also covers ids
 * with slashes, spaces and capitals.
 */
#include "core/notifications/notification_identifier.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

// The expected texts are spelled out instead of using the prefix constants, so a changed prefix
// fails here. The ids "a/" and "/t" with the joining slash between them give three slashes in a
// row, which shows that none is collapsed.
TEST(NotificationIdentifier, JoinsItsPartsAsTheyAre) {
    const struct {
        const char* name;
        std::string identifier, expected;
    } cases[] = {
        {"thread", NotificationIdentifier::thread({"a", "t"}), "thread/a/t"},
        {"follow-up", NotificationIdentifier::followUp({"a", "t"}), "followup/a/t"},
        {"ids holding a slash", NotificationIdentifier::thread({"a/b", "t/u"}), "thread/a/b/t/u"},
        {"follow-up ids holding a slash", NotificationIdentifier::followUp({"a/", "/t"}), "followup/a///t"},
        {"ids kept with their spaces and case", NotificationIdentifier::thread({" A", "T "}), "thread/ A/T "},
        {"all group", NotificationIdentifier::group(std::nullopt), "all"},
        {"summary of all", NotificationIdentifier::summary(NotificationIdentifier::group(std::nullopt)), "summary/all"},
        {"space group", NotificationIdentifier::group("x"), "space/x"},
        {"summary of a space", NotificationIdentifier::summary(NotificationIdentifier::group("x")), "summary/space/x"},
        {"space with an empty id", NotificationIdentifier::group(""), "space/"},
        {"to-do", NotificationIdentifier::todo("d1"), "todo/d1"},
        {"sent", NotificationIdentifier::sent("s1"), "sent/s1"},
        {"send failed, all lower case", NotificationIdentifier::sendFailed("s1"), "sendfailed/s1"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since EXPECT_EQ lets the loop run on.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.identifier, c.expected);
    }
}

}  // namespace
}  // namespace velmo

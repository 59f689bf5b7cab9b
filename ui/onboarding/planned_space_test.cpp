/*
 * Checks the description, icon fallback and JSON form of planned spaces. Most tests run a table of
 * sources through one helper that fixes the other fields, so a mismatch points at the source. The
 * JSON tests cover a round trip first, then the inputs that must be refused and the one oddity
 * that must be accepted.
 */
#include "ui/onboarding/planned_space.hpp"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using P = PlannedSpace;

// The id, name and icon are constants that the JSON test repeats in its expected object; change
// them in both places.
PlannedSpace plannedSpaceFrom(P::Source source) {
    return PlannedSpace{.id = "s1", .name = "Space", .iconName = "label", .source = std::move(source)};
}

// Covers every kind of source, and both wordings of a purpose. The enum rows sample first, middle
// and last entries of the text tables, so a table out of step with its enum is likely to show
// here.
TEST(PlannedSpace, DetailSaysWhatTheSpaceGathers) {
    const struct {
        const char* name;
        P::Source source;
        std::string detail;
    } cases[] = {
        {"purpose by account", P::Purpose{MailPurpose::work, true}, "The addresses you use for work"},
        {"purpose by people", P::Purpose{MailPurpose::work, false}, "Mail from people and senders around work"},
        {"company", P::Purpose{MailPurpose::company, false}, "Mail from people and senders around your company"},
        {"personal", P::Purpose{MailPurpose::personal, true}, "The addresses you use for your own life"},
        {"side projects", P::Purpose{MailPurpose::sideProjects, true}, "The addresses you use for side projects"},
        {"newsletters", P::Category{OnboardingMailCategory::newsletters}, "Newsletters and offers you subscribed to"},
        {"tool notifications", P::Category{OnboardingMailCategory::toolNotifications},
         "Notifications from the tools you use"},
        {"travel", P::Category{OnboardingMailCategory::travel}, "Tickets, bookings and itineraries"},
        {"finance", P::Idea{SpaceIdea::finance}, "Banks, insurance and taxes"},
        {"school", P::Idea{SpaceIdea::school}, "Courses, classes and the people in them"},
        {"label", P::Label{"Clients/Acme"}, "Gmail label Clients/Acme"},
        {"custom", P::Custom{}, "Threads you add with the space bar"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since the assertion sits in a loop and has the same line for
        // all rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plannedSpaceFrom(c.source).detail(), c.detail);
    }
}

// Goes both ways: text that names no icon falls back to label, and an icon that is set can be read
// back through its raw text.
TEST(PlannedSpace, AnIconNameThatNamesNoIconIsTheLabelIcon) {
    PlannedSpace space = plannedSpaceFrom(P::Custom{});
    for (const char* text : {"no-such-icon", "", "Mailbox"}) {
        // The helper starts with "label", a real icon name. It has to be replaced before the
        // check, or the result would not come from the fallback.
        space.iconName = text;
        EXPECT_EQ(space.icon(), Icon::label) << text;
    }
    space.setIcon(Icon::fileTable);
    EXPECT_EQ(space.iconName, "file-table");
    EXPECT_EQ(space.icon(), Icon::fileTable);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(PlannedSpace::make("custom-1", "Desk", Icon::fileTable, P::Custom{}),
              (PlannedSpace{.id = "custom-1", .name = "Desk", .iconName = "file-table", .source = P::Custom{}}));
}

// Pins the stored keys and raw texts as well as the round trip; a round trip alone would still
// pass if a key were renamed in both directions.
TEST(PlannedSpaceJSON, EachSourceIsOneKeyOverItsPayload) {
    const struct {
        const char* name;
        P::Source source;
        const char* json;
    } cases[] = {
        {"purpose", P::Purpose{MailPurpose::sideProjects, true}, R"({"purpose":{"_0":"sideProjects","byAccount":true}})"},
        {"category", P::Category{OnboardingMailCategory::team}, R"({"category":{"_0":"team"}})"},
        {"custom", P::Custom{}, R"({"custom":{}})"},
        {"idea", P::Idea{SpaceIdea::shopping}, R"({"idea":{"_0":"shopping"}})"},
        {"label", P::Label{"Clients/Acme"}, R"({"label":{"_0":"Clients/Acme"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlannedSpace space = plannedSpaceFrom(c.source);
        const nlohmann::json written = space;
        // Compares JSON values, not text, so spacing and key order in the expected strings do not
        // matter.
        EXPECT_EQ(written, nlohmann::json({{"id", "s1"}, {"name", "Space"}, {"iconName", "label"},
                                           {"source", nlohmann::json::parse(c.json)}}));
        EXPECT_EQ(written.get<PlannedSpace>(), space);
    }
}

// Separates a wrong number of case keys, which has a fixed message, from a bad payload under a
// valid key.
TEST(PlannedSpaceJSON, ASourceNeedsExactlyOneCaseKey) {
    const auto read = [](const char* source) {
        // The other three fields are valid here, so a failure can come from the source alone.
        auto json = nlohmann::json::parse(R"({"id":"s1","name":"Space","iconName":"label"})");
        json["source"] = nlohmann::json::parse(source);
        return json.get<PlannedSpace>();
    };
    // Two case keys, no key at all, and one unknown key. "folder" names no case, so the count is
    // zero and the message is the same as for {}.
    for (const char* source : {R"({"purpose":{"_0":"work","byAccount":false},"label":{"_0":"Work"}})", R"({})",
                               R"({"folder":{"_0":"Work"}})"}) {
        SCOPED_TRACE(source);
        // The matcher calls the lambda itself, then checks both the exception's type and its
        // message.
        EXPECT_THAT([&] { (void)read(source); },
                    testing::ThrowsMessage<nlohmann::json::type_error>(
                        testing::HasSubstr("Invalid number of keys found, expected one.")));
    }
    // Keys that name no case are not counted.
    EXPECT_EQ(read(R"({"custom":{},"note":1})").source, P::Source{P::Custom{}});
    // In order: byAccount missing, an unknown idea, a label without its name, an array as payload,
    // and a number where text is due. The base exception class is enough here, whichever check
    // throws.
    for (const char* source : {R"({"purpose":{"_0":"work"}})", R"({"idea":{"_0":"garden"}})", R"({"label":{}})",
                               R"({"custom":[]})", R"({"category":{"_0":3}})"}) {
        SCOPED_TRACE(source);
        EXPECT_THROW((void)read(source), nlohmann::json::exception);
    }
    // The source is valid and iconName is absent: the field may hold any text but cannot be left
    // out.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"id":"s1","name":"Space","source":{"custom":{}}})").get<PlannedSpace>(),
                 nlohmann::json::exception);
}

}  // namespace
}  // namespace velmo

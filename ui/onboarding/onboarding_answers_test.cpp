/*
 * Checks the record of onboarding answers from three sides: picking options and switches, the
 * wording of the cards, and the JSON form. Positions are written as plain numbers and compared
 * with the named cases, so the tests fix the order of each enum as well as the behavior. Most
 * tests start from a fresh record and build up state step by step, so the order of the calls
 * inside a test matters.
 */
#include "ui/onboarding/onboarding_answers.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using Q = OnboardingQuestion;
using Choice = OnboardingChoice;

TEST(OnboardingAnswers, FreshAnswersHoldNothingAndTheCardsTheirDefaults) {
    const OnboardingAnswers fresh;
    // Going through the list of cases brings a newly listed question into this check without a
    // change here.
    for (const Q question : allCases<Q>()) {
        SCOPED_TRACE(rawValue(question));
        EXPECT_TRUE(fresh.selectedOptions(question).empty());
        EXPECT_FALSE(fresh.isAnswered(question));
    }
    EXPECT_FALSE(fresh.value(Choice::images));
    EXPECT_TRUE(fresh.value(Choice::notifications));
    EXPECT_TRUE(fresh.value(Choice::writingHelp));
}

TEST(OnboardingAnswers, ChoosingTogglesAMultipleChoiceAndSetsASingleOne) {
    OnboardingAnswers answers;
    answers.chooseOption(2, Q::purposes);
    // Position 2 is the third purpose, `company`.
    EXPECT_EQ(answers.purposes, std::set<MailPurpose>{MailPurpose::company});
    EXPECT_EQ(answers.selectedOptions(Q::purposes), std::set<int>{2});
    EXPECT_TRUE(answers.isAnswered(Q::purposes));
    // The same pick a second time takes the option out again.
    answers.chooseOption(2, Q::purposes);
    EXPECT_TRUE(answers.purposes.empty());

    // Picked as 6 and then 0, but expected as {0, 6}: the sets are ordered, so the order of
    // picking is not kept.
    answers.chooseOption(6, Q::categories);
    answers.chooseOption(0, Q::categories);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(answers.categories, (std::set{OnboardingMailCategory::newsletters, OnboardingMailCategory::travel}));
    EXPECT_EQ(answers.selectedOptions(Q::categories), (std::set<int>{0, 6}));

    // Picking twice separates setting from toggling: a toggle would leave `habit` empty here.
    answers.chooseOption(1, Q::habit);
    answers.chooseOption(1, Q::habit);
    EXPECT_EQ(answers.habit, InboxHabit::searchEverything);
    answers.chooseOption(3, Q::habit);
    EXPECT_EQ(answers.habit, InboxHabit::flagAndReturn);
    EXPECT_EQ(answers.selectedOptions(Q::habit), std::set<int>{3});

    answers.chooseOption(5, Q::previousApp);
    answers.chooseOption(2, Q::input);
    answers.chooseOption(3, Q::addresses);
    EXPECT_EQ(answers.previousApp, PreviousApp::other);
    EXPECT_EQ(answers.input, InputPreference::pointer);
    EXPECT_EQ(answers.addresses, AddressCount::many);
}

TEST(OnboardingAnswers, AnOptionOutsideTheQuestionChangesNothing) {
    const struct {
        int index;
        Q question;
    } cases[] = {{6, Q::purposes}, {4, Q::addresses},   {-1, Q::habit}, {7, Q::categories},
                 {6, Q::previousApp}, {3, Q::input}, {-1, Q::purposes}};
    // Gives every question an answer, so that a wrong write to any of them shows up in the
    // comparison.
    OnboardingAnswers answered;
    answered.chooseOption(0, Q::purposes);
    answered.chooseOption(1, Q::addresses);
    answered.chooseOption(2, Q::habit);
    answered.chooseOption(3, Q::categories);
    answered.chooseOption(4, Q::previousApp);
    answered.chooseOption(1, Q::input);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.question)) + " " + std::to_string(c.index));
        // The fresh record would reveal an answer that was added, the filled one an answer that
        // was cleared or replaced.
        for (const OnboardingAnswers& before : {OnboardingAnswers{}, answered}) {
            OnboardingAnswers answers = before;
            answers.chooseOption(c.index, c.question);
            EXPECT_EQ(answers, before);
        }
    }
}

TEST(OnboardingAnswers, TheCardsSwitchesStoreTheirValues) {
    OnboardingAnswers answers;
    // Switching on from unset stores a level, although the card already showed notifications as
    // on.
    answers.setValue(true, Choice::notifications);
    EXPECT_EQ(answers.notifications, NotificationLevel::mustSee);
    // Assigned directly because `setValue` never stores `everything`; it only keeps it.
    answers.notifications = NotificationLevel::everything;
    answers.setValue(true, Choice::notifications);
    EXPECT_EQ(answers.notifications, NotificationLevel::everything);
    answers.setValue(false, Choice::notifications);
    EXPECT_EQ(answers.notifications, NotificationLevel::nothing);
    EXPECT_FALSE(answers.value(Choice::notifications));
    // The earlier `everything` is not remembered across switching off, so on now means `mustSee`.
    answers.setValue(true, Choice::notifications);
    EXPECT_EQ(answers.notifications, NotificationLevel::mustSee);

    answers.setValue(false, Choice::writingHelp);
    EXPECT_EQ(answers.writingHelp, false);
    EXPECT_FALSE(answers.value(Choice::writingHelp));
    answers.setValue(true, Choice::images);
    EXPECT_EQ(answers.loadsImages, true);
    EXPECT_TRUE(answers.value(Choice::images));
}

TEST(OnboardingQuestion, EachQuestionListsItsAnswersTitles) {
    const struct {
        Q question;
        std::size_t count;
        std::string_view first, last;
        bool multiple;
    } cases[] = {
        {Q::purposes, 6, "Work", "Side projects", true},
        {Q::addresses, 4, "One", "More than ten", false},
        {Q::habit, 4, "I empty it", "I flag mail and come back to it", false},
        {Q::categories, 7, "Newsletters", "Travel", true},
        {Q::previousApp, 6, "Apple Mail", "Another one", false},
        {Q::input, 3, "Mostly the keyboard", "Mostly the pointer", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.question));
        const auto titles = options(c.question);
        // Has to stop the test on a wrong count, since `front` and `back` are undefined on an
        // empty list.
        ASSERT_EQ(titles.size(), c.count);
        EXPECT_EQ(titles.front(), c.first);
        EXPECT_EQ(titles.back(), c.last);
        EXPECT_EQ(isMultipleChoice(c.question), c.multiple);
    }
    // The table above compares only the ends, so this looks at a title in the middle.
    EXPECT_EQ(options(Q::purposes)[2], "My own company");
    EXPECT_EQ(title(NotificationLevel::mustSee), "Only Must see");
}

TEST(OnboardingQuestion, CardsSpeakOfThisComputer) {
    EXPECT_EQ(onboardingWording(Q::purposes).detail,
              "Choose all that fit. Your answers stay on this computer, and you can change them later.");
    EXPECT_EQ(onboardingWording(Q::categories).detail, "Choose all that fit.");
    // A question without a detail line holds no value, which is different from an empty text.
    EXPECT_EQ(onboardingWording(Q::habit).detail, std::nullopt);
    EXPECT_EQ(title(Q::input), "Keyboard or pointer?");
    EXPECT_EQ(onboardingWording(Choice::notifications).moreText,
              "Velmo notifies you through the desktop. Each space can say more or less in Settings, Notifications.");
    // The apostrophe is the typographic one, written as an escape; a plain one in the wording
    // would not match.
    EXPECT_EQ(onboardingWording(Choice::images).detail,
              "A picture loaded from a sender\u2019s server can tell them that you opened their mail.");
    for (const Choice choice : allCases<Choice>()) {
        const auto& text = onboardingWording(choice);
        // All five texts of a choice card have to be filled in, unlike a question's detail, which
        // may be absent.
        for (const std::string_view line : {text.title, text.detail, text.toggleTitle, text.toggleDetail, text.moreText}) {
            EXPECT_FALSE(line.empty()) << rawValue(choice);
            EXPECT_EQ(line.find("Mac"), std::string_view::npos) << line;
        }
    }
}

TEST(OnboardingAnswersJSON, FreshAnswersWriteOnlyTheTwoArrays) {
    // Compared as parsed JSON, so the order of the keys plays no part; the second check reads them
    // the other way round.
    EXPECT_EQ(nlohmann::json(OnboardingAnswers{}), nlohmann::json::parse(R"({"purposes":[],"categories":[]})"));
    EXPECT_EQ(nlohmann::json::parse(R"({"categories":[],"purposes":[]})").get<OnboardingAnswers>(), OnboardingAnswers{});
}

TEST(OnboardingAnswersJSON, ReadsWhatItWroteAndArraysInAnyOrder) {
    // Every field is set, so one forgotten in writing or reading makes the comparison fail.
    // `loadsImages = false` and `NotificationLevel::nothing` also show that an off value comes
    // back as set and not as unset. Designated initializers have to follow the order of the fields
    // in the struct.
    OnboardingAnswers answers{.purposes = {MailPurpose::work, MailPurpose::studies},
                              .addresses = AddressCount::few,
                              .habit = InboxHabit::emptyIt,
                              .categories = {OnboardingMailCategory::toolNotifications},
                              .previousApp = PreviousApp::gmailWeb,
                              .input = InputPreference::both,
                              .notifications = NotificationLevel::nothing,
                              .loadsImages = false,
                              .writingHelp = true};
    EXPECT_EQ(nlohmann::json(answers).get<OnboardingAnswers>(), answers);
    const auto workFirst = nlohmann::json::parse(R"({"purposes":["work","studies"],"categories":[]})");
    // Differs from the line above in the order of the purposes and in an extra key, and neither
    // may affect the result.
    const auto studiesFirst = nlohmann::json::parse(R"({"purposes":["studies","work"],"categories":[],"later":1})");
    EXPECT_EQ(workFirst.get<OnboardingAnswers>(), studiesFirst.get<OnboardingAnswers>());
    // An explicit null counts as unset for the optional fields.
    const auto withNulls = nlohmann::json::parse(R"({"purposes":[],"categories":[],"habit":null,"loadsImages":null})");
    EXPECT_EQ(withNulls.get<OnboardingAnswers>(), OnboardingAnswers{});
}

TEST(OnboardingAnswersJSON, RefusesWhatItCannotRead) {
    // The first three lack one or both arrays. Next come texts that name no case: "two" is refused
    // because the raw text is "few", and "hobby" fails the read despite the valid "work" before
    // it. The rest have a value of the wrong kind, the last one at the top level.
    const char* cases[] = {
        R"({})",
        R"({"purposes":[]})",
        R"({"categories":[]})",
        R"({"purposes":[],"categories":[],"addresses":"two"})",
        R"({"purposes":["work","hobby"],"categories":[]})",
        R"({"purposes":"work","categories":[]})",
        R"({"purposes":[],"categories":[],"loadsImages":"yes"})",
        R"({"purposes":[],"categories":[],"habit":1})",
        R"([])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Parsing happens inside the checked expression, and its errors derive from the same
        // exception type. Each text above therefore has to be valid JSON, or the case would pass
        // without reaching the reading of the answers.
        EXPECT_THROW((void)nlohmann::json::parse(text).get<OnboardingAnswers>(), nlohmann::json::exception);
    }
}

}  // namespace
}  // namespace velmo

/*
 * Pins down how a starting plan grows out of the first-run answers and Gmail labels, how it is
 * stored as JSON, and how the edits of the structure card change it. The early tests build plans
 * from answers and compare the resulting names, ids, ticks and defaults; the JSON tests then write
 * plans, read them back and have Python look at the stored keys. The edit tests mostly start from
 * small hand-made plans and check the order, ticks and names left after each call. A thread
 * running through them is whether the ticks are implicit, meaning exactly the spaces, or an
 * explicit set of ids. The small builders and lookups between the tests are shared by those that
 * come after them.
 */
#include "ui/onboarding/onboarding_plan.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/process/python_tool.hpp"
#include "ui/commands/shortcuts.hpp"

namespace velmo {
namespace {

using Purpose = MailPurpose;
using Category = OnboardingMailCategory;
using Names = std::vector<std::string>;

constexpr auto kAllPurposes = allCases<MailPurpose>();
constexpr auto kAllCategories = allCases<OnboardingMailCategory>();

// Keeps the order and any duplicates, so comparing the result with a list checks both the content
// and the display order.
Names planSpaceNames(const std::vector<PlannedSpace>& spaces) {
    Names names;
    for (const PlannedSpace& space : spaces) names.push_back(space.name);
    return names;
}

// Drops order and duplicates. That makes the result directly comparable with a plan's explicit
// ticks, and a set smaller than its list reveals a repeated id.
std::set<std::string> planSpaceIDs(const std::vector<PlannedSpace>& spaces) {
    std::set<std::string> ids;
    for (const PlannedSpace& space : spaces) ids.insert(space.id);
    return ids;
}

// The pointer leads into the list passed in, so that list must outlive it and stay unchanged.
// Callers therefore pass a plan's own member, not a list returned by value. An id that no entry
// has gives null.
const PlannedSpace* findPlanSpace(const std::vector<PlannedSpace>& spaces, std::string_view id) {
    const auto found = std::find_if(spaces.begin(), spaces.end(), [&](const PlannedSpace& space) { return space.id == id; });
    return found == spaces.end() ? nullptr : &*found;
}

// The standard table without its archive binding.
std::optional<KeyStroke> strokeWithoutArchive(const ShortcutAction& action) {
    // An action without a stroke is reported as none, which the texts turn into an empty string.
    // The other actions go to the real table, so the expected texts differ just where the archive
    // key would stand.
    if (action == ShortcutAction::archive) return std::nullopt;
    return Shortcuts::stroke(action);
}

// The id doubles as the name, so a list of names in the checks also tells which ids are there. The
// "custom-N" form is the one that addCustomSpace hands out, which lets these entries occupy its
// numbers.
PlannedSpace customPlanSpace(int number) {
    const std::string id = "custom-" + std::to_string(number);
    return PlannedSpace{.id = id, .name = id, .iconName = "label", .source = PlannedSpace::Custom{}};
}

// Both ends are included: 1 to 12 makes twelve entries, and 7 to 13 makes seven.
std::vector<PlannedSpace> customPlanSpaces(int from, int to) {
    std::vector<PlannedSpace> spaces;
    for (int number = from; number <= to; ++number) spaces.push_back(customPlanSpace(number));
    return spaces;
}

// With suggestions present the ticks are explicit from the start, so a plan without spaces holds
// an empty set here rather than none. The defaults of blank answers have to equal both the shared
// standard value and a default-made one; a changed default in one place shows up here.
TEST(OnboardingPlan, FreshAnswersProposeNoSpaceAndNineUntickedSuggestions) {
    const OnboardingPlan plan(OnboardingAnswers{}, {});
    EXPECT_TRUE(plan.spaces.empty());
    ASSERT_TRUE(plan.more.has_value());
    EXPECT_EQ(planSpaceNames(*plan.more), (Names{"Family", "Finance", "Shopping", "Newsletters", "Receipts", "Clients", "Team",
                                          "Invitations", "Travel"}));
    EXPECT_EQ(plan.ticks, std::set<std::string>{});
    EXPECT_TRUE(plan.tickedSpaces().empty());
    EXPECT_EQ(plan.defaults, PlannedDefaults::standard);
    EXPECT_EQ(plan.defaults, PlannedDefaults{});
    const PlannedSpace* family = findPlanSpace(*plan.more, "idea-family");
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->iconName, "mail-read");
    EXPECT_EQ(family->source, PlannedSpace::Source{PlannedSpace::Idea{SpaceIdea::family}});
}

// One purpose alone makes no space, while one category does: purpose clients with category clients
// still gives Clients, through the category. When two purposes include clients, the category of
// that name is left out, so Clients appears once. Ticking everything offers at least eleven
// spaces, six from purposes and five from categories, and the limit of seven cuts the tail. With
// emptyIt that leaves five categories and two purposes; with sortIntoFolders, six purposes and
// Newsletters.
TEST(OnboardingPlan, AnswerSpacesNeedTwoPurposesAndFollowTheHabit) {
    const struct {
        const char* name;
        OnboardingAnswers answers;
        Names spaces;
    } cases[] = {
        {"one purpose", {.purposes = {Purpose::work}}, {}},
        {"two purposes", {.purposes = {Purpose::clients, Purpose::work}}, {"Work", "Clients"}},
        {"purpose and category clients", {.purposes = {Purpose::work, Purpose::clients}, .categories = {Category::clients}},
         {"Work", "Clients"}},
        {"purpose clients alone with category clients", {.purposes = {Purpose::clients}, .categories = {Category::clients}},
         {"Clients"}},
        {"tool notifications alone", {.categories = {Category::toolNotifications}}, {}},
        {"categories first when the habit is not folders",
         {.purposes = {Purpose::work, Purpose::studies}, .habit = InboxHabit::flagAndReturn, .categories = {Category::travel}},
         {"Travel", "Work", "Studies"}},
        {"all with emptyIt",
         {.purposes = {kAllPurposes.begin(), kAllPurposes.end()},
          .habit = InboxHabit::emptyIt,
          .categories = {kAllCategories.begin(), kAllCategories.end()}},
         {"Newsletters", "Receipts", "Team", "Invitations", "Travel", "Work", "Clients"}},
        {"all with sortIntoFolders",
         {.purposes = {kAllPurposes.begin(), kAllPurposes.end()},
          .habit = InboxHabit::sortIntoFolders,
          .categories = {kAllCategories.begin(), kAllCategories.end()}},
         {"Work", "Clients", "Company", "Personal", "Studies", "Side projects", "Newsletters"}},
    };
    // The static function and the constructor are compared for the same answers, so the spaces of
    // a plan cannot drift from what answerSpaces returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spaces = OnboardingPlan::answerSpaces(c.answers);
        EXPECT_EQ(planSpaceNames(spaces), c.spaces);
        EXPECT_EQ(OnboardingPlan(c.answers, {}).spaces, spaces);
    }
    // No habit is given here, and the purposes still come before the category. An unanswered habit
    // thus orders like sorting into folders, not like the other habits. The whole entries are
    // compared because the id prefix, icon and source have to fit together.
    const auto mixed = OnboardingPlan::answerSpaces(
        {.purposes = {Purpose::work, Purpose::sideProjects}, .categories = {Category::receipts}});
    ASSERT_EQ(mixed.size(), 3U);
    EXPECT_EQ(mixed[1], (PlannedSpace{.id = "purpose-sideProjects", .name = "Side projects", .iconName = "writing-help",
                                      .source = PlannedSpace::Purpose{Purpose::sideProjects, false}}));
    EXPECT_EQ(mixed[2], (PlannedSpace{.id = "category-receipts", .name = "Receipts", .iconName = "archive",
                                      .source = PlannedSpace::Category{Category::receipts}}));
}

// An unanswered address count behaves like one address; few and many both gather by account. Two
// purposes are passed because a single one would give no space to look at. The detail text is
// checked next to the source since it changes with the same flag.
TEST(OnboardingPlan, PurposeSpacesGatherByAccountWhenTheUserReadsMoreThanOneAddress) {
    const struct {
        std::optional<AddressCount> addresses;
        bool byAccount;
        const char* detail;
    } cases[] = {
        {std::nullopt, false, "Mail from people and senders around work"},
        {AddressCount::one, false, "Mail from people and senders around work"},
        {AddressCount::few, true, "The addresses you use for work"},
        {AddressCount::many, true, "The addresses you use for work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto spaces = OnboardingPlan::answerSpaces({.purposes = {Purpose::work, Purpose::clients}, .addresses = c.addresses});
        ASSERT_EQ(spaces.size(), 2U);
        EXPECT_EQ(spaces[0].source, PlannedSpace::Source{(PlannedSpace::Purpose{Purpose::work, c.byAccount})});
        EXPECT_EQ(spaces[0].detail(), c.detail);
    }
}

// The purposes change the order as well as the content: studies brings School to the front, and
// personal puts Family, Finance and Shopping ahead of the work entries. A chosen category turns
// from a suggestion into a space, so choosing travel and newsletters leaves seven of the nine
// suggestions that blank answers get.
TEST(OnboardingPlan, SuggestionsFollowThePurposesAndSkipWhatIsProposed) {
    const struct {
        const char* name;
        OnboardingAnswers answers;
        Names suggestions;
    } cases[] = {
        // Ten suggestions are within the limit of ten, so Shopping stays.
        {"work and studies", {.purposes = {Purpose::work, Purpose::studies}},
         {"School", "Team", "Clients", "Invitations", "Newsletters", "Receipts", "Travel", "Family", "Finance", "Shopping"}},
        {"personal and work", {.purposes = {Purpose::personal, Purpose::work}},
         {"Family", "Finance", "Shopping", "Team", "Clients", "Invitations", "Newsletters", "Receipts", "Travel"}},
        {"purposes work and clients with category clients",
         {.purposes = {Purpose::work, Purpose::clients}, .categories = {Category::clients}},
         {"Team", "Invitations", "Newsletters", "Receipts", "Travel", "Family", "Finance", "Shopping"}},
        {"purpose clients hides the category", {.purposes = {Purpose::clients, Purpose::personal}, .categories = {Category::clients}},
         {"Family", "Finance", "Shopping", "Team", "Invitations", "Newsletters", "Receipts", "Travel"}},
        {"chosen categories are spaces, not suggestions", {.categories = {Category::travel, Category::newsletters}},
         {"Family", "Finance", "Shopping", "Receipts", "Clients", "Team", "Invitations"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OnboardingPlan plan(c.answers, {});
        EXPECT_EQ(planSpaceNames(plan.more.value_or(std::vector<PlannedSpace>{})), c.suggestions);
        // Ids collapse in the set, so a suggestion listed twice makes the set smaller than the
        // expected list. The ticks are compared as ids too, because at first they have to be the
        // spaces and none of the suggestions.
        const auto ids = planSpaceIDs(plan.more.value_or(std::vector<PlannedSpace>{}));
        EXPECT_EQ(ids.size(), c.suggestions.size()) << "a suggestion came twice";
        EXPECT_EQ(plan.ticks, planSpaceIDs(plan.spaces));
    }
    // A custom space that matches no suggestion takes nothing away, so blank answers still give
    // nine. In the next check the list passed in already holds Clients, which is then not
    // suggested again, and eight remain.
    EXPECT_EQ(OnboardingPlan::suggestions({}, {customPlanSpace(1)}).size(), 9U);
    EXPECT_EQ(planSpaceNames(OnboardingPlan::suggestions({.purposes = {Purpose::clients}},
                                                  {PlannedSpace{.id = "purpose-clients", .name = "Clients"}}))
                  .size(),
              8U);
}

// The space is named after the last part of the label path with the blanks around it removed, so
// "Trips/ Travel " becomes "Travel", while its id keeps the full label text. Matching ignores
// case. The count stays at nine because one entry comes in at the front and the category it
// repeats goes out.
TEST(OnboardingPlan, ALabelSpaceTakesThePlaceOfTheSuggestionItRepeats) {
    const struct {
        const char* name;
        GmailLabelOffer label;
        const char* labelSpace;
    } cases[] = {
        {"same name in another case", {.name = "travel", .recentCount = 4, .threadCount = 9}, "travel"},
        {"the label's own name", {.name = "Trips/ Travel ", .recentCount = 4, .threadCount = 9}, "Travel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OnboardingPlan plan(OnboardingAnswers{}, {c.label});
        ASSERT_TRUE(plan.more.has_value());
        EXPECT_EQ(plan.more->front().name, c.labelSpace);
        EXPECT_EQ(plan.more->front().id, "label-" + c.label.name);
        EXPECT_EQ(findPlanSpace(*plan.more, "category-travel"), nullptr);
        EXPECT_EQ(plan.more->size(), 9U);
    }
}

// The habit outweighs the number of addresses for the density: many addresses alone give compact
// rows, but together with emptyIt they give two lines, and searchEverything is compact even with
// one address. The fyi stack joins low among the folded ones for searchEverything and for tool
// notifications. Without a habit there is no note at all, rather than an empty text.
TEST(PlannedDefaults, TheAnswersSetTheDefaults) {
    const std::string fyi = "fyi";
    const std::string low = "low";
    const struct {
        const char* name;
        OnboardingAnswers answers;
        std::string density;
        std::set<std::string> folded;
        std::optional<std::string> habitNote;
    } cases[] = {
        {"search everything", {.addresses = AddressCount::one, .habit = InboxHabit::searchEverything}, "compact", {fyi, low},
         "Leave mail where it is. Press / and search finds it."},
        {"empty it with many addresses", {.addresses = AddressCount::many, .habit = InboxHabit::emptyIt}, "twoLine", {low},
         "A archives, and an empty inbox is one key away."},
        {"many addresses without a habit", {.addresses = AddressCount::many}, "compact", {low}, std::nullopt},
        {"folders", {.habit = InboxHabit::sortIntoFolders}, "twoLine", {low},
         "Spaces sort on their own. The space bar adds a thread by hand."},
        {"flag and return", {.habit = InboxHabit::flagAndReturn}, "twoLine", {low},
         "Instead of a flag, press S. The thread comes back when you need it."},
        {"tool notifications", {.categories = {Category::toolNotifications}}, "twoLine", {fyi, low}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlannedDefaults defaults(c.answers);
        EXPECT_EQ(defaults.density, c.density);
        EXPECT_EQ(defaults.folded, c.folded);
        EXPECT_EQ(defaults.habitNote, c.habitNote);
        // A plan has to carry the same defaults as building them directly from the answers, so the
        // two ways cannot diverge.
        EXPECT_EQ(OnboardingPlan(c.answers, {}).defaults, defaults);
    }
}

// Pictures and writing help stay unset when the user did not answer, and each view reads an unset
// value its own way. An empty optional is not equal to true, so pictures do not load; it is also
// different from false, so writing help is offered. Explicit answers are stored as given.
TEST(PlannedDefaults, TheCardsAndTheInputCarryOver) {
    const PlannedDefaults untouched(OnboardingAnswers{.input = InputPreference::both});
    EXPECT_EQ(untouched.keyHints, KeyHintProminence::chip);
    EXPECT_EQ(untouched.notifications, NotificationLevel::mustSee);
    EXPECT_EQ(untouched.images, std::nullopt);
    EXPECT_EQ(untouched.writing, std::nullopt);
    EXPECT_FALSE(untouched.loadsImages());
    EXPECT_TRUE(untouched.offersWritingHelp());

    const PlannedDefaults chosen(OnboardingAnswers{.input = InputPreference::pointer,
                                                   .notifications = NotificationLevel::everything,
                                                   .loadsImages = true,
                                                   .writingHelp = false});
    EXPECT_EQ(chosen.keyHints, KeyHintProminence::plain);
    EXPECT_EQ(chosen.notifications, NotificationLevel::everything);
    EXPECT_TRUE(chosen.loadsImages());
    EXPECT_FALSE(chosen.offersWritingHelp());
}

// The key letters in these sentences come from the stroke lookup, so a changed archive or snooze
// binding changes the expected texts. An app of kind other and an unanswered question both give no
// line.
TEST(PlannedDefaults, TheTranslationSaysThePreviousAppInOurWords) {
    const struct {
        PreviousApp app;
        std::optional<std::string> text;
    } cases[] = {
        {PreviousApp::appleMail, "Mailboxes and smart mailboxes are spaces here."},
        {PreviousApp::gmailWeb, "Labels are spaces here. A archives, where Gmail has E."},
        {PreviousApp::superhuman, "Splits are spaces here. A archives, S snoozes, Ctrl+K as you know it."},
        {PreviousApp::outlook, "Folders and categories are spaces here. Focused is Must see."},
        {PreviousApp::spark, "The smart inbox is the three stacks here."},
        {PreviousApp::other, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.app));
        EXPECT_EQ(PlannedDefaults::translationText(c.app), c.text);
        EXPECT_EQ(PlannedDefaults(OnboardingAnswers{.previousApp = c.app}).translation, c.text);
    }
    EXPECT_EQ(PlannedDefaults(OnboardingAnswers{}).translation, std::nullopt);
    // With the archive key unbound only the letter disappears and the words around it stay, which
    // leaves two blanks in the first text and a leading blank in the second. Passing the lookup
    // through the constructor shows that the habit note uses it as well.
    EXPECT_EQ(PlannedDefaults::translationText(PreviousApp::gmailWeb, &strokeWithoutArchive),
              "Labels are spaces here.  archives, where Gmail has E.");
    EXPECT_EQ(PlannedDefaults(OnboardingAnswers{.habit = InboxHabit::emptyIt}, &strokeWithoutArchive).habitNote,
              " archives, and an empty inbox is one key away.");
}

// The density is matched exactly, so an empty text and "Compact" with a capital both fall back to
// two lines instead of failing. A folded text that names no stack, like "pinned", is skipped when
// read as stacks. The setters write the raw texts back, and turning pictures off stores false,
// which is different from unset.
TEST(PlannedDefaults, TypedViewsReadAndWriteTheStoredTexts) {
    PlannedDefaults defaults;
    for (const char* text : {"compact", "twoLine", "", "Compact"}) {
        defaults.density = text;
        EXPECT_EQ(defaults.rowDensity(), std::string_view(text) == "compact" ? Layout::RowDensity::compact
                                                                             : Layout::RowDensity::twoLine)
            << text;
    }
    defaults.setRowDensity(Layout::RowDensity::compact);
    EXPECT_EQ(defaults.density, "compact");
    defaults.folded = {"fyi", "pinned"};
    EXPECT_EQ(defaults.foldedStacks(), std::set<StackKind>{StackKind::fyi});
    defaults.setFoldedStacks({StackKind::mustSee, StackKind::low});
    EXPECT_EQ(defaults.folded, (std::set<std::string>{"mustSee", "low"}));
    defaults.setLoadsImages(false);
    defaults.setOffersWritingHelp(true);
    EXPECT_EQ(defaults.images, false);
    EXPECT_EQ(defaults.writing, true);
}

// Whether further spaces exist decides the form of the ticks. Without them the ticks stay unset
// and every space counts as ticked; with one they become the two space ids, and the suggestion
// starts unticked.
TEST(OnboardingPlan, FurtherSpacesMakeTheTicksExplicit) {
    const OnboardingPlan without(customPlanSpaces(1, 2), PlannedDefaults{}, {});
    EXPECT_EQ(without.more, std::nullopt);
    EXPECT_EQ(without.ticks, std::nullopt);
    EXPECT_EQ(planSpaceNames(without.tickedSpaces()), (Names{"custom-1", "custom-2"}));

    const OnboardingPlan with(customPlanSpaces(1, 2), PlannedDefaults{}, {customPlanSpace(3)});
    EXPECT_EQ(with.ticks, (std::set<std::string>{"custom-1", "custom-2"}));
    EXPECT_TRUE(with.containsSpace("custom-3"));
    EXPECT_TRUE(with.containsSpace("custom-1"));
    EXPECT_FALSE(with.containsSpace("custom-4"));
    EXPECT_FALSE(with.isTicked("custom-3"));

    OnboardingPlan ticked = with;
    // The id "gone" belongs to no entry and adds nothing to the result. The order follows the
    // plan's lists, so custom-1 comes before custom-3 whatever the set holds.
    ticked.ticks = {"custom-3", "custom-1", "gone"};
    EXPECT_EQ(planSpaceNames(ticked.tickedSpaces()), (Names{"custom-1", "custom-3"}));
}

// Two separate counts close the door: the number of spaces, even with none ticked, and the number
// of ticks across both lists. Six ticked spaces plus the suggestions 7 to 12 make twelve and stop
// further ticks; with 7 to 11 there are eleven and one more fits. The ticks can be dereferenced in
// these builders because a plan made with further spaces has them set.
TEST(OnboardingPlan, NoMoreTicksOnceTwelveSpacesOrTicks) {
    const struct {
        const char* name;
        OnboardingPlan plan;
        bool canTickMore;
    } cases[] = {
        {"eleven spaces", OnboardingPlan(customPlanSpaces(1, 11), PlannedDefaults{}, {}), true},
        {"twelve spaces, none ticked",
         [] {
             OnboardingPlan plan(customPlanSpaces(1, 12), PlannedDefaults{}, {customPlanSpace(13)});
             plan.ticks = std::set<std::string>{};
             return plan;
         }(),
         false},
        {"twelve ticked across spaces and suggestions",
         [] {
             OnboardingPlan plan(customPlanSpaces(1, 6), PlannedDefaults{}, customPlanSpaces(7, 13));
             for (int number = 7; number <= 12; ++number) plan.ticks->insert("custom-" + std::to_string(number));
             return plan;
         }(),
         false},
        {"eleven ticked of thirteen",
         [] {
             OnboardingPlan plan(customPlanSpaces(1, 6), PlannedDefaults{}, customPlanSpaces(7, 13));
             for (int number = 7; number <= 11; ++number) plan.ticks->insert("custom-" + std::to_string(number));
             return plan;
         }(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.plan.canTickMore(), c.canTickMore);
    }
}

// The answers leave writing help unset while allowing pictures, so the stored defaults must hold
// one key and lack the other.
TEST(OnboardingPlanJSON, ReadsWhatItWrites) {
    OnboardingAnswers answers{.purposes = {Purpose::work, Purpose::clients},
                              .addresses = AddressCount::few,
                              .habit = InboxHabit::flagAndReturn,
                              .categories = {Category::toolNotifications, Category::team},
                              .previousApp = PreviousApp::superhuman,
                              .loadsImages = true};
    const OnboardingPlan plan(answers, {{.name = "Clients/Acme", .recentCount = 2, .threadCount = 5}});
    const nlohmann::json json = plan;
    EXPECT_EQ(json.get<OnboardingPlan>(), plan);
    EXPECT_TRUE(json.at("ticks").is_array());
    EXPECT_EQ(json.at("defaults").at("images"), true);
    EXPECT_FALSE(json.at("defaults").contains("writing"));

    const OnboardingPlan bare(customPlanSpaces(1, 1), PlannedDefaults{}, {});
    const nlohmann::json bareJSON = bare;
    EXPECT_FALSE(bareJSON.contains("more"));
    EXPECT_FALSE(bareJSON.contains("ticks"));
    // This compares the whole object, so a new field that is written without being optional breaks
    // it, as would an unset optional stored as null. Reading is more lenient: a null habit note
    // counts as none, and the unknown key "extra" is passed over.
    EXPECT_EQ(bareJSON.at("defaults"),
              nlohmann::json::parse(R"({"density":"twoLine","folded":["low"],"keyHints":"chip","notifications":"mustSee"})"));
    const auto read = nlohmann::json::parse(R"({"spaces":[],"defaults":{"density":"compact","folded":["low","fyi"],
        "keyHints":"plain","notifications":"nothing","habitNote":null},"extra":true})")
                          .get<OnboardingPlan>();
    EXPECT_EQ(read.more, std::nullopt);
    EXPECT_EQ(read.ticks, std::nullopt);
    EXPECT_EQ(read.defaults.foldedStacks(), (std::set<StackKind>{StackKind::fyi, StackKind::low}));
    EXPECT_EQ(read.defaults.habitNote, std::nullopt);
}

// In order, the texts lack the spaces, the defaults, and the notification level; name an unknown
// key hint; give the ticks as a string; hold a suggestion with nothing but an id; and give one
// source two cases. Each has to be well-formed JSON, because a parse error derives from the same
// exception and would satisfy the check before the plan is read at all.
TEST(OnboardingPlanJSON, RefusesWhatItCannotRead) {
    const std::string defaults = R"({"density":"twoLine","folded":[],"keyHints":"chip","notifications":"mustSee"})";
    const std::string cases[] = {
        R"({"defaults":)" + defaults + "}",
        R"({"spaces":[]})",
        R"({"spaces":[],"defaults":{"density":"twoLine","folded":[],"keyHints":"chip"}})",
        R"({"spaces":[],"defaults":{"density":"twoLine","folded":[],"keyHints":"bold","notifications":"mustSee"}})",
        R"({"spaces":[],"defaults":)" + defaults + R"(,"ticks":"a"})",
        R"({"spaces":[],"defaults":)" + defaults + R"(,"more":[{"id":"x"}]})",
        R"({"spaces":[{"id":"x","name":"X","iconName":"label","source":{"purpose":{"_0":"work","byAccount":true},"label":{"_0":"X"}}}],"defaults":)" +
            defaults + "}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW((void)nlohmann::json::parse(text).get<OnboardingPlan>(), nlohmann::json::exception);
    }
}

// What the stored forms hold, as a reader we did not write sees them: the keys of each object and
// each source's one case with its payload.
TEST(OnboardingPlanJSON, AnotherJSONReaderSeesTheKeysAndPayloads) {
    // Without an interpreter the test fails with a hint instead of being skipped, and the
    // assertion has to come before the pointer-like use of the result.
    const auto python = pythonProgram();
    ASSERT_TRUE(python.has_value()) << "python3 is not installed (scripts/setup installs it)";
    const OnboardingPlan plan(OnboardingAnswers{.purposes = {Purpose::work, Purpose::studies}, .addresses = AddressCount::few},
                              {{.name = "Clients/Acme", .recentCount = 1, .threadCount = 1}});
    // Three objects in braces become a JSON array, which the script unpacks in this order: blank
    // answers, a full plan, and a plan with neither suggestions nor ticks.
    const nlohmann::json documents = {nlohmann::json(OnboardingAnswers{}), nlohmann::json(plan),
                                      nlohmann::json(OnboardingPlan(customPlanSpaces(1, 1), PlannedDefaults{}, {}))};
    // Unpacking the items of a source into a single pair raises an error unless it has exactly one
    // case, which ends the script with a failing exit status. The ticks are sorted since their
    // stored order is not fixed. The first three further entries are enough to cover a label, an
    // idea and a category next to the purposes.
    const std::string program =
        "import json, sys\n"
        "answers, plan, bare = json.load(sys.stdin)\n"
        "def source(space):\n"
        "    (case, payload), = space['source'].items()\n"
        "    return [space['id'], case, payload]\n"
        "print(json.dumps({\n"
        "    'answers': sorted(answers), 'answerValues': [answers['purposes'], answers['categories']],\n"
        "    'plan': sorted(plan), 'defaults': sorted(plan['defaults']), 'ticks': sorted(plan['ticks']),\n"
        "    'sources': [source(s) for s in plan['spaces'] + plan['more'][:3]],\n"
        "    'bare': sorted(bare), 'bareSpace': sorted(bare['spaces'][0]),\n"
        "}))\n";
    const ToolResult result = runTool(*python, {"-c", program}, documents.dump());
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    // Both sides are parsed before the comparison, so spacing and key order do not matter while
    // the array order does. Blank answers store their two lists as empty arrays and leave the
    // unanswered questions out. byAccount is true because the answers give a few addresses.
    EXPECT_EQ(nlohmann::json::parse(result.output), nlohmann::json::parse(R"({
        "answers": ["categories", "purposes"], "answerValues": [[], []],
        "plan": ["defaults", "more", "spaces", "ticks"],
        "defaults": ["density", "folded", "keyHints", "notifications"],
        "ticks": ["purpose-studies", "purpose-work"],
        "sources": [["purpose-work", "purpose", {"_0": "work", "byAccount": true}],
                    ["purpose-studies", "purpose", {"_0": "studies", "byAccount": true}],
                    ["label-Clients/Acme", "label", {"_0": "Clients/Acme"}],
                    ["idea-school", "idea", {"_0": "school"}],
                    ["category-team", "category", {"_0": "team"}]],
        "bare": ["defaults", "spaces"], "bareSpace": ["iconName", "id", "name", "source"]
    })"));
    EXPECT_EQ(documents[1].get<OnboardingPlan>(), plan);
}

// The icon is fixed, so an edit test can build the expected entry again after a rename and compare
// it as a whole.
PlannedSpace suggestedPlanSpace(std::string id, std::string name, PlannedSpace::Source source = PlannedSpace::Idea{}) {
    return PlannedSpace{.id = std::move(id), .name = std::move(name), .iconName = "label", .source = std::move(source)};
}

// The "label-" prefix in front of the full label is the same id a plan gives to an offered label,
// so merge can recognise these entries as earlier label suggestions.
PlannedSpace labelPlanSpace(const std::string& label) {
    return suggestedPlanSpace("label-" + label, label, PlannedSpace::Label{.name = label});
}

// Spaces and suggestions are joined without a mark between them. Promoting the first suggestion
// therefore leaves this list as it was, and a test of that move has to look at the number of
// spaces too.
std::vector<std::string> planEntryOrder(const OnboardingPlan& plan) {
    std::vector<std::string> ids;
    for (const PlannedSpace& space : plan.allSpaces()) ids.push_back(space.id);
    return ids;
}

// Two spaces and two suggestions, ticks implicit.
OnboardingPlan smallEditPlan() {
    // The members are set directly because the constructor taking further spaces would also fill
    // in the ticks. That gives a plan with suggestions whose ticks are still unset.
    OnboardingPlan plan;
    plan.spaces = customPlanSpaces(1, 2);
    plan.more = std::vector<PlannedSpace>{suggestedPlanSpace("idea-family", "Family"), suggestedPlanSpace("idea-finance", "Finance")};
    return plan;
}

TEST(OnboardingPlanEdits, TicksAreTheSpacesUntilATickMakesThemExplicit) {
    OnboardingPlan plan = smallEditPlan();
    EXPECT_EQ(planEntryOrder(plan), (std::vector<std::string>{"custom-1", "custom-2", "idea-family", "idea-finance"}));
    EXPECT_EQ(planSpaceNames(plan.suggestions()), (Names{"Family", "Finance"}));
    EXPECT_TRUE(plan.isTicked("custom-1"));
    EXPECT_FALSE(plan.isTicked("idea-family"));
    EXPECT_EQ(planSpaceNames(plan.tickedSpaces()), (Names{"custom-1", "custom-2"}));

    // An unknown id answers false and leaves the ticks unset; it must not turn them into an
    // explicit set as a side effect.
    EXPECT_FALSE(plan.toggleTick("nowhere"));
    EXPECT_EQ(plan.ticks, std::nullopt);

    // The first real toggle writes down the implicit ticks, custom-1 and custom-2, and then
    // removes custom-1, so custom-2 is left. Starting from an empty set instead would lose the
    // tick of the other space.
    EXPECT_FALSE(plan.toggleTick("custom-1"));
    EXPECT_EQ(plan.ticks, (std::set<std::string>{"custom-2"}));
    EXPECT_TRUE(plan.toggleTick("idea-finance"));
    EXPECT_EQ(planSpaceNames(plan.tickedSpaces()), (Names{"custom-2", "Finance"}));
    EXPECT_FALSE(plan.toggleTick("nowhere"));
    EXPECT_EQ(plan.ticks, (std::set<std::string>{"custom-2", "idea-finance"}));

    // The ticked suggestion becomes an ordinary space. With the further spaces and the ticks both
    // unset, everything in the applied plan counts as ticked.
    const OnboardingPlan applied = plan.applied();
    EXPECT_EQ(planSpaceNames(applied.spaces), (Names{"custom-2", "Finance"}));
    EXPECT_EQ(applied.more, std::nullopt);
    EXPECT_EQ(applied.ticks, std::nullopt);
    EXPECT_EQ(applied.defaults, plan.defaults);

    EXPECT_TRUE(OnboardingPlan().suggestions().empty());
}

// Eleven spaces start ticked, custom-12 fills the last place and custom-13 is refused. A false
// answer can thus mean refused as well as unticked: unticking custom-1 also answers false, and
// that frees the place which custom-13 then takes.
TEST(OnboardingPlanEdits, ATwelfthTickIsTheLast) {
    OnboardingPlan plan(customPlanSpaces(1, 11), PlannedDefaults{}, customPlanSpaces(12, 13));
    EXPECT_TRUE(plan.toggleTick("custom-12"));
    EXPECT_FALSE(plan.toggleTick("custom-13"));
    EXPECT_FALSE(plan.isTicked("custom-13"));
    EXPECT_EQ(plan.tickedSpaces().size(), 12U);
    EXPECT_FALSE(plan.toggleTick("custom-1"));
    EXPECT_TRUE(plan.toggleTick("custom-13"));
}

TEST(OnboardingPlanEdits, CleanNameCollapsesWhiteSpaceAndKeepsSixtyCharacters) {
    const std::string emoji = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up with a skin tone: one character
    const std::string marked = "e\xCC\x81";                       // e with a combining acute accent
    std::string longName;
    // Each round adds two characters made of four code points and eleven bytes, so 35 rounds are
    // 70 characters in 385 bytes. The expected result is 30 rounds, 60 characters in 330 bytes. A
    // limit counted in code points would keep only 15 rounds, and one counted in bytes could split
    // a character.
    for (int index = 0; index < 35; ++index) longName += emoji + marked;
    std::string sixty;
    for (int index = 0; index < 30; ++index) sixty += emoji + marked;
    const struct {
        const char* name;
        std::string given, cleaned;
    } cases[] = {
        {"blanks, tabs and line breaks", "  Side \t\tprojects\n\r\nnow  ", "Side projects now"},
        {"white space only", " \t\n ", ""},
        {"seventy letters", std::string(70, 'a'), std::string(60, 'a')},
        {"seventy emoji and marked letters", longName, sixty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnboardingPlan::cleanName(c.given), c.cleaned);
    }
}

// Ticks are held by id, so the new name leaves them alone. Comparing the whole plan afterwards
// shows that a blank name and an unknown id change nothing else either.
TEST(OnboardingPlanEdits, RenameCleansTheNameAndKeepsTheRest) {
    OnboardingPlan plan = smallEditPlan();
    plan.ticks = std::set<std::string>{"idea-family"};
    plan.rename("idea-family", "  Kin \n folk ");
    EXPECT_EQ(*findPlanSpace(plan.suggestions(), "idea-family"),
              suggestedPlanSpace("idea-family", "Kin folk"));
    EXPECT_TRUE(plan.isTicked("idea-family"));
    plan.rename("custom-1", "Desk");
    EXPECT_EQ(plan.spaces[0].name, "Desk");

    const OnboardingPlan before = plan;
    plan.rename("custom-1", " \t ");
    plan.rename("nowhere", "Desk");
    EXPECT_EQ(plan, before);
}

TEST(OnboardingPlanEdits, CustomSpacesTakeTheFirstFreeNumber) {
    OnboardingPlan plan(std::vector<PlannedSpace>{customPlanSpace(1)}, PlannedDefaults{}, {customPlanSpace(3)});
    // Numbers used by suggestions count as taken too: with custom-1 among the spaces and custom-3
    // among the suggestions, the first free number is 2 and the next is 4. The ticks are explicit
    // in this plan, so each new id has to be added to them for the space to count as ticked.
    EXPECT_EQ(plan.addCustomSpace("  Side   work "), "custom-2");
    EXPECT_EQ(plan.spaces.back(), (PlannedSpace{.id = "custom-2", .name = "Side work", .iconName = "label",
                                                .source = PlannedSpace::Custom{}}));
    EXPECT_TRUE(plan.isTicked("custom-2"));
    EXPECT_EQ(plan.addCustomSpace("More"), "custom-4");
    EXPECT_TRUE(plan.ticks->contains("custom-4"));

    // Here the ticks stay unset, since being among the spaces is enough to be ticked. The twelfth
    // space reaches the limit, so the next call answers none and adds nothing.
    OnboardingPlan implicit(customPlanSpaces(1, 11), PlannedDefaults{}, {});
    EXPECT_EQ(implicit.addCustomSpace("Twelfth"), "custom-12");
    EXPECT_EQ(implicit.ticks, std::nullopt);
    EXPECT_EQ(implicit.addCustomSpace("Thirteenth"), std::nullopt);
    EXPECT_EQ(implicit.spaces.size(), 12U);
}

TEST(OnboardingPlanEdits, MovesStayWithinTheSpacesAndPromoteSuggestions) {
    using IDs = std::vector<std::string>;
    // The far moves use the extreme values of the offset type, where careless arithmetic such as
    // negating the smallest value overflows, which is undefined for signed integers. A space sent
    // far past the end stays where it is.
    const struct {
        const char* name;
        std::string id;
        std::ptrdiff_t offset;
        IDs order;
    } byCases[] = {
        {"first space up", "custom-1", -1, {"custom-1", "custom-2", "idea-family", "idea-finance"}},
        {"last space down", "custom-2", 1, {"custom-1", "custom-2", "idea-family", "idea-finance"}},
        {"space down", "custom-1", 1, {"custom-2", "custom-1", "idea-family", "idea-finance"}},
        {"first suggestion up", "idea-family", -1, {"custom-1", "custom-2", "idea-family", "idea-finance"}},
        {"second suggestion up", "idea-finance", -1, {"custom-1", "custom-2", "idea-finance", "idea-family"}},
        {"last suggestion down", "idea-finance", 1, {"custom-1", "custom-2", "idea-family", "idea-finance"}},
        {"suggestion far up", "idea-finance", std::numeric_limits<std::ptrdiff_t>::min(),
         {"custom-1", "custom-2", "idea-finance", "idea-family"}},
        {"space far down", "custom-1", std::numeric_limits<std::ptrdiff_t>::max(),
         {"custom-1", "custom-2", "idea-family", "idea-finance"}},
    };
    for (const auto& c : byCases) {
        SCOPED_TRACE(c.name);
        OnboardingPlan plan = smallEditPlan();
        plan.moveBy(c.id, c.offset);
        EXPECT_EQ(planEntryOrder(plan), c.order);
    }
    // The joined order cannot show this move, so the third space is the evidence. The promoted
    // entry counts as ticked without any change to the ticks.
    OnboardingPlan promoted = smallEditPlan();
    promoted.moveBy("idea-family", -1);
    EXPECT_EQ(promoted.spaces.size(), 3U);
    EXPECT_TRUE(promoted.isTicked("idea-family"));  // implicit ticks: a space is ticked

    // Positions are clamped to the spaces, counted after the entry was taken out: custom-1 sent to
    // 99 finds one space left and lands behind it. A suggestion sent to 99 also ends among the
    // spaces, in front of the remaining suggestion, not at the end of the whole list.
    const struct {
        const char* name;
        std::string id;
        std::ptrdiff_t position;
        IDs order;
    } toCases[] = {
        {"before the front", "custom-2", -3, {"custom-2", "custom-1", "idea-family", "idea-finance"}},
        {"past the end", "custom-1", 99, {"custom-2", "custom-1", "idea-family", "idea-finance"}},
        {"suggestion first", "idea-finance", -3, {"idea-finance", "custom-1", "custom-2", "idea-family"}},
        {"suggestion last", "idea-finance", 99, {"custom-1", "custom-2", "idea-finance", "idea-family"}},
        {"unknown id", "nowhere", 0, {"custom-1", "custom-2", "idea-family", "idea-finance"}},
    };
    for (const auto& c : toCases) {
        SCOPED_TRACE(c.name);
        OnboardingPlan plan = smallEditPlan();
        plan.moveTo(c.id, c.position);
        EXPECT_EQ(planEntryOrder(plan), c.order);
    }
    // Unticking custom-1 makes the ticks explicit, and from then on the place in the list no
    // longer decides. Moving does not add an id, unlike adding a custom space.
    OnboardingPlan explicitTicks = smallEditPlan();
    explicitTicks.toggleTick("custom-1");
    explicitTicks.moveTo("idea-family", 0);
    EXPECT_EQ(explicitTicks.spaces[0].id, "idea-family");
    EXPECT_FALSE(explicitTicks.isTicked("idea-family"));  // explicit ticks: promoting keeps it unticked
}

// The starting list covers the different fates of a suggestion: a renamed label that is still
// offered, a ticked label that is not, an unticked idea that an offered label repeats, and a
// ticked idea with the name of a label. The tick "gone" has no entry and has to disappear. In the
// result the labels on offer come first, in the order of the offers, then the kept label, then the
// ordinary suggestions.
TEST(OnboardingPlanEdits, MergingLabelsKeepsTheUsersWork) {
    OnboardingPlan plan;
    plan.spaces = customPlanSpaces(1, 1);
    plan.more = std::vector<PlannedSpace>{labelPlanSpace("Old"), labelPlanSpace("Kept"), suggestedPlanSpace("idea-x", " travel "),
                                          suggestedPlanSpace("idea-y", "Receipts")};
    plan.ticks = std::set<std::string>{"custom-1", "label-Kept", "idea-y", "gone"};
    plan.rename("label-Old", "Renamed");

    const std::vector<GmailLabelOffer> offers = {{.name = "Travel", .recentCount = 4, .threadCount = 9},
                                                 {.name = "Old", .recentCount = 3, .threadCount = 9},
                                                 {.name = "Receipts", .recentCount = 2, .threadCount = 9}};
    plan.merge(offers);
    // The ticked "Receipts" suggestion keeps its label from being offered; the renamed label
    // suggestion keeps its name; the unticked " travel " gives way to the label.
    EXPECT_EQ(planSpaceNames(plan.suggestions()), (Names{"Travel", "Renamed", "Kept", "Receipts"}));
    EXPECT_EQ(plan.ticks, (std::set<std::string>{"custom-1", "label-Kept", "idea-y"}));

    // Merging the same offers again must change nothing, so labels can be fetched repeatedly
    // without shuffling or doubling entries.
    const OnboardingPlan once = plan;
    plan.merge(offers);
    EXPECT_EQ(plan, once);

    // With nothing offered any more, the unticked labels Travel and Renamed go, even though one
    // was renamed; the ticked Kept stays. The " travel " idea dropped earlier does not come back.
    plan.merge({});
    EXPECT_EQ(planSpaceNames(plan.suggestions()), (Names{"Kept", "Receipts"}));

    OnboardingPlan tickedTravel;
    tickedTravel.spaces = customPlanSpaces(1, 1);
    tickedTravel.more = std::vector<PlannedSpace>{suggestedPlanSpace("idea-x", " travel ")};
    tickedTravel.ticks = std::set<std::string>{"idea-x"};
    tickedTravel.merge({offers[0]});
    // The suggestion's own name is compared with the label as it stands, so the label comes too.
    EXPECT_EQ(planSpaceNames(tickedTravel.suggestions()), (Names{"Travel", " travel "}));
    EXPECT_TRUE(tickedTravel.isTicked("idea-x"));

    // Merging an offer into a plan with unset ticks leaves them explicit, with the ids of the
    // spaces, so the new label starts unticked. Merging no offers into such a plan, as the last
    // check does, keeps the ticks unset.
    OnboardingPlan implicit = smallEditPlan();
    implicit.merge({offers[0]});
    EXPECT_EQ(planSpaceNames(implicit.suggestions()), (Names{"Travel", "Family", "Finance"}));
    EXPECT_EQ(implicit.ticks, (std::set<std::string>{"custom-1", "custom-2"}));

    OnboardingPlan untouched = smallEditPlan();
    untouched.merge({});
    EXPECT_EQ(untouched, smallEditPlan());
}

}  // namespace
}  // namespace velmo

/*
 * Checks the path from label lines to offers to planned spaces, and the stored form of an offer.
 * Small builders fill in the fields a case does not care about, so each table row shows just what
 * decides its outcome. Ranking is tested on `precedes` directly and again through the order of the
 * results.
 */
#include "ui/onboarding/gmail_label_offer.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/queries/label_overview.hpp"

namespace velmo {
namespace {

// The default counts are equal across offers, so cases that pass only names are decided by name
// or, on a tie, by input order.
GmailLabelOffer labelOffer(std::string name, std::int64_t recent = 3, std::int64_t threads = 10) {
    return GmailLabelOffer{.name = std::move(name), .recentCount = recent, .threadCount = threads};
}

// The source defaults to a custom space, which has no label; pass a `Label` to test matching by
// label.
PlannedSpace namedPlanSpace(std::string id, std::string name, PlannedSpace::Source source = PlannedSpace::Custom{}) {
    return PlannedSpace{.id = std::move(id), .name = std::move(name), .iconName = "label", .source = std::move(source)};
}

// Reduces spaces to their names in order, so a comparison checks selection and ranking together.
std::vector<std::string> labelSpaceNames(const std::vector<PlannedSpace>& spaces) {
    std::vector<std::string> names;
    for (const PlannedSpace& space : spaces) names.push_back(space.name);
    return names;
}

TEST(GmailLabelOffer, OffersGoByRecentMailThenThreadsThenName) {
    const struct {
        const char* name;
        // `first` must rank ahead of `second`. The count cases set the names or the lesser count
        // against the expected order: "Zoo" with 6 recent beats "Alpha" with 5, despite 90 threads
        // to 1.
        GmailLabelOffer first, second;
    } cases[] = {
        {"more recent mail", labelOffer("Zoo", 6, 1), labelOffer("Alpha", 5, 90)},
        {"more threads", labelOffer("Receipts", 5, 90), labelOffer("Clients", 5, 40)},
        {"digits as numbers", labelOffer("Project 9"), labelOffer("Project 10")},
        {"letter case aside", labelOffer("apple"), labelOffer("Banana")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are checked, since a comparison that returned true both ways would break
        // the sort.
        EXPECT_TRUE(GmailLabelOffer::precedes(c.first, c.second));
        EXPECT_FALSE(GmailLabelOffer::precedes(c.second, c.first));
    }
    // Names differing only in case tie, so neither precedes the other and a stable sort keeps
    // their input order.
    EXPECT_FALSE(GmailLabelOffer::precedes(labelOffer("Clients"), labelOffer("clients")));
    EXPECT_FALSE(GmailLabelOffer::precedes(labelOffer("clients"), labelOffer("Clients")));
}

TEST(GmailLabelOffer, AtMostFourOffersBecomeSpacesTheFirstInOrder) {
    // The names give the expected rank and the input is shuffled: recent counts 6, 5, 4 and 3 win,
    // leaving out "Five" and "Six".
    const std::vector<GmailLabelOffer> offers = {labelOffer("Six", 1), labelOffer("Two", 5), labelOffer("Four", 3),
                                                 labelOffer("One", 6), labelOffer("Five", 2), labelOffer("Three", 4)};
    const auto spaces = GmailLabelOffer::plannedSpaces(offers, {});
    EXPECT_EQ(labelSpaceNames(spaces), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
    EXPECT_EQ(spaces[0], (PlannedSpace{.id = "label-One", .name = "One", .iconName = "label",
                                       .source = PlannedSpace::Label{"One"}}));
}

TEST(GmailLabelOffer, AnOfferThatRepeatsAnEntryGivesNoSpace) {
    using Label = PlannedSpace::Label;
    const struct {
        const char* name;
        std::vector<GmailLabelOffer> offers;
        // Spaces that exist already. They can block an offer by name or by label: "Old/Bills"
        // gives the space name "Bills", which matches the label "BILLS" even though that space is
        // called "Invoices".
        std::vector<PlannedSpace> besides;
        // The names expected to remain. For "Travel" and "travel" the counts tie, so the one
        // listed first is kept.
        std::vector<std::string> made;
    } cases[] = {
        {"a planned space's name in another case", {labelOffer("Work")}, {namedPlanSpace("purpose-work", "work")}, {}},
        {"the space name of a nested label", {labelOffer("Clients/Acme")}, {namedPlanSpace("custom-1", "Acme")}, {}},
        {"an existing label space's label", {labelOffer(" Receipts ")}, {namedPlanSpace("label-R", "Bills", Label{"receipts"})}, {}},
        {"the label of an existing label space, by space name", {labelOffer("Old/Bills")},
         {namedPlanSpace("label-B", "Invoices", Label{"BILLS"})}, {}},
        {"two offers whose space names differ in case", {labelOffer("Clients/Acme", 5), labelOffer("Vendors/ACME", 4)}, {}, {"Acme"}},
        {"two offers whose names differ in case", {labelOffer("Travel"), labelOffer("travel")}, {}, {"Travel"}},
        {"no repeat", {labelOffer("Clients/Acme")}, {namedPlanSpace("custom-1", "Acme Inc")}, {"Acme"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelSpaceNames(GmailLabelOffer::plannedSpaces(c.offers, c.besides)), c.made);
    }
}

TEST(GmailLabelOffer, ANestedLabelBecomesASpaceNamedForItsLastPart) {
    // A space named after the parent does not block the nested label, because "Clients" equals
    // neither "Clients/Acme" nor "Acme".
    const auto spaces = GmailLabelOffer::plannedSpaces({labelOffer("Clients/Acme")}, {namedPlanSpace("custom-1", "Clients")});
    ASSERT_EQ(spaces.size(), 1U);
    EXPECT_EQ(spaces[0].id, "label-Clients/Acme");
    EXPECT_EQ(spaces[0].name, "Acme");
    EXPECT_EQ(spaces[0].iconName, "label");
    EXPECT_EQ(spaces[0].source, PlannedSpace::Source{PlannedSpace::Label{"Clients/Acme"}});
}

// The name doubles as the label id, and neither a stack nor a space is set, so a line is offerable
// unless its name or its recent count rules it out.
LabelOverview offerLabelLine(std::string name, std::int64_t recent, std::int64_t threads, std::string account = "a") {
    return LabelOverview{.accountID = std::move(account), .labelID = name, .name = name, .threadCount = threads, .recentCount = recent};
}

TEST(GmailLabelOffer, LabelLinesOfSeveralAccountsAddUpToOneOfferPerName) {
    // Recent counts tie at 5, so 90 threads put "Receipts" ahead of "Clients", reversing the
    // input.
    EXPECT_EQ(GmailLabelOffer::offers({offerLabelLine("Clients", 5, 40), offerLabelLine("Receipts", 5, 90)}),
              (std::vector<GmailLabelOffer>{labelOffer("Receipts", 5, 90), labelOffer("Clients", 5, 40)}));
    EXPECT_EQ(GmailLabelOffer::offers({offerLabelLine("Clients", 2, 10, "a"), offerLabelLine("Clients", 3, 20, "b")}),
              (std::vector<GmailLabelOffer>{labelOffer("Clients", 5, 30)}));
    // Merging goes by exact spelling, unlike the case-blind repeat check for spaces, so these stay
    // two offers.
    EXPECT_EQ(GmailLabelOffer::offers({offerLabelLine("Clients", 2, 10), offerLabelLine("clients", 2, 10)}),
              (std::vector<GmailLabelOffer>{labelOffer("Clients", 2, 10), labelOffer("clients", 2, 10)}));
    EXPECT_TRUE(GmailLabelOffer::offers({}).empty());
}

TEST(GmailLabelOffer, LinesThatAreNoStartingSpaceGiveNoOffer) {
    for (const char* name : {" INBOX ", "\tSENT", "CATEGORY_SOCIAL", "snoozed", "SNOOZED", "spaces/Work", "Spaces/Work",
                             "ROOMS/Family", "Rooms/Family", "  ", ""}) {
        EXPECT_FALSE(GmailLabelOffer::isOfferable(name)) << '"' << name << '"';
        // Repeated through `offers` with 3 recent messages, so only the name can be what drops the
        // line.
        EXPECT_TRUE(GmailLabelOffer::offers({offerLabelLine(name, 3, 10)}).empty()) << '"' << name << '"';
    }
    // Near misses: system names and the category prefix need capitals, "snoozed" must be the whole
    // name, and a space prefix counts only at the start.
    for (const char* name : {"Category_x", "Inbox", "Snoozed later", "My spaces/Work", "Clients/Acme"}) {
        EXPECT_TRUE(GmailLabelOffer::isOfferable(name)) << name;
    }
    EXPECT_EQ(GmailLabelOffer::offers({offerLabelLine("Category_x", 1, 1)}), (std::vector<GmailLabelOffer>{labelOffer("Category_x", 1, 1)}));

    LabelOverview stacked = offerLabelLine("Projects", 3, 10);
    stacked.inboxStack = Stack::fyi;
    LabelOverview spaced = offerLabelLine("Projects", 3, 10);
    spaced.hasSpace = true;
    // Each line has exactly one reason to be passed over: no recent mail, an inbox stack, or a
    // space of its own.
    for (const LabelOverview& line : {offerLabelLine("Projects", 0, 10), stacked, spaced}) {
        EXPECT_TRUE(GmailLabelOffer::offers({line}).empty());
    }
}

TEST(GmailLabelOffer, StoresItsThreeFields) {
    const GmailLabelOffer stored = labelOffer("Clients/Acme", 5, 30);
    const nlohmann::json json = stored;
    EXPECT_EQ(json.dump(), R"({"name":"Clients/Acme","recentCount":5,"threadCount":30})");
    EXPECT_EQ(json.get<GmailLabelOffer>(), stored);
    // Unknown members such as "x" are ignored when reading.
    EXPECT_EQ(nlohmann::json::parse(R"({"name":"A","recentCount":1,"threadCount":2,"x":0})").get<GmailLabelOffer>(),
              labelOffer("A", 1, 2));
    // A missing count, a fractional count and a number in place of the name must each throw; 1.5
    // is not rounded to fit.
    for (const char* text : {R"({"name":"A","recentCount":1})", R"({"name":"A","recentCount":1.5,"threadCount":2})",
                             R"({"name":1,"recentCount":1,"threadCount":2})"}) {
        EXPECT_THROW((void)nlohmann::json::parse(text).get<GmailLabelOffer>(), nlohmann::json::exception) << text;
    }
    EXPECT_EQ(std::hash<GmailLabelOffer>{}(stored), std::hash<GmailLabelOffer>{}(labelOffer("Clients/Acme", 5, 30)));
}

}  // namespace
}  // namespace velmo

/*
 * Pins the spoken label, the choice of space names and the equality and hash of a row's
 * presentation. The first two run through tables of named cases that compare whole results, so
 * order and separators count as much as content. The last changes one field at a time to prove
 * that each takes part in the comparison.
 */
#include "ui/todos/todo_row_presentation.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velmo {
namespace {

TEST(TodoRowPresentation, SpeaksTheRowsPartsInOrder) {
    const auto plain = [] { return TodoRowPresentation{.title = "Call Bob"}; };
    // Takes a fresh plain presentation for each case, so no change leaks from one case into the
    // next.
    const auto with = [&plain](auto change) {
        TodoRowPresentation presentation = plain();
        change(presentation);
        return presentation;
    };
    // The three malformed steps texts, with no slash, an empty side or two slashes, all expect the
    // plain label: bad steps fall silent and do not spoil the sentence.
    const struct {
        const char* name;
        TodoRowPresentation presentation;
        const char* expected;
    } cases[] = {
        {"a plain open to-do", plain(), "To-do, Call Bob, open"},
        {"its due text", with([](auto& p) { p.when = "Fri 2:30 PM"; }), "To-do, Call Bob, Fri 2:30 PM, open"},
        {"no steps done", with([](auto& p) { p.steps = "0/3"; }), "To-do, Call Bob, 0 of 3 steps done, open"},
        {"steps without a slash", with([](auto& p) { p.steps = "3"; }), "To-do, Call Bob, open"},
        {"steps with an empty side", with([](auto& p) { p.steps = "/3"; }), "To-do, Call Bob, open"},
        {"steps with two slashes", with([](auto& p) { p.steps = "1/2/3"; }), "To-do, Call Bob, open"},
        {"a sender and subject",
         with([](auto& p) { p.source = "Ann \u00b7 Invoice"; }), "To-do, Call Bob, from Ann \u00b7 Invoice, open"},
        {"missing mail as it stands",
         with([](auto& p) {
             p.source = std::string(TodoRowPresentation::kMailNoLongerHere);
             // Without this flag the label would read "from Mail no longer here".
             p.sourceIsMissing = true;
         }),
         "To-do, Call Bob, Mail no longer here, open"},
        {"done and unread",
         with([](auto& p) {
             p.isUnread = true;
             // The unread part comes before the state, which closes the label in each case.
             p.isDone = true;
         }),
         "To-do, Call Bob, unread mail, done"},
        {"overdue and spaces are not spoken",
         with([](auto& p) {
             // These three fields are set together and the label still equals the plain one, which
             // shows that none of them is spoken.
             p.isOverdue = true;
             p.spaces = {"Work", "Family"};
             p.moreSpaces = 1;
         }),
         "To-do, Call Bob, open"},
        {"everything",
         with([](auto& p) {
             p.when = "Tue";
             p.steps = "2/5";
             p.source = "Ann";
             p.isUnread = true;
         }),
         "To-do, Call Bob, Tue, 2 of 5 steps done, from Ann, unread mail, open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.presentation.accessibilityLabel(), c.expected);
    }
}

TEST(TodoRowPresentation, ShowsTwoNamedSpacesAndCountsTheRest) {
    // An id can lack a name in two ways, both used below: "blank" maps to an empty text, and
    // "gone" is not in the map.
    const std::map<std::string, std::string> names{{"s1", "Work"}, {"s2", "Family"}, {"s3", "Travel"},
                                                   {"s4", "Bills"}, {"s5", "Club"},  {"blank", ""}};
    // The order is that of the ids, not of the map: "s2", "s1" gives "Family", "Work". For five
    // ids two names stay and 3 are counted; with "gone" first among four, the three named ones
    // give a count of 1.
    const struct {
        const char* name;
        std::vector<std::string> ids;
        TodoRowSpaces expected;
    } cases[] = {
        {"none", {}, {{}, 0}},
        {"one", {"s3"}, {{"Travel"}, 0}},
        {"two", {"s2", "s1"}, {{"Family", "Work"}, 0}},
        {"five", {"s1", "s2", "s3", "s4", "s5"}, {{"Work", "Family"}, 3}},
        {"unnamed ones count for neither", {"s1", "gone", "s2", "blank"}, {{"Work", "Family"}, 0}},
        {"three named and one unnamed", {"gone", "s1", "s2", "s3"}, {{"Work", "Family"}, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoRowSpaces::of(c.ids, names), c.expected);
    }
}

TEST(TodoRowPresentation, ComparesAndHashesEveryField) {
    const TodoRowPresentation base{.title = "Call Bob", .when = "Tue", .source = "Ann", .spaces = {"Work"},
                                   .steps = "1/2"};
    // One copy for each of the ten fields; every copy below differs from the base in that field
    // alone.
    std::vector<TodoRowPresentation> changed(10, base);
    changed[0].title = "Call Ann";
    changed[1].when.reset();
    changed[2].isOverdue = true;
    changed[3].source = "Bob";
    changed[4].sourceIsMissing = true;
    changed[5].isUnread = true;
    changed[6].isDone = true;
    changed[7].spaces = {"Work", "Home"};
    changed[8].moreSpaces = 2;
    changed[9].steps = "2/2";
    std::unordered_set<TodoRowPresentation> set{base};
    for (const auto& presentation : changed) {
        EXPECT_NE(presentation, base);
        set.insert(presentation);
    }
    // An equal copy must hash to the entry already there. The set thus stays at the base plus ten
    // changed ones, 11; a copy hashed otherwise could slip in as a twelfth.
    set.insert(TodoRowPresentation{base});
    EXPECT_EQ(set.size(), 11u);
}

}  // namespace
}  // namespace velmo

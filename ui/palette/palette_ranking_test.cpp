/*
 * Checks the ranking stage by stage, then through its entry point. Hand-made scores go straight
 * into the step after scoring, so the expected order there does not depend on the fuzzy scorer,
 * while the query tests run real text through the whole path. Browsing, grouping and the recency
 * index have tests of their own. Results are mostly flattened to strings, so one comparison covers
 * which sections exist, their order and the order of the commands inside.
 */
#include "ui/palette/palette_ranking.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

using Scope = PaletteCommand::Scope;

// The id doubles as the title, so a query can match a command by the same text that the expected
// lines show.
PaletteCommand rankedCommand(std::string id, PaletteGroup group, std::optional<Place> place = std::nullopt,
                             Scope scope = Scope::general) {
    return PaletteCommand{.id = id, .title = id, .group = std::move(group), .scope = scope, .place = std::move(place)};
}

// Each section as "group: id id ...".
std::vector<std::string> rankedSections(const std::vector<PaletteSection>& sections) {
    std::vector<std::string> lines;
    for (const PaletteSection& section : sections) {
        std::string line = section.group.id + ":";
        // Only ids are printed; a command's own group is not visible here and needs a separate
        // check.
        for (const PaletteCommand& command : section.commands) line += " " + command.id;
        lines.push_back(line);
    }
    return lines;
}

TEST(PaletteRanking, OrdersScoredCommandsByScoreRecencyAndPosition) {
    using Scored = PaletteRanking::Scored;
    // Shared by the three cases about the boost, which differ in scores and in whether a thread is
    // focused.
    const PaletteCommand general = rankedCommand("general", PaletteGroup::mail);
    const PaletteCommand thread = rankedCommand("thread", PaletteGroup::thread, std::nullopt, Scope::thread);
    // Recency comes last, unlike in the struct, so that cases without a recent place can leave it
    // out.
    const auto scoredAt = [](PaletteCommand command, double score, int position, int recency = PaletteRanking::kNoRecency) {
        return Scored{std::move(command), score, recency, position};
    };
    const struct {
        const char* name;
        // In the threshold case the best is 1.0, so the cut is 0.1615: 0.16 falls out and 0.1615
        // itself stays.
        std::vector<Scored> scored;
        // With a thread, 0.5 * 1.2 = 0.6 beats 0.55; without one, 0.55 leads. In the case about
        // boost and threshold, 0.15 would become 0.18 and pass 0.1615, but it is dropped before
        // the boost applies.
        bool threadFocused;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing matched", {}, false, {}},
        {"below the threshold",
         {scoredAt(rankedCommand("best", PaletteGroup::mail), 1.0, 0),
          scoredAt(rankedCommand("low", PaletteGroup::mail), 0.16, 1),
          scoredAt(rankedCommand("edge", PaletteGroup::mail), 0.1615, 2)},
         false,
         {"mail: best edge"}},
        {"the boost wins with a thread", {scoredAt(general, 0.55, 0), scoredAt(thread, 0.5, 1)}, true,
         {"thread: thread", "mail: general"}},
        {"no boost without one", {scoredAt(general, 0.55, 0), scoredAt(thread, 0.5, 1)}, false,
         {"mail: general", "thread: thread"}},
        {"the boost comes after the threshold",
         {scoredAt(general, 1.0, 0), scoredAt(thread, 0.15, 1)}, true, {"mail: general"}},
        {"equal scores: the more recent place, then the earlier position",
         {scoredAt(rankedCommand("first", PaletteGroup::spaces), 0.7, 0),
          scoredAt(rankedCommand("older", PaletteGroup::spaces), 0.7, 1, 4),
          scoredAt(rankedCommand("newer", PaletteGroup::spaces), 0.7, 2, 1),
          scoredAt(rankedCommand("second", PaletteGroup::spaces), 0.7, 3)},
         false,
         {"spaces: newer older first second"}},
        {"a section follows its best command, not its group's order",
         {scoredAt(rankedCommand("todo.new", PaletteGroup::todo), 0.8, 0),
          scoredAt(rankedCommand("mail.new", PaletteGroup::mail), 0.9, 1),
          scoredAt(rankedCommand("todo.more", PaletteGroup::todo), 0.85, 2)},
         false,
         {"mail: mail.new", "todo: todo.more todo.new"}},
        {"equal bests: the more recent, then the lower order",
         {scoredAt(rankedCommand("view", PaletteGroup::view), 0.5, 0),
          scoredAt(rankedCommand("mail", PaletteGroup::mail), 0.5, 1),
          scoredAt(rankedCommand("space", PaletteGroup::spaces), 0.5, 2, 3)},
         false,
         {"spaces: space", "mail: mail", "view: view"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scored list is passed by value, so the constant table entry is copied and left
        // intact.
        EXPECT_EQ(rankedSections(PaletteRanking::rankedScored(c.scored, c.threadFocused)), c.expected);
    }
}

TEST(PaletteRanking, AQueryScoresTitlesAndKeywordsAndBlanksBrowse) {
    // Passed by value to each call below, so the same list serves them all although the ranking
    // moves commands out of its own copy.
    std::vector<PaletteCommand> commands{
        rankedCommand("Archive", PaletteGroup::thread, std::nullopt, Scope::thread),
        PaletteCommand{.id = "mail.new", .title = "New mail", .keywords = {"compose", "write"}, .group = PaletteGroup::mail},
        rankedCommand("Work", PaletteGroup::spaces, Place::space("work")),
    };
    const std::vector<Place> recents{Place::space("work")};
    // The typed word stands in the keywords of `mail.new` and in no title, so this match has to
    // come through the keywords.
    EXPECT_EQ(rankedSections(PaletteRanking::sections(commands, "compose", false, recents, Place::all())),
              (std::vector<std::string>{"mail: mail.new"}));
    // A query that matches nothing gives no sections at all; it does not fall back to browsing.
    EXPECT_TRUE(PaletteRanking::sections(commands, "zzz", false, recents, Place::all()).empty());
    // Blanks on both ends are trimmed and the letter case differs from the title, yet the command
    // is found.
    EXPECT_EQ(rankedSections(PaletteRanking::sections(commands, "  arch\n", true, recents, Place::all())),
              (std::vector<std::string>{"thread: Archive"}));
    // Three ways to be blank: empty, ASCII blanks that trimming removes, and U+00A0 with U+2003,
    // which survive trimming and count as empty only once normalized.
    for (const char* blank : {"", " \n\t ", "\u00A0\u2003"}) {
        SCOPED_TRACE(blank);
        // "Work" is the sole command of its group, so lifting it into the recent section leaves no
        // spaces section behind.
        EXPECT_EQ(rankedSections(PaletteRanking::sections(commands, blank, false, recents, Place::all())),
                  (std::vector<std::string>{"recent: Work", "thread: Archive", "mail: mail.new"}));
    }
}

TEST(PaletteRanking, BrowsingShowsThreeRecentPlacesThenEverySectionInOrder) {
    // The groups are named out of their display order on purpose, so the expected lists show
    // sorting and not input order.
    std::vector<PaletteCommand> commands{
        rankedCommand("app.settings", PaletteGroup::app),
        rankedCommand("space.a", PaletteGroup::spaces, Place::space("a")),
        rankedCommand("space.b", PaletteGroup::spaces, Place::space("b")),
        rankedCommand("space.c", PaletteGroup::spaces, Place::space("c")),
        rankedCommand("account.x", PaletteGroup::accounts, Place::account("x")),
        rankedCommand("place.all", PaletteGroup::goTo, Place::all()),
        rankedCommand("edit.new", PaletteGroup::editSpaces),
        rankedCommand("view.fold", PaletteGroup::view),
        rankedCommand("mail.new", PaletteGroup::mail),
        rankedCommand("thread.open", PaletteGroup::thread, std::nullopt, Scope::thread),
        rankedCommand("todo.new", PaletteGroup::todo),
    };
    commands[4].key = "Ctrl+1";  // a shortcut keeps a command out of "Recent"

    // Without recents there is no recent section. The three spaces keep their input order within
    // their section.
    EXPECT_EQ(rankedSections(PaletteRanking::sections(commands, "", false, {}, Place::all())),
              (std::vector<std::string>{"todo: todo.new", "spaces: space.a space.b space.c", "accounts: account.x",
                                        "thread: thread.open", "goTo: place.all", "mail: mail.new", "view: view.fold",
                                        "editSpaces: edit.new", "app: app.settings"}));

    // "b" is shown now; the account carries a key; four others were visited.
    const std::vector<Place> recents{Place::space("b"), Place::account("x"), Place::space("c"), Place::all(),
                                     Place::space("c"), Place::space("a")};
    // Trace of the recents: "b" at 0 is the current place, "x" at 1 has a key, "c" counts at 2 and
    // its repeat at 4 is ignored, all is 3 and "a" is 5. That leaves c, all, a in this order. The
    // goTo section vanishes because its one command moved up, while "b" and "x" stay in their own
    // sections.
    const auto browsed = PaletteRanking::sections(commands, "", false, recents, Place::space("b"));
    EXPECT_EQ(rankedSections(browsed), (std::vector<std::string>{"recent: space.c place.all space.a", "todo: todo.new",
                                                        "spaces: space.b", "accounts: account.x", "thread: thread.open",
                                                        "mail: mail.new", "view: view.fold", "editSpaces: edit.new",
                                                        "app: app.settings"}));
    EXPECT_EQ(browsed.front().group, PaletteGroup::recent);
    // The copied command must carry the recent group as well, not just the section around it.
    EXPECT_EQ(browsed.front().commands.front().group, PaletteGroup::recent);
}

TEST(PaletteRanking, GroupsByOrderWithTheFirstNamedGroupLeadingATie) {
    const PaletteGroup early{"early", "Early", 10};
    // `early` is named before spaces, which decides between them at equal orders. Mail is named
    // first of all yet comes last below, so the order outweighs the naming.
    std::vector<PaletteCommand> commands{rankedCommand("a", PaletteGroup::mail), rankedCommand("b", early),
                                         rankedCommand("c", PaletteGroup::spaces), rankedCommand("d", PaletteGroup::mail)};
    // "a" and "d" end up together in input order although other groups stand between them.
    EXPECT_EQ(rankedSections(PaletteRanking::grouped(commands)),
              (std::vector<std::string>{"early: b", "spaces: c", "mail: a d"}));
    // Empty input gives no sections, not one empty section.
    EXPECT_TRUE(PaletteRanking::grouped({}).empty());
}

TEST(PaletteRanking, TheRecencyIndexKeepsAPlacesFirstIndex) {
    const auto index = PaletteRanking::recencyIndex({Place::all(), Place::space("a"), Place::all()});
    // Three entries, two distinct places: the repeat adds nothing.
    EXPECT_EQ(index.size(), 2u);
    // The repeat at index 2 must not overwrite 0, or a place just visited would rank as an older
    // one.
    EXPECT_EQ(index.at(Place::all()), 0);
    EXPECT_EQ(index.at(Place::space("a")), 1);
}

}  // namespace
}  // namespace velmo

// The inbox's palette commands on what the list shows: the filters and the folds of its sections.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/inbox_commands_fixture.hpp"

namespace velmo {
namespace {

using ViewCommands = InboxCommandsFixture;

// Keeps the order of the commands, so comparing the result also checks the order the palette gets
// them in.
std::vector<std::string> titlesOf(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> made;
    for (const auto& each : commands) made.push_back(each.title);
    return made;
}

// The list stays empty throughout. At first nothing is offered; once unread is on, the filters are
// offered despite the empty list, since one of them may be what empties it.
TEST_F(ViewCommands, FiltersAreWordedByTheirStateAndClearAllNeedsTwo) {
    show({});
    EXPECT_TRUE(model->filterCommands().empty()) << "an empty list with no filter on";

    ThreadQuery filtered = model->query.get();
    filtered.filters.unreadOnly = true;
    model->query.set(filtered);
    auto commands = model->filterCommands();
    // One filter is on, which is below the two that "filter.clear" needs, so that entry is absent.
    EXPECT_EQ(ids(commands),
              (std::vector<std::string>{"filter.unread", "filter.attachment", "filter.from", "filter.needsReply"}));
    EXPECT_EQ(titlesOf(commands), (std::vector<std::string>{"Clear unread filter", "Filter by attachment",
                                                            "Filter by sender\u2026", "Filter by needs reply"}));
    EXPECT_EQ(commands[0].group, PaletteGroup::view);
    EXPECT_EQ(commands[0].key, std::nullopt);

    // Attachment joins unread, so the count goes from 1 to 2 and the entry that clears them all
    // appears.
    filtered.filters.hasAttachment = true;
    model->query.set(filtered);
    commands = model->filterCommands();
    const PaletteCommand* clear = command(commands, "filter.clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->title, "Clear all filters");
    EXPECT_EQ(clear->keywords, std::vector<std::string>{"Reset filters"});
    EXPECT_EQ(command(commands, "filter.attachment")->title, "Clear attachment filter");

    clear->run();
    EXPECT_FALSE(model->query->filters.isActive());
}

// The entries are built once, with every filter off, and still work after earlier ones have run,
// because each runs a command by name and not a stored state.
TEST_F(ViewCommands, EachFilterCommandTogglesItsFilter) {
    show({stack(StackKind::mustSee, {"m0"})});
    const auto commands = model->filterCommands();
    EXPECT_EQ(ids(commands),
              (std::vector<std::string>{"filter.unread", "filter.attachment", "filter.from", "filter.needsReply"}))
        << "a list of threads offers every filter";
    command(commands, "filter.unread")->run();
    command(commands, "filter.attachment")->run();
    command(commands, "filter.needsReply")->run();
    const ThreadFilters& on = model->query->filters;
    EXPECT_TRUE(on.unreadOnly);
    EXPECT_TRUE(on.hasAttachment);
    EXPECT_TRUE(on.needsReply);
    // Titles are fixed when the list is built, so the new wording shows only in a freshly built
    // one.
    EXPECT_EQ(command(model->filterCommands(), "filter.needsReply")->title, "Clear needs reply filter");

    // A sender filter needs a person first, so its entry opens a tray where the others flip a
    // flag.
    command(commands, "filter.from")->run();
    ASSERT_TRUE(model->trays.tray.get());
    EXPECT_TRUE(std::holds_alternative<InboxTray::From>(model->trays.tray.get()->value)) << "a sender is asked for";
}

// The filters are read from the search text here: two terms make a count of 2, enough for
// "filter.clear", while the needs reply entry is left out.
TEST_F(ViewCommands, ASearchOffersNoNeedsReplyFilterButCountsItsTerms) {
    show({stack(StackKind::mustSee, {"m0"})});
    model->search.openSearch("is:unread has:attachment ");
    ASSERT_TRUE(model->isSearching());
    const auto commands = model->filterCommands();
    EXPECT_EQ(ids(commands), (std::vector<std::string>{"filter.unread", "filter.attachment", "filter.from",
                                                       "filter.clear"}));
    EXPECT_EQ(commands[0].title, "Clear unread filter");
}

TEST_F(ViewCommands, FoldsKeyOnlyTheSelectionsSectionAndFoldFromThePalette) {
    show({stack(StackKind::mustSee, {"m0"})});
    EXPECT_TRUE(model->foldCommands().empty()) << "one section cannot fold";

    // Built by hand because the fixture's `stack` leaves the section title empty, and the fold
    // titles are made from it.
    show({{ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice({thread("m0", now)})},
          {ThreadSection::ID::stack(StackKind::fyi), "FYI", ThreadSlice({thread("f0", now), thread("f1", now)})}});
    auto commands = model->foldCommands();
    EXPECT_EQ(ids(commands), (std::vector<std::string>{"fold.0", "fold.1"}));
    EXPECT_EQ(titlesOf(commands), (std::vector<std::string>{"Fold Must see", "Fold FYI"}));
    EXPECT_EQ(commands[0].keywords, (std::vector<std::string>{"Collapse", "Hide", "Stack"}));
    EXPECT_EQ(commands[0].key, std::nullopt) << "nothing selected";
    EXPECT_EQ(commands[1].key, std::nullopt);

    // The selected thread lies in section 1, so only that entry gets the left arrow, the key that
    // folds; section 0 is still folded by its index.
    model->selectedRow.set(rowOf("f1"));
    commands = model->foldCommands();
    EXPECT_EQ(commands[0].key, std::nullopt);
    EXPECT_EQ(commands[1].key, "\u2190");

    commands[0].run();
    // `foldCommands` reads the folds the layout was built with, so the layout must be rebuilt
    // before the new fold is sure to show in the titles.
    model->rebuildLayout();
    EXPECT_TRUE(model->collapsed->contains(ThreadSection::ID::stack(StackKind::mustSee)));
    // A folded section has no thread rows to select, so its header stands in for it and its entry
    // gets the right arrow.
    model->selectedRow.set(model->layout->rowOfHeader(0));
    commands = model->foldCommands();
    EXPECT_EQ(commands[0].title, "Unfold Must see");
    EXPECT_EQ(commands[0].keywords, (std::vector<std::string>{"Expand", "Show", "Stack"}));
    EXPECT_EQ(commands[0].key, "\u2192");
    EXPECT_EQ(commands[1].key, std::nullopt);

    show({}, ListPhase::firstSync());
    EXPECT_TRUE(model->foldCommands().empty()) << "no list of threads";
}

}  // namespace
}  // namespace velmo

// The inbox's palette commands over spaces: icons, marking places read, the spaces' order and
// removal, and making and editing spaces.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/inbox/inbox_commands_fixture.hpp"

namespace velmo {
namespace {

using SpaceCommands = InboxCommandsFixture;

// The icon and tint are fixed, as the commands read neither; `unread` counts only for marking
// read. The values go in by position, so they must follow the order of the fields in
// `SpaceSummary`.
SpaceSummary paletteSpace(std::string id, std::string name, std::int64_t unread = 0) {
    return {std::move(id), std::move(name), Icon::label, SpaceTint::none, unread};
}

// s1 has no space above it and s3 none below, so each gets one move and s2 both; with a removal
// each that makes 2 + 3 + 2 = 7.
TEST_F(SpaceCommands, OrderCommandsMoveOnlyTowardsANeighbourAndEverySpaceCanBeRemoved) {
    showSpaces({paletteSpace("s1", "Work"), paletteSpace("s2", "Home"), paletteSpace("s3", "Trips")});
    const auto commands = model->spaceOrderCommands();
    EXPECT_EQ(ids(commands),
              (std::vector<std::string>{"space.move.down.s1", "space.remove.s1", "space.move.up.s2",
                                        "space.move.down.s2", "space.remove.s2", "space.move.up.s3",
                                        "space.remove.s3"}));
    EXPECT_EQ(commands[0].title, "Move Work down");
    EXPECT_EQ(commands[1].title, "Remove Work\u2026");
    EXPECT_EQ(commands[2].title, "Move Home up");
    EXPECT_EQ(commands[2].keywords, (std::vector<std::string>{"Space", "Order", "Sort", "Edit"}));
    EXPECT_EQ(commands[2].group, PaletteGroup::editSpaces);

    // No handler is set yet, so the model reorders its own list at once: s1, s2, s3 becomes s2,
    // s1, s3.
    commands[2].run();
    ASSERT_EQ(model->sidebar->spaces.size(), 3u);
    EXPECT_EQ(model->sidebar->spaces[0].id, "s2");

    // The application's own move, which can be undone, comes first where it is set.
    std::vector<std::pair<std::string, bool>> asked;
    // The handler only records the request. That s2 stays first afterwards shows that the model
    // did not move it as well.
    model->sidebarItems.onMoveSpace = [&asked](std::string id, bool up) { asked.emplace_back(std::move(id), up); };
    command(model->spaceOrderCommands(), "space.move.down.s2")->run();
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"s2", false}}));
    EXPECT_EQ(model->sidebar->spaces[0].id, "s2");

    showSpaces({paletteSpace("s1", "Work")});
    EXPECT_EQ(ids(model->spaceOrderCommands()), std::vector<std::string>{"space.remove.s1"});
    EXPECT_EQ(ids(model->spaceIconCommands()), std::vector<std::string>{"space.icon.s1"});
}

TEST_F(SpaceCommands, RemovingAsksOnlyWhileTheSpaceIsListedAndIconsOpenTheirTray) {
    showSpaces({paletteSpace("s1", "Work"), paletteSpace("s2", "Home")});
    const auto icons = model->spaceIconCommands();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[1].title, "Change icon of Home\u2026");
    EXPECT_EQ(icons[1].keywords, (std::vector<std::string>{"Space", "Edit"}));
    icons[1].run();
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::SpaceIcon{"s2"}});
    model->trays.closeTray();

    // Built before s2 leaves the sidebar, so its removal command still exists and has to check the
    // list when it runs.
    const auto commands = model->spaceOrderCommands();
    showSpaces({paletteSpace("s1", "Work")});
    command(commands, "space.remove.s2")->run();
    EXPECT_EQ(model->trays.tray.get(), std::nullopt) << "s2 went meanwhile";
    command(commands, "space.remove.s1")->run();
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::RemoveSpace{"s1"}});
}

TEST_F(SpaceCommands, EditingCommandsNeedSpaceEditingAndTemplatesTheirProposals) {
    showSpaces({paletteSpace("s1", "Work"), paletteSpace("s2", "Home")});
    const struct {
        const char* name;
        bool editing;
        bool templates;
        std::vector<std::string> expected;
    } cases[] = {
        {"no space editing", false, true, {}},
        {"no templates", true, false,
         {"space.create.new", "space.rename.s1", "space.rules.s1", "space.rename.s2", "space.rules.s2"}},
        {"templates", true, true,
         {"space.create.new", "space.create.myTeam", "space.create.vips", "space.create.tools", "space.rename.s1",
          "space.rules.s1", "space.rename.s2", "space.rules.s2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null `spaceEditing` stands for an application that cannot edit spaces. The first case
        // turns templates on with it, to show that they add nothing alone.
        model->triageModel.spaceEditing = c.editing ? editing : nullptr;
        editing->offers = c.templates;
        EXPECT_EQ(ids(model->spaceEditingCommands()), c.expected);
        EXPECT_EQ(model->spaceIconCommands().size(), 2u);
        // Icons and order do not depend on editing. Two spaces give one move and one removal each,
        // so 4.
        EXPECT_EQ(model->spaceOrderCommands().size(), 4u);
    }
    // Relies on the last case, which leaves editing and templates on: the four ways to make a
    // space come at 0 to 3, then rename and rules of s1 at 4 and 5.
    const auto commands = model->spaceEditingCommands();
    EXPECT_EQ(commands[0].title, "New space\u2026");
    EXPECT_EQ(commands[0].keywords, (std::vector<std::string>{"Space", "Create", "Add", "Folder"}));
    EXPECT_EQ(commands[3].title, "New space from From tools\u2026");
    EXPECT_EQ(commands[3].keywords, (std::vector<std::string>{"Space", "Template", "Notifications", "Automated"}));
    EXPECT_EQ(commands[4].title, "Rename Work\u2026");
    EXPECT_EQ(commands[5].title, "Edit rules of Work\u2026");
    EXPECT_EQ(commands[5].keywords,
              (std::vector<std::string>{"Space", "Rules", "Sender", "Domain", "Account", "Label", "Edit"}));

    // A new space opens the editor without an id, and renaming opens the same tray with the id of
    // its space.
    commands[0].run();
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::SpaceEditor{}}) << "a new space";
    model->trays.closeTray();
    command(commands, "space.rename.s2")->run();
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::SpaceEditor{"s2"}});
}

TEST_F(SpaceCommands, MarkAllReadKeepsThePlacesWithUnreadMailAndNamesTheSpaceOfTheStacks) {
    // The 5 is the unread count of all mail, given apart from the spaces' own 3 and 0. That allows
    // the later step where all mail has none while Work still has 3.
    showSpaces({paletteSpace("s1", "Work", 3), paletteSpace("s2", "Home", 0)}, 5);
    auto commands = model->markAllReadCommands();
    EXPECT_EQ(ids(commands), (std::vector<std::string>{"read.all.all", "read.all.space.s1", "read.all.stack.mustSee",
                                                       "read.all.stack.fyi", "read.all.stack.low", "read.all.later"}))
        << "Home has nothing unread";
    EXPECT_EQ(commands[0].title, "Mark all as read in All");
    EXPECT_EQ(commands[0].detail, std::nullopt);
    EXPECT_EQ(commands[1].title, "Mark all as read in Work");
    EXPECT_EQ(commands[1].detail, std::nullopt);
    EXPECT_EQ(commands[4].title, "Mark all as read in Low priority");
    EXPECT_EQ(commands[4].detail, "All");
    EXPECT_EQ(commands[5].detail, "All");
    EXPECT_EQ(commands[5].group, PaletteGroup::mail);

    // The detail follows the place shown: "All" above, "Work" once s1 is the current space.
    model->showPlace(Place::space("s1"));
    showSpaces({paletteSpace("s1", "Work", 3), paletteSpace("s2", "Home", 0)}, 0);
    commands = model->markAllReadCommands();
    EXPECT_FALSE(offers(commands, "read.all.all")) << "nothing unread in all mail";
    EXPECT_EQ(command(commands, "read.all.stack.fyi")->detail, "Work");

    // Counted first, so that the check is on exactly the one list the command asks for: the unread
    // threads of s1.
    const std::size_t asked = source->lists.size();
    command(commands, "read.all.space.s1")->run();
    ASSERT_EQ(source->lists.size(), asked + 1);
    EXPECT_EQ(source->lists.back().query.spaceID, "s1");
    EXPECT_TRUE(source->lists.back().query.filters.unreadOnly);
    source->lists.back().continuation.finish();

    // The model is made anew without thread actions; unread mail alone then offers nothing.
    remake(nullptr, editing);
    showSpaces({paletteSpace("s1", "Work", 3)}, 5);
    EXPECT_TRUE(model->markAllReadCommands().empty()) << "no thread actions";
}

TEST_F(SpaceCommands, TheProviderJoinsTheseFamiliesAfterSearchInTheirOrder) {
    showSpaces({paletteSpace("s1", "Work", 3), paletteSpace("s2", "Home")}, 3);
    show({{ThreadSection::ID::stack(StackKind::mustSee), "Must see", ThreadSlice({thread("m0", now)})},
          {ThreadSection::ID::stack(StackKind::fyi), "FYI", ThreadSlice({thread("f0", now)})}});
    // The order below includes commands on a thread, such as "action.archive", so one is selected
    // first.
    model->selectedRow.set(rowOf("m0"));
    const auto joined = ids(model->paletteCommands());
    // A missing id is reported by name and then counts as after the last command, because `found`
    // is the end of the list.
    const auto position = [&joined](const std::string& id) {
        const auto found = std::find(joined.begin(), joined.end(), id);
        EXPECT_NE(found, joined.end()) << id;
        return found - joined.begin();
    };
    // One or two commands stand for each family, so this fixes the order of the families and not
    // all they contain.
    const std::vector<std::string> order{"place.space.s2", "thread.open", "action.archive", "goTo.inbox",
                                         "list.next", "search.place.trash", "filter.unread", "fold.1",
                                         "space.icon.s2", "read.all.later", "space.remove.s2", "space.create.new",
                                         "space.rules.s2"};
    for (std::size_t index = 1; index < order.size(); ++index) {
        SCOPED_TRACE(order[index]);
        EXPECT_LT(position(order[index - 1]), position(order[index]));
    }
    // The rules of the last space close the whole palette, so nothing may be joined after the
    // editing commands.
    EXPECT_EQ(joined.back(), "space.rules.s2");
}

}  // namespace
}  // namespace velmo

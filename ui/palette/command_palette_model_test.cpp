// The palette model over a real inbox model: opening, typing, announcements, moving, running,
// and what its construction wires.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_recents.hpp"

namespace velmo {
namespace {

const Calendar kPaletteYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kPaletteNow = *kPaletteYork.dateFrom({2026, 11, 2, 12, 0, 0});

std::shared_ptr<InboxModel> makePaletteInbox(ManualMainExecutor& main) {
    return InboxModel::make(InboxModel::Options{
        .source = std::make_shared<ScriptedInboxSource>(),
        .calendar = kPaletteYork,
        .locale = *Locale::named("en_US"),
        .clock = [] { return kPaletteNow; },
        .actionClock = [] { return kPaletteNow; },
        .mainExecutor = main.executor(),
    });
}

SidebarSnapshot paletteSidebar(std::vector<SpaceSummary> spaces) {
    SidebarSnapshot snapshot;
    snapshot.spaces = std::move(spaces);
    return snapshot;
}

std::vector<std::string> idsOf(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> ids;
    for (const auto& command : commands) ids.push_back(command.id);
    return ids;
}

class CommandPaletteModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        inbox = makePaletteInbox(main);
        inbox->start();
        main.runUntilIdle();
        palette = makePalette(inbox);
    }
    void TearDown() override {
        palette.reset();
        inbox.reset();
        main.runUntilNoWork();
    }

    std::unique_ptr<CommandPaletteModel> makePalette(std::shared_ptr<InboxModel> over) {
        auto made = std::make_unique<CommandPaletteModel>(CommandPaletteModel::Options{
            .inbox = std::move(over),
            .registry = registry,
            .recents = recents,
            .feedback = [this](FeedbackMoment moment) { played.push_back(moment); },
        });
        made->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        made->onChange = [this] { ++changes; };
        return made;
    }

    // A provider of extra commands the test controls, after the inbox's.
    void provide(std::vector<PaletteCommand> commands) {
        registry->registerProvider("extra", [commands](const CommandContext&) { return commands; });
    }

    ManualMainExecutor main;
    std::shared_ptr<InboxModel> inbox;
    std::shared_ptr<CommandRegistry> registry = std::make_shared<CommandRegistry>();
    std::shared_ptr<PaletteRecents> recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16);
    std::unique_ptr<CommandPaletteModel> palette;
    std::vector<std::string> announced;
    std::vector<FeedbackMoment> played;
    int changes = 0;
};

// The inbox alone offers twelve commands here: six go-to and six search commands, of which the
// inbox's is current.
TEST_F(CommandPaletteModelTest, OpensOnTheFirstCommandThatIsNotCurrentSayingNothing) {
    palette->open();
    EXPECT_TRUE(palette->isOpen.get());
    ASSERT_EQ(palette->allCommands().size(), 12u);
    EXPECT_EQ(palette->allCommands().front().id, "goTo.inbox");
    EXPECT_EQ(palette->highlightedID.get(), "goTo.stack.mustSee");
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(changes, 1);

    // Opening again changes nothing and tells nothing.
    int told = 0;
    auto subscription = palette->isOpen.subscribe([&told] { ++told; });
    palette->open();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(told, 0);
}

// Return on the place already shown does nothing a person can see: a query highlights the best
// match that is not current, and the current one only when nothing else matches.
TEST_F(CommandPaletteModelTest, AQueryHighlightsTheBestMatchThatIsNotTheCurrentPlace) {
    provide({{.id = "extra.here", .title = "Quokka place", .isCurrent = true},
             {.id = "extra.there", .title = "Quokka places"}});
    palette->open();
    palette->query.set("Quokka place");
    const auto all = palette->allCommands();
    ASSERT_GE(all.size(), 2u);
    ASSERT_EQ(all.front().id, "extra.here") << "the current place matches best";
    EXPECT_EQ(palette->highlightedID.get(), "extra.there");
    EXPECT_EQ(announced.back(), std::to_string(all.size()) + " results. Quokka places");

    provide({{.id = "extra.here", .title = "Quokka place", .isCurrent = true}});
    palette->query.set("Quokka plac");
    ASSERT_EQ(palette->allCommands().size(), 1u);
    EXPECT_EQ(palette->highlightedID.get(), "extra.here");
}

TEST_F(CommandPaletteModelTest, EachChangedQueryRebuildsAndAnnouncesOnce) {
    palette->open();
    palette->query.set("a");
    palette->query.set("ab");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(announced.size(), 2u);
    palette->query.set("ab");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(announced.size(), 2u);

    // Blanks browse, highlight the first command that is not current, and still announce.
    palette->query.set("   ");
    EXPECT_EQ(palette->highlightedID.get(), "goTo.stack.mustSee");
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced.back(), "12 results. Must see, shortcut 1");
}

TEST_F(CommandPaletteModelTest, AnnouncesNothingMatchesOrTheCountAndTheHighlightedCommand) {
    provide({{.id = "extra.zebra", .title = "Zebra crossing", .detail = "2 threads", .key = "Z"}});
    palette->open();
    palette->query.set("qqqq");
    EXPECT_TRUE(palette->sections->empty());
    EXPECT_EQ(palette->highlightedID.get(), std::nullopt);
    EXPECT_EQ(announced.back(), CommandPaletteModel::kNoMatch);
    EXPECT_EQ(announced.back(), "Nothing matches. Try a space, an account or a command.");

    palette->query.set("zebra");
    EXPECT_EQ(idsOf(palette->allCommands()), std::vector<std::string>{"extra.zebra"});
    EXPECT_EQ(announced.back(), "1 result. Zebra crossing, 2 threads, shortcut Z");
}

TEST_F(CommandPaletteModelTest, MovesStopAtTheEndsQuietly) {
    palette->open();
    const auto all = idsOf(palette->allCommands());
    palette->move(-1);
    EXPECT_EQ(palette->highlightedID.get(), all.front());
    EXPECT_EQ(palette->keyboardMoves.get(), 1);
    EXPECT_EQ(played, std::vector<FeedbackMoment>{FeedbackMoment::step});
    EXPECT_TRUE(announced.empty()) << "the row reached takes the keyboard focus, which is read";
    EXPECT_EQ(changes, 2);

    palette->move(-1);
    palette->highlight(all.back());
    palette->move(1);
    EXPECT_EQ(palette->highlightedID.get(), all.back());
    EXPECT_EQ(palette->keyboardMoves.get(), 1) << "neither end move nor the pointer counts";
    EXPECT_EQ(played.size(), 1u);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(changes, 2);
}

TEST_F(CommandPaletteModelTest, AMoveFromAHighlightNotListedTakesAnEnd) {
    palette->open();
    const auto all = idsOf(palette->allCommands());
    palette->highlightedID.set("gone");
    palette->move(-1);
    EXPECT_EQ(palette->highlightedID.get(), all.back());
    palette->highlightedID.set(std::nullopt);
    palette->move(1);
    EXPECT_EQ(palette->highlightedID.get(), all.front());

    // Without commands nothing moves.
    palette->query.set("qqqq");
    palette->move(1);
    EXPECT_EQ(palette->highlightedID.get(), std::nullopt);
    EXPECT_EQ(palette->keyboardMoves.get(), 2);
}

TEST_F(CommandPaletteModelTest, ASidebarChangeKeepsAListedHighlightAndElseChoosesAgainSilently) {
    inbox->applySidebarSnapshot(paletteSidebar({{"s1", "Home"}}));
    palette->open();
    palette->highlight("search.place.sent");
    const auto said = announced.size();
    inbox->applySidebarSnapshot(paletteSidebar({{"s1", "Home"}, {"s2", "Work"}}));
    palette->refresh();
    EXPECT_EQ(palette->highlightedID.get(), "search.place.sent");
    EXPECT_EQ(changes, 2);

    palette->highlight("place.space.s2");
    inbox->applySidebarSnapshot(paletteSidebar({{"s1", "Home"}}));
    palette->refresh();
    // All mail is shown: its command is current, so the first space's is chosen.
    EXPECT_EQ(palette->highlightedID.get(), "place.space.s1");
    EXPECT_EQ(announced.size(), said);
    EXPECT_EQ(changes, 3);
}

TEST_F(CommandPaletteModelTest, RunningClosesAndEmptiesThePaletteFirst) {
    struct Seen {
        bool isOpen = true;
        std::string query;
        bool hasSections = true;
        bool hasHighlight = true;
    };
    auto seen = std::make_shared<std::optional<Seen>>();
    provide({{.id = "extra.look", .title = "Look around", .group = PaletteGroup::app, .run = [this, seen] {
                  *seen = Seen{palette->isOpen.get(), palette->query.get(), !palette->sections->empty(),
                               palette->highlightedID.get().has_value()};
              }}});
    palette->open();
    palette->query.set("qqqq");
    palette->runHighlighted();
    EXPECT_TRUE(palette->isOpen.get()) << "nothing highlighted: the palette stays";

    palette->query.set("look");
    palette->runHighlighted();
    ASSERT_TRUE(seen->has_value());
    EXPECT_FALSE((*seen)->isOpen);
    EXPECT_EQ((*seen)->query, "");
    EXPECT_FALSE((*seen)->hasSections);
    EXPECT_FALSE((*seen)->hasHighlight);

    seen->reset();
    palette->open();
    palette->run(palette->allCommands().back());
    ASSERT_TRUE(seen->has_value());
    EXPECT_FALSE((*seen)->isOpen);
    const auto said = announced.size();
    const int told = changes;
    palette->close();
    EXPECT_EQ(announced.size(), said);
    EXPECT_EQ(changes, told);
}

TEST_F(CommandPaletteModelTest, TheToDoPanePrefersThreadCommandsWithoutAThread) {
    provide({{.id = "extra.general", .title = "Archive"},
             {.id = "extra.thread", .title = "Archived", .scope = PaletteCommand::Scope::thread}});
    palette->open();
    palette->query.set("archive");
    EXPECT_EQ(palette->allCommands().front().id, "extra.general");

    const auto list = storedTodoList(main.executor());
    showLocalTodos(*list, {listedTodo("t1")});
    list->place.set(TodoPlace::todos);
    list->selectedID.set("t1");
    inbox->todos.set(list);
    palette->query.set("archive ");
    EXPECT_EQ(palette->allCommands().front().id, "extra.thread");
}

TEST_F(CommandPaletteModelTest, RegistersTheInboxInPlaceHeldWeaklyAndAttachesTheRecents) {
    registry->registerProvider("later", [](const CommandContext&) { return std::vector<PaletteCommand>{}; });
    inbox->applySidebarSnapshot(paletteSidebar({{"s1", "Home"}}));
    inbox->showPlace(Place::space("s1"));
    EXPECT_EQ(recents->places(), (std::vector<Place>{Place::space("s1"), Place::all()}));

    auto next = makePaletteInbox(main);
    auto second = makePalette(next);
    // The new inbox's commands stand where the old ones stood, and the old inbox is no longer heard.
    // (A command's action holds its inbox while the command exists.)
    EXPECT_EQ(registry->commands({}).size(), 12u);
    inbox->showPlace(Place::all());
    EXPECT_EQ(recents->places().front(), Place::space("s1"));

    second.reset();
    next.reset();
    EXPECT_TRUE(registry->commands({}).empty()) << "the provider holds the inbox weakly";
}

}  // namespace
}  // namespace velmo

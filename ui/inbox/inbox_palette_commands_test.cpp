// The inbox's palette commands that move the user: places, go-to, the list and the accounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

// Must stay above kPlaceNow, which is computed from it: namespace-scope values in one source file
// are initialized in the order they are written.
const Calendar kPlaceYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kPlaceNow = *kPlaceYork.dateFrom({2026, 11, 2, 12, 0, 0});

// The first part of the id is the account, fixed to "a", so tests tell threads apart by the second
// part alone.
ThreadSummary placeThread(std::string id) {
    ThreadSummary made;
    made.id = {"a", std::move(id)};
    made.subject = "Subject";
    made.lastDate = kPlaceNow;
    return made;
}

// Keeps order and duplicates, so comparing against a full list checks which commands exist, where
// they stand and that none appears twice.
std::vector<std::string> commandIDs(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> ids;
    for (const auto& command : commands) ids.push_back(command.id);
    return ids;
}

// Returns a pointer into the caller's vector, or null when no id matches. It is valid only as long
// as that vector; with a temporary, that means until the end of the full expression.
const PaletteCommand* findCommand(const std::vector<PaletteCommand>& commands, const std::string& id) {
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&id](const PaletteCommand& command) { return command.id == id; });
    return found == commands.end() ? nullptr : &*found;
}

// Gives each test a started model with a scripted source, a fixed time and a main executor the
// test drives by hand, so no result depends on the real clock or on thread timing.
class InboxPaletteCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = kPlaceYork,
            .locale = *Locale::named("en_US"),
            .clock = [] { return kPlaceNow; },
            .actionClock = [] { return kPlaceNow; },
            .mainExecutor = main.executor(),
        });
        model->start();
        // Runs the work that start() queued, so the tests begin from a settled model and not
        // halfway through its startup.
        main.runUntilIdle();
    }
    void TearDown() override {
        // The fixture lets go of its model first, then the executor is drained so that work still
        // queued gets run before the fixture is destroyed.
        model.reset();
        main.runUntilNoWork();
    }

    // Applies the snapshot straight to the model without going through the source. Both lists are
    // replaced together, so a call naming only spaces also clears the accounts of an earlier call.
    void showSidebar(std::vector<SpaceSummary> spaces, std::vector<AccountSummary> accounts) {
        SidebarSnapshot snapshot;
        snapshot.spaces = std::move(spaces);
        snapshot.accounts = std::move(accounts);
        model->applySidebarSnapshot(std::move(snapshot));
    }

    // Declared before the model, so it is destroyed after it: members go in reverse order.
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

// Walks both sides of the early return in placeCommands, then the limit on digit keys.
TEST_F(InboxPaletteCommandsTest, PlacesNeedASpaceOrTwoAccountsAndKeyOnlyTheFirstNineSpaces) {
    showSidebar({}, {listedAccount("a", "ann@example.com")});
    EXPECT_TRUE(model->placeCommands().empty());

    // One space is enough for the list to appear, yet the single account still gets no entry.
    showSidebar({{"s1", "Home"}}, {listedAccount("a", "ann@example.com")});
    EXPECT_EQ(commandIDs(model->placeCommands()), (std::vector<std::string>{"place.all", "place.space.s1"}));

    std::vector<SpaceSummary> spaces;
    // Twelve spaces go past the nine that have a digit. With All in front and no accounts the list
    // holds 1 + 12 = 13 commands.
    for (int n = 1; n <= 12; ++n) spaces.push_back({"s" + std::to_string(n), "Space " + std::to_string(n)});
    showSidebar(spaces, {});
    const auto commands = model->placeCommands();
    ASSERT_EQ(commands.size(), 13u);
    EXPECT_EQ(commands[0].key, "Ctrl+0");
    EXPECT_EQ(commands[0].keywords,
              (std::vector<std::string>{"Everything", "Spaces", "Accounts", "Show", "Clear account", "Mail"}));
    EXPECT_TRUE(commands[0].isCurrent);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // All sits at index 0, so space n is at index n.
        const PaletteCommand& space = commands[static_cast<std::size_t>(n)];
        EXPECT_EQ(space.title, "Space " + std::to_string(n));
        // The edge lies between n = 9, which reads Ctrl+9, and n = 10, which has no key.
        EXPECT_EQ(space.key, n <= 9 ? std::optional("Ctrl+" + std::to_string(n)) : std::nullopt);
        EXPECT_EQ(space.place, Place::space("s" + std::to_string(n)));
        EXPECT_EQ(space.group, PaletteGroup::spaces);
        EXPECT_FALSE(space.isCurrent);
    }
}

TEST_F(InboxPaletteCommandsTest, AccountsReadTheirShortNameOrAddressAndOnlyTheFilteredOneIsCurrent) {
    showSidebar({{"s1", "Home"}},
                {listedAccount("a", "ann@example.com", std::string("Ann")), listedAccount("b", "ann@mail.example.org")});
    // The query is copied, changed and set back as a whole. Setting both a space and an account is
    // deliberate here: the account must win, leaving the space unmarked.
    ThreadQuery filtered = model->query.get();
    filtered.spaceID = "s1";
    filtered.accountID = "b";
    model->query.set(std::move(filtered));

    const auto commands = model->placeCommands();
    EXPECT_EQ(commandIDs(commands), (std::vector<std::string>{"place.all", "place.space.s1", "place.account.a",
                                                              "place.account.b"}));
    const PaletteCommand& named = commands[2];
    EXPECT_EQ(named.title, "Ann");
    EXPECT_EQ(named.detail, "ann@example.com");
    EXPECT_EQ(named.keywords, (std::vector<std::string>{"ann@example.com", "Ann", "Account", "Go to"}));
    EXPECT_EQ(named.group, PaletteGroup::accounts);
    const PaletteCommand& plain = commands[3];
    // Without a short name the title is already the address, so the detail stays empty instead of
    // repeating it.
    EXPECT_EQ(plain.title, "ann@mail.example.org");
    EXPECT_EQ(plain.detail, std::nullopt);
    EXPECT_EQ(plain.keywords, (std::vector<std::string>{"ann@mail.example.org", "mail", "Account", "Go to"}));

    // Collects every marked id instead of checking one command, so a second mark on All or on the
    // space would fail the test.
    std::vector<std::string> current;
    for (const auto& command : commands) {
        if (command.isCurrent) current.push_back(command.id);
    }
    EXPECT_EQ(current, std::vector<std::string>{"place.account.b"});
}

TEST_F(InboxPaletteCommandsTest, APlaceCommandShowsItsPlace) {
    showSidebar({{"s1", "Home"}}, {});
    std::vector<Place> entered;
    // Records only the place moved to, so the final comparison checks the order of the two moves
    // and that no other change was announced.
    auto subscription = model->onPlaceChange.subscribe([&entered](const Place&, const Place& to) { entered.push_back(to); });
    // The temporary list lives until the end of this statement, so the found pointer is still
    // valid while run() executes.
    findCommand(model->placeCommands(), "place.space.s1")->run();
    EXPECT_EQ(model->query->spaceID, "s1");
    findCommand(model->placeCommands(), "place.all")->run();
    EXPECT_EQ(entered, (std::vector<Place>{Place::space("s1"), Place::all()}));
}

TEST_F(InboxPaletteCommandsTest, GoToOffersAllSixWithTheShownDestinationCurrent) {
    auto commands = model->goToCommands();
    EXPECT_EQ(commandIDs(commands),
              (std::vector<std::string>{"goTo.inbox", "goTo.stack.mustSee", "goTo.stack.fyi", "goTo.stack.low",
                                        "goTo.later", "goTo.needsReply"}));
    EXPECT_EQ(commands[1].key, "1");
    EXPECT_EQ(commands[3].key, "3");
    EXPECT_EQ(commands[3].title, "Low priority");
    EXPECT_TRUE(commands[0].isCurrent);

    // Index 2 is the FYI stack. The list is then built again, because isCurrent is fixed when a
    // command is made and the old entries would still mark the inbox.
    commands[2].run();
    commands = model->goToCommands();
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::fyi));
    EXPECT_FALSE(commands[0].isCurrent);
    EXPECT_TRUE(commands[2].isCurrent);

    commands[5].run();
    EXPECT_TRUE(model->goToCommands()[5].isCurrent);
    // Opening the search takes the mark from needs reply even though no other go-to command was
    // run.
    model->search.openSearch();
    EXPECT_FALSE(model->goToCommands()[5].isCurrent) << "not while a search runs";
}

// Covers the states in which listCommands offers nothing as well as the two that offer something.
TEST_F(InboxPaletteCommandsTest, ListCommandsFollowWhatTheListShows) {
    const struct {
        const char* name;
        std::optional<ListPhase> phase;
        bool withThreads;
        // The threads case has to stay last: the checks after the loop use the state it leaves
        // behind.
        std::vector<std::string> expected;
    } cases[] = {
        {"waiting", std::nullopt, false, {}},
        {"first sync", ListPhase::firstSync(), false, {}},
        {"failed", ListPhase::failed(), false, {"mail.retry"}},
        {"empty", ListPhase::ready(false), false, {}},
        {"threads", ListPhase::ready(false), true, {"list.next", "list.previous"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ThreadSection> sections;
        if (c.withThreads) {
            sections.push_back({ThreadSection::ID::stack(StackKind::mustSee), "Must see",
                                ThreadSlice(std::vector<ThreadSummary>{placeThread("t1"), placeThread("t2")})});
        }
        // Sections are copied here and moved into the layout on the next line, so the order of
        // these two lines matters. Both get the same rows, keeping the model's two views of the
        // list in agreement.
        model->sections.set(sections);
        model->layout.set(ThreadListLayout(std::move(sections), {}, std::nullopt, kPlaceNow, kPlaceYork));
        model->phase.set(c.phase);
        EXPECT_EQ(commandIDs(model->listCommands()), c.expected);
    }
    const auto commands = model->listCommands();
    EXPECT_EQ(commands[0].key, "J");
    EXPECT_EQ(commands[1].key, "K");

    // A list command brings the keyboard and the focus ring to the list before it moves.
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    // The region and the ring start from the opposite values, so the checks below can pass only if
    // running the command changed them.
    model->showsFocusRing.set(false);
    commands[0].run();
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_TRUE(model->showsFocusRing.get());
    // Nothing was selected before, so the first move down lands on the first row, not the second.
    EXPECT_EQ(model->selectedRowThread()->id.threadID, "t1");

    // The failed state drops the two moves, which puts the retry command at index 0.
    model->phase.set(ListPhase::failed());
    EXPECT_EQ(model->listCommands()[0].key, "Enter");
}

TEST_F(InboxPaletteCommandsTest, AccountCommandsStepWithoutWrapping) {
    showSidebar({}, {listedAccount("a", "ann@example.com")});
    EXPECT_TRUE(model->accountCommands().empty());

    // No account is chosen yet, so there is a next one but no previous one.
    showSidebar({}, {listedAccount("a", "ann@example.com"), listedAccount("b", "bob@example.com")});
    auto commands = model->accountCommands();
    EXPECT_EQ(commandIDs(commands), (std::vector<std::string>{"account.choose", "account.next"}));
    EXPECT_EQ(commands[0].title, "Switch account\u2026");
    EXPECT_EQ(commands[0].key, "G");
    EXPECT_EQ(commands[1].key, ".");

    // The same command object is run twice, since it steps from the account chosen at that moment:
    // first to a, then to b.
    commands[1].run();
    commands[1].run();
    EXPECT_EQ(model->query->accountID, "b");
    commands = model->accountCommands();
    // At the last account the next entry is gone, and index 1 now holds the previous one.
    EXPECT_EQ(commandIDs(commands), (std::vector<std::string>{"account.choose", "account.previous"}));
    EXPECT_EQ(commands[1].key, ",");

    // Choosing does not change the account by itself; it opens a tray.
    commands[0].run();
    EXPECT_TRUE(model->trays.tray.get().has_value());
}

TEST_F(InboxPaletteCommandsTest, TheProviderJoinsTheFamiliesInOrder) {
    showSidebar({{"s1", "Home"}}, {listedAccount("a", "ann@example.com"), listedAccount("b", "bob@example.com")});
    const auto ids = commandIDs(model->paletteCommands());
    // An id that is not in the list gets the position ids.size(), past every real one, so a
    // missing left-hand id fails its comparison.
    const auto position = [&ids](const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) - ids.begin();
    };
    // Each comparison takes an id from one family and one from a later family, which pins the
    // order of the joins without listing every command.
    EXPECT_LT(position("place.account.b"), position("goTo.inbox"));
    EXPECT_LT(position("goTo.needsReply"), position("account.choose"));
    EXPECT_LT(position("account.next"), position("search.open"));
    EXPECT_LT(position("search.place.trash"), position("space.icon.s1"));
    // Without space editing the spaces' order and removal come last.
    EXPECT_EQ(ids.back(), "space.remove.s1");
}

// The space stays set while the account is added, so the change of place shows which of the two
// wins. No row is selected and no thread is open, so the context has no thread to name.
TEST_F(InboxPaletteCommandsTest, TheContextNamesTheAccountBeforeTheSpace) {
    showSidebar({{"s1", "Home"}}, {});
    ThreadQuery query = model->query.get();
    query.spaceID = "s1";
    query.destination = Destination::later();
    model->query.set(query);
    EXPECT_EQ(model->commandContext().place, Place::space("s1"));
    EXPECT_EQ(model->commandContext().destination, Destination::later());
    query.accountID = "a";
    model->query.set(query);
    EXPECT_EQ(model->commandContext().place, Place::account("a"));
    EXPECT_FALSE(model->commandContext().thread().has_value());
}

}  // namespace
}  // namespace velmo

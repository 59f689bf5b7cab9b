/*
 * Runs the sidebar's items through a whole inbox model, with a source and thread actions that
 * record what they are asked. Tests call the model's sidebar items, check the state that changes
 * at once, then run the manual main executor to let saves, removals and mark-read tasks reach the
 * recorders. The fixture starts each test with three spaces, s1, s2 and s3, and tests that need
 * others replace the sidebar snapshot. Mark-read tests play the source's part themselves, by
 * yielding a snapshot into the opened list or finishing it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

using Item = SidebarMenu::Item;
using Target = SidebarMenu::Target;

// Keeps the orders and removals the model hands it.
class OrderRecordingSource final : public ScriptedInboxSource {
public:
    // Completes without suspending, so the recorded orders show in which sequence the saves
    // reached the source.
    asio::awaitable<void> setSpaceOrder(std::vector<std::string> spaceIDs) override {
        orders.push_back(std::move(spaceIDs));
        co_return;
    }
    asio::awaitable<void> removeSpace(std::string spaceID) override {
        removals.push_back(std::move(spaceID));
        co_return;
    }
    std::vector<std::vector<std::string>> orders;
    std::vector<std::string> removals;
};

// Records each action and answers it at once, unchanged.
class RecordingMarkActions final : public ThreadActions {
public:
    // One request as it arrived: the action and its threads in the order given, which the
    // mark-read test compares.
    struct Call {
        ThreadAction action;
        std::vector<ThreadID> threads;
    };
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        calls.push_back({std::move(action), std::move(threads)});
        // The tests here look at the request, not at its effect, so the outcome reports no change.
        co_return ThreadActionOutcome::unchanged();
    }
    asio::awaitable<bool> undo(ThreadActionReceipt) override { co_return false; }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        // Returns the stream's half of the pair and lets the other go; no test in this group feeds
        // failures.
        return AsyncStream<std::vector<ThreadActionFailure>>::make().first;
    }
    asio::awaitable<void> retry(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> dismiss(std::vector<std::string>) override { co_return; }
    std::vector<Call> calls;
};

// The icon and tint are the same for each space, so spaces differ by id, name and unread count
// alone.
SpaceSummary sidebarSpace(std::string id, std::string name, std::int64_t unread) {
    return {std::move(id), std::move(name), Icon::label, SpaceTint::none, unread};
}

// The first part of the id is fixed to "a", which is why the expected thread ids below are written
// as {"a", "f0"}.
ThreadSummary unreadOrNot(std::string id, bool unread) {
    ThreadSummary made;
    made.id = {"a", std::move(id)};
    made.isUnread = unread;
    return made;
}

// The title stays empty, because gathering unread threads looks at the rows and not at the
// sections' names.
ThreadSection sectionOf(StackKind stack, std::vector<ThreadSummary> threads) {
    return {ThreadSection::ID::stack(stack), "", ThreadSlice(std::move(threads))};
}

// "open rename | removeSpace": the items' raw names, "|" for a separator.
std::string menuText(const std::vector<SidebarMenu::Entry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        if (!text.empty()) text += " ";
        // An entry without an item is a separator. The blank goes before each part but the first,
        // so separators are spaced like items and an empty menu gives an empty string.
        text += entry.item ? std::string(rawValue(*entry.item)) : "|";
    }
    return text;
}

// Holds the model and the doubles it was made with. The doubles stay reachable through the
// fixture's own pointers, so a test can switch services on the model and still read what was
// recorded.
class SidebarItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = source,
            .actions = actions,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = editing,
            .mainExecutor = main.executor(),
        });
        // Collects what would be read out, in order, so a test can check both the words and that
        // nothing was said.
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        // The counts cover both cases for marking read: s1 and s2 have unread mail and s3 has
        // none. Being first, middle and last, they cover the limits of moving too.
        showSpaces({sidebarSpace("s1", "Work", 3), sidebarSpace("s2", "Home", 2), sidebarSpace("s3", "Trips", 0)});
    }
    void TearDown() override {
        // The model goes first; the executor then runs until the tasks left behind have ended, so
        // none is carried past the test.
        model.reset();
        main.runUntilNoWork();
    }

    // Replaces the whole snapshot directly, not through the sidebar's edits, so nothing is saved
    // and the recorded orders stay empty. The total for all mail is set apart from the spaces'
    // counts and need not be their sum.
    void showSpaces(std::vector<SpaceSummary> spaces, std::int64_t allUnread = 5) {
        SidebarSnapshot snapshot;
        snapshot.spaces = std::move(spaces);
        snapshot.allUnreadCount = allUnread;
        model->sidebar.set(std::move(snapshot));
    }
    [[nodiscard]] std::vector<std::string> shownOrder() const {
        std::vector<std::string> ids;
        for (const auto& space : model->sidebar->spaces) ids.push_back(space.id);
        return ids;
    }

    // Declared first and therefore destroyed last, after the model and the doubles that may still
    // use its executor.
    ManualMainExecutor main;
    std::shared_ptr<OrderRecordingSource> source = std::make_shared<OrderRecordingSource>();
    std::shared_ptr<InstantSpaceEditing> editing = std::make_shared<InstantSpaceEditing>();
    std::shared_ptr<RecordingMarkActions> actions = std::make_shared<RecordingMarkActions>();
    std::shared_ptr<InboxModel> model;
    std::vector<std::string> spoken;
};

// Each case sets the services and the sidebar, then compares the whole menu as text, so an item
// too many, one missing or a wrong order fails alike.
TEST_F(SidebarItemsTest, MenusShowWhatTheServicesAndTheSidebarAllow) {
    struct Case {
        const char* name;
        bool editing;
        bool templates;
        bool actions;
        bool oneSpace;
        // Changes the count of all mail only. The last space keeps its own 0 and does not offer
        // markAllRead although this is 5 there.
        std::int64_t allUnread;
        Target target;
        const char* expected;
    };
    // Used by two cases: one offers markAllRead with an all-mail count of 0, since a stack is not
    // judged by a count, and the other loses it with the thread actions.
    const Target fyi = Target::destination(Destination::stack(StackKind::fyi));
    const Case cases[] = {
        {"a middle space with unread mail", true, true, true, false, 5, Target::space("s2"),
         "open rename changeIcon editRules markAllRead moveUp moveDown | removeSpace"},
        {"the only space", true, true, true, true, 5, Target::space("s1"),
         "open rename changeIcon editRules markAllRead | removeSpace"},
        {"no space editing", false, true, true, false, 5, Target::space("s2"),
         "open changeIcon markAllRead moveUp moveDown | removeSpace"},
        {"the last space, nothing unread", true, true, true, false, 5, Target::space("s3"),
         "open rename changeIcon editRules moveUp | removeSpace"},
        {"no thread actions", true, true, false, false, 5, Target::space("s1"),
         "open rename changeIcon editRules moveDown | removeSpace"},
        {"a space the sidebar does not list", true, true, true, false, 5, Target::space("gone"), ""},
        {"the empty area", true, true, true, false, 5, Target::emptySpace(),
         "newSpace newSpaceFromMyTeam newSpaceFromVIPs newSpaceFromTools showAllMail"},
        {"the empty area without templates", true, false, true, false, 5, Target::emptySpace(),
         "newSpace showAllMail"},
        {"the empty area without space editing", false, true, true, false, 5, Target::emptySpace(), "showAllMail"},
        {"all mail with unread mail", true, true, true, false, 5, Target::all(), "open markAllRead"},
        {"all mail read", true, true, true, false, 0, Target::all(), "open"},
        {"a stack, all mail read", true, true, true, false, 0, fyi, "open markAllRead"},
        {"a stack without thread actions", true, true, false, false, 5, fyi, "open"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Set anew for each case, because all cases share one model and a service removed by one
        // would otherwise be missing in the next.
        model->triageModel.spaceEditing = test.editing ? editing : nullptr;
        editing->offers = test.templates;
        model->triageModel.actions = test.actions ? actions : nullptr;
        if (test.oneSpace) {
            // With a single space there is neither a place above nor one below, so both moves
            // disappear from the menu.
            showSpaces({sidebarSpace("s1", "Work", 3)}, test.allUnread);
        } else {
            showSpaces({sidebarSpace("s1", "Work", 3), sidebarSpace("s2", "Home", 2), sidebarSpace("s3", "Trips", 0)},
                       test.allUnread);
        }
        EXPECT_EQ(menuText(model->sidebarItems.sidebarMenuEntries(test.target)), test.expected);
    }
}

TEST_F(SidebarItemsTest, OpenCarriesTheKeyOfItsSpaceStackOrAllMail) {
    std::vector<SpaceSummary> ten;
    // The ids count from 0 and the keys from 1, so s8 is the ninth space with key "9" and s9 is
    // the tenth, one past the last key.
    for (int i = 0; i < 10; ++i) ten.push_back(sidebarSpace("s" + std::to_string(i), "Space", 0));
    showSpaces(ten);
    // The flag in a key is true for spaces and all mail and left at its default for stacks, so the
    // same digit can stand for a space and for a stack.
    const struct {
        const char* name;
        Item item;
        Target target;
        std::optional<SidebarMenu::Key> expected;
    } cases[] = {
        {"the first space", Item::open, Target::space("s0"), SidebarMenu::Key{"1", true}},
        {"the ninth space", Item::open, Target::space("s8"), SidebarMenu::Key{"9", true}},
        {"the tenth space", Item::open, Target::space("s9"), std::nullopt},
        {"an unknown space", Item::open, Target::space("gone"), std::nullopt},
        {"must see", Item::open, Target::destination(Destination::stack(StackKind::mustSee)), SidebarMenu::Key{"1"}},
        {"FYI", Item::open, Target::destination(Destination::stack(StackKind::fyi)), SidebarMenu::Key{"2"}},
        {"low", Item::open, Target::destination(Destination::stack(StackKind::low)), SidebarMenu::Key{"3"}},
        {"the inbox", Item::open, Target::destination(Destination::inbox()), std::nullopt},
        {"later", Item::open, Target::destination(Destination::later()), std::nullopt},
        {"all mail", Item::open, Target::all(), SidebarMenu::Key{"0", true}},
        {"the empty area", Item::open, Target::emptySpace(), std::nullopt},
        {"another item", Item::rename, Target::space("s0"), std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(model->sidebarItems.sidebarMenuKey(test.item, test.target), test.expected);
    }
}

// Performs the items one after another on one model, so later steps start from the state the
// earlier ones left.
TEST_F(SidebarItemsTest, EachItemGoesWhereItSays) {
    model->sidebarItems.performSidebarItem(Item::open, Target::space("s2"));
    EXPECT_EQ(model->query->spaceID, "s2");
    // An unlisted space is refused, and the query must still name s2 from the step before.
    model->sidebarItems.performSidebarItem(Item::open, Target::space("gone"));
    EXPECT_EQ(model->query->spaceID, "s2");

    // Put in the list first, because opening a destination takes the keyboard to the sidebar only
    // from there.
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    model->sidebarItems.performSidebarItem(Item::open, Target::destination(Destination::stack(StackKind::low)));
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::low));
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::sidebar);
    model->sidebarItems.performSidebarItem(Item::open, Target::all());
    // Opening all mail has to clear the space that was opened at the start.
    EXPECT_EQ(model->query->spaceID, std::nullopt);

    // Reads the editor's state at the time of the call and requires an open editor, as it
    // dereferences it.
    const auto editorFocus = [&] { return model->triageModel.spaceEditor.get()->focus; };
    model->sidebarItems.performSidebarItem(Item::rename, Target::space("s1"));
    EXPECT_EQ(model->trays.tray.get(), InboxModel::Tray{InboxTray::SpaceEditor{"s1"}});
    EXPECT_EQ(editorFocus(), SpaceEditorState::Field::name);
    model->sidebarItems.performSidebarItem(Item::editRules, Target::space("s1"));
    // Renaming and editing rules open the same editor, so the focused field is what tells the two
    // apart.
    EXPECT_EQ(editorFocus(), SpaceEditorState::Field::rule);
    model->sidebarItems.performSidebarItem(Item::changeIcon, Target::space("s3"));
    EXPECT_EQ(model->trays.tray.get(), InboxModel::Tray{InboxTray::SpaceIcon{"s3"}});
    model->sidebarItems.performSidebarItem(Item::removeSpace, Target::space("s3"));
    EXPECT_EQ(model->trays.tray.get(), InboxModel::Tray{InboxTray::RemoveSpace{"s3"}});
    EXPECT_TRUE(model->sidebarItems.hasSpace("s3"));  // only the tray's confirmation removes it

    model->sidebarItems.performSidebarItem(Item::newSpace, Target::emptySpace());
    EXPECT_EQ(model->trays.tray.get(), InboxModel::Tray{InboxTray::SpaceEditor{}});
    EXPECT_EQ(model->triageModel.spaceEditor.get(), SpaceEditorState{});
    model->sidebarItems.performSidebarItem(Item::newSpaceFromVIPs, Target::emptySpace());
    // The proposal is asked for in a task, so it is recorded only once the main executor has run.
    main.runUntilIdle();
    EXPECT_EQ(editing->proposals, std::vector<SpaceTemplate>{SpaceTemplate::vips});

    model->sidebarItems.performSidebarItem(Item::showAllMail, Target::emptySpace());
    // Asserted rather than expected, because the next line dereferences the session.
    ASSERT_TRUE(model->search.session.get());
    EXPECT_EQ(model->search.session.get()->text, "in:all ");

    // Disabled items do nothing.
    model->search.closeSearch();
    // Taken after the search has closed, so the comparison below sees only what the refused items
    // might change.
    const ThreadQuery before = model->query.get();
    // s1 is the first space and cannot go up; the items after it are refused for their own
    // reasons, the last one because the editing service is taken away first.
    model->sidebarItems.performSidebarItem(Item::moveUp, Target::space("s1"));
    model->sidebarItems.performSidebarItem(Item::writingNotes, Target::space("s1"));
    model->sidebarItems.performSidebarItem(Item::open, Target::emptySpace());
    model->triageModel.spaceEditing = nullptr;
    model->sidebarItems.performSidebarItem(Item::rename, Target::space("s1"));
    EXPECT_EQ(model->query.get(), before);
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s1", "s2", "s3"}));
    // A rename that slipped through would have opened the editor's tray.
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
}

TEST_F(SidebarItemsTest, AMoveReturnsTheOrderBeforeItAndThatOrderRestoresTheSidebar) {
    // The three refusals: the first space going up, the last going down and an id the sidebar does
    // not list. None of them may reach the source, which the comparison of saved orders below
    // confirms.
    EXPECT_EQ(model->sidebarItems.moveSpace("s1", true), std::nullopt);
    EXPECT_EQ(model->sidebarItems.moveSpace("s3", false), std::nullopt);
    EXPECT_EQ(model->sidebarItems.moveSpace("gone", true), std::nullopt);

    // s2 is at position 1 and swaps with position 0. What comes back is the order before the swap,
    // not the new one.
    const auto previous = model->sidebarItems.moveSpace("s2", true);
    EXPECT_EQ(previous, (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s2", "s1", "s3"}));
    model->sidebarItems.setSpaceOrder(*previous);
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s1", "s2", "s3"}));
    main.runUntilIdle();
    // Both the move and its undo are saved, in that sequence: the undo is an ordinary change of
    // order to the source.
    EXPECT_EQ(source->orders,
              (std::vector<std::vector<std::string>>{{"s2", "s1", "s3"}, {"s1", "s2", "s3"}}));

    // Listed spaces first (unknown ids skipped), the rest in their order; the current order saves
    // nothing.
    model->sidebarItems.setSpaceOrder({"s3", "gone", "s2", "s3"});
    // s3 and s2 are placed as listed, "gone" and the repeated s3 are passed over, and s1 follows
    // as the space not named.
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s3", "s2", "s1"}));
    // Naming s3 and s2 leaves s1 last, and naming none keeps everything in place. Both give the
    // present order, so neither adds a save.
    model->sidebarItems.setSpaceOrder({"s3", "s2"});
    model->sidebarItems.setSpaceOrder({});
    main.runUntilIdle();
    // The move, its undo and the one real reordering since.
    EXPECT_EQ(source->orders.size(), 3u);
    EXPECT_EQ(source->orders.back(), (std::vector<std::string>{"s3", "s2", "s1"}));

    // With the application's undoable editor the item asks it instead of moving.
    std::vector<std::pair<std::string, bool>> asked;
    model->sidebarItems.onMoveSpace = [&asked](std::string spaceID, bool up) {
        asked.emplace_back(std::move(spaceID), up);
    };
    // s2 stands in the middle of s3, s2, s1, so the move is allowed; an item that is refused would
    // never reach the callback.
    model->sidebarItems.performSidebarItem(Item::moveDown, Target::space("s2"));
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"s2", false}}));
    // The callback here only notes the request, so an unchanged order shows that the item did not
    // move the space as well.
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s3", "s2", "s1"}));
}

TEST_F(SidebarItemsTest, RemovingTheShownSpaceGoesToAllMailFirstThenDropsItAndSaysSo) {
    model->showPlace(Place::space("s2"));
    // Notes at the moment the place changes whether s2 is still listed, which the final state
    // could not show.
    std::vector<bool> listedWhenLeft;
    auto leaving = model->onPlaceChange.subscribe(
        [&](const Place&, const Place&) { listedWhenLeft.push_back(model->sidebarItems.hasSpace("s2")); });

    model->sidebarItems.removeSpace("s2");
    EXPECT_EQ(model->currentPlace(), Place::all());
    // One entry means one change of place, and true means the space was left before it was
    // dropped.
    EXPECT_EQ(listedWhenLeft, std::vector<bool>{true});
    EXPECT_EQ(shownOrder(), (std::vector<std::string>{"s1", "s3"}));
    // The announcement uses the space's name, Home, and not its id.
    EXPECT_EQ(spoken, std::vector<std::string>{"Removed Home"});
    main.runUntilIdle();
    // The source is told in a task, so this is checked after the executor has run, unlike the
    // sidebar and the announcement.
    EXPECT_EQ(source->removals, std::vector<std::string>{"s2"});

    model->sidebarItems.removeSpace("gone");
    main.runUntilIdle();
    // Removing an unlisted space stops at the lookup: nothing more is said and nothing more
    // reaches the source.
    EXPECT_EQ(spoken.size(), 1u);
    EXPECT_EQ(source->removals.size(), 1u);

    // Asked from elsewhere: the tray opens for a known space and its confirmation removes it.
    model->sidebarItems.askToRemoveSpace("gone");
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    model->sidebarItems.askToRemoveSpace("s3");
    model->sidebarItems.confirmSpaceRemoval();
    // Confirming closes the tray itself; the test does not.
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(shownOrder(), std::vector<std::string>{"s1"});
    // s3 was not the shown space, so removing it leaves the place as it was.
    EXPECT_EQ(model->currentPlace(), Place::all());
    model->trays.openTray(InboxModel::Tray{InboxTray::SpaceIcon{"s1"}});
    model->sidebarItems.confirmSpaceRemoval();
    // The open tray is the icon tray, which also names s1. Confirming must go by the kind of tray
    // and leave that space alone.
    EXPECT_TRUE(model->sidebarItems.hasSpace("s1"));
}

TEST_F(SidebarItemsTest, MarkAllReadAsksForTheUnreadThreadsOfThePlace) {
    // The shown query has a space, an account and a search, so the expected queries can tell which
    // of the three each target takes over.
    model->query.set(ThreadQuery{.spaceID = "s2", .accountID = "a", .search = ThreadSearch{"x"}});
    ThreadQuery unread;
    unread.filters.unreadOnly = true;
    // A space target names its own space and takes neither the shown account nor the search.
    ThreadQuery ofSpace = unread;
    ofSpace.spaceID = "s1";
    // A destination stays within the shown space s2 and account "a", and again without the search.
    ThreadQuery ofStack = unread;
    ofStack.spaceID = "s2";
    ofStack.accountID = "a";
    ofStack.destination = Destination::later();
    EXPECT_EQ(model->sidebarItems.markAllReadQuery(Target::space("s1")), ofSpace);
    EXPECT_EQ(model->sidebarItems.markAllReadQuery(Target::destination(Destination::later())), ofStack);
    // For all mail just the unread filter remains, even though a space is shown.
    EXPECT_EQ(model->sidebarItems.markAllReadQuery(Target::all()), unread);
    EXPECT_EQ(model->sidebarItems.markAllReadQuery(Target::space("gone")), std::nullopt);
    EXPECT_EQ(model->sidebarItems.markAllReadQuery(Target::emptySpace()), std::nullopt);
}

TEST_F(SidebarItemsTest, MarkAllReadMarksTheUnreadThreadsOfTheFirstSnapshotAsAUserAction) {
    // Something to redo is put in place beforehand, because a user action clears it. That makes
    // the last check of this test tell a user action from a silent one.
    model->triageModel.redoable.set(RedoableAction{ThreadAction::archive(), {}});
    model->sidebarItems.performSidebarItem(Item::markAllRead, Target::destination(Destination::stack(StackKind::fyi)));
    // The list is opened during the call itself, before the executor runs, so it can be inspected
    // at once and fed below.
    ASSERT_EQ(source->lists.size(), 1u);
    EXPECT_EQ(source->lists[0].query.destination, Destination::stack(StackKind::fyi));
    EXPECT_TRUE(source->lists[0].query.filters.unreadOnly);
    ThreadListSnapshot first;
    // f0 and l0 are unread and f1 is read. The second section shows that gathering goes past the
    // first one and keeps the list's order.
    first.sections = {sectionOf(StackKind::fyi, {unreadOrNot("f0", true), unreadOrNot("f1", false)}),
                      sectionOf(StackKind::low, {unreadOrNot("l0", true)})};
    source->lists[0].continuation.yield(first);

    // Gathering runs on worker and blocking threads, so the main executor can be idle while work
    // is still under way. The wait is therefore for the recorded call, with a limit of ten
    // seconds.
    ASSERT_TRUE(main.runUntil([&] { return !actions->calls.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(actions->calls[0].action, ThreadAction::markRead());
    EXPECT_EQ(actions->calls[0].threads, (std::vector<ThreadID>{{"a", "f0"}, {"a", "l0"}}));
    // The entry set at the start is gone, as it should be after an action of the user's own.
    EXPECT_EQ(model->triageModel.redoable.get(), std::nullopt);
}

TEST_F(SidebarItemsTest, MarkAllReadWithNothingUnreadOrNoSnapshotPerformsNothing) {
    // Opens two lists, one for each way of finding nothing: a snapshot without unread rows and a
    // stream that ends before any snapshot.
    model->sidebarItems.markAllRead(Target::destination(Destination::stack(StackKind::mustSee)));
    model->sidebarItems.markAllRead(Target::all());
    ASSERT_EQ(source->lists.size(), 2u);
    ThreadListSnapshot allRead;
    allRead.sections = {sectionOf(StackKind::mustSee, {unreadOrNot("m0", false)})};
    source->lists[0].continuation.yield(allRead);
    // Ends the second list with nothing yielded, so its task gets an empty result instead of
    // waiting on.
    source->lists[1].continuation.finish();
    // Both tasks hold the main context until they end.
    main.runUntilNoWork();
    EXPECT_TRUE(actions->calls.empty());

    model->triageModel.actions = nullptr;
    model->sidebarItems.markAllRead(Target::all());
    main.runUntilIdle();
    // Still the two from before: without thread actions the call returns before it opens a list.
    EXPECT_EQ(source->lists.size(), 2u);
}

}  // namespace
}  // namespace velmo

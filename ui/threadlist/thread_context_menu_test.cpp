/*
 * Tests the thread list's context menu: which lines it offers for a row, and what a chosen line
 * does to the model, the thread actions, the reading pane and the clipboard. Each test fills the
 * model through `show`, builds menus with `menuAt`, and then reads the lines or calls `perform`.
 * Archiving and replying finish as work on the fixture's main executor, so a test drains it with
 * `main.runUntilIdle()` before it looks at `service->calls` or `pane->performed`. Row numbers come
 * from `rowOf`, which needs the thread to be shown already.
 */
#include "ui/threadlist/thread_context_menu.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clipboard/in_memory_clipboard.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

using MenuItem = ThreadContextMenu::Item;

// A reading pane that replies, and keeps what it was asked to do on which thread.
class RecordingPaneActions final : public ThreadPaneActionPerforming {
public:
    std::set<ThreadPaneAction> supportedActions() const override {
        return {ThreadPaneAction::reply, ThreadPaneAction::replyAll, ThreadPaneAction::forward};
    }
    asio::awaitable<void> perform(ThreadPaneAction action, ThreadID thread, std::optional<std::string>) override {
        // Recorded when the coroutine runs, not when it is made: an `asio::awaitable` starts
        // lazily, so the list stays as it was until the executor gets to it. Only the thread's id
        // string is kept; the optional text is dropped.
        performed.emplace_back(action, thread.threadID);
        co_return;
    }
    std::vector<std::pair<ThreadPaneAction, std::string>> performed;
};

class ThreadContextMenuTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        // The base goes first, so that the model assigned here, with a pane that replies, is the
        // one the tests work on.
        remake(true);
    }
    void TearDown() override {
        // Comes before the base teardown, so that the scripted service finishes while the fixture
        // still stands.
        service->finishAll();
        ListRebuildFixture::TearDown();
    }
    // Puts a new model in place of the current one, with the recording pane or with none at all.
    // Nothing shown or selected before carries over, so a test that calls this again must call
    // `show` again. Both clocks read the fixture's `now` through `this` at each call, and do not
    // keep the time at which the model was made.
    void remake(bool replies) {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .paneActions = replies ? pane : nullptr,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [this] { return now; },
            .mainExecutor = main.executor(),
        });
        // The thread actions are not among the options and have to be set on every new model;
        // without them no row gets a menu.
        model->triageModel.actions = service;
    }
    // Writes a selection straight into the model: the set's first row as `selectedRow`, and the
    // whole set as `extendedRows` only from two rows on. Thus {"t0", "t1"} extends over both rows,
    // while a single id leaves `extendedRows` empty. `ids` must not be empty, because the first
    // row is dereferenced.
    void select(const std::vector<std::string>& ids) {
        RowSet rows;
        for (const auto& id : ids) rows.insert(rowOf(id));
        model->selectedRow.set(*rows.begin());
        model->triageModel.extendedRows.set(rows.size() > 1 ? rows : RowSet{});
    }
    // The rectangle is the place the menu belongs to, and the snooze test expects it back as the
    // tray's origin. The fixture's `now` is what the age of a login code is measured against.
    [[nodiscard]] std::optional<ThreadContextMenu> menuAt(Row row, bool copyCode = false) const {
        return ThreadContextMenu::make(*model, row, copyCode, Rect{{10, 20}, {300, 56}}, now);
    }
    // A separator is listed as "-", so one comparison checks the titles, their order and their
    // grouping.
    [[nodiscard]] std::vector<std::string> titles(const ThreadContextMenu& menu) const {
        std::vector<std::string> listed;
        for (const auto& line : menu.lines) listed.push_back(line.isSeparator() ? "-" : line.title);
        return listed;
    }
    // Gives the ids in the order the service received them. `at` throws when there was no such
    // call, so the tests assert the number of calls first.
    [[nodiscard]] std::vector<std::string> sentIDs(std::size_t call) const {
        std::vector<std::string> ids;
        for (const auto& id : service->calls.at(call).threads) ids.push_back(id.threadID);
        return ids;
    }

    std::shared_ptr<ScriptedThreadActions> service = std::make_shared<ScriptedThreadActions>();
    std::shared_ptr<RecordingPaneActions> pane = std::make_shared<RecordingPaneActions>();
    std::shared_ptr<InMemoryClipboard> clipboard = std::make_shared<InMemoryClipboard>();
};

TEST_F(ThreadContextMenuTest, AnUnselectedRowBesideASelectionGetsTheOneThreadMenu) {
    // The participant's address is what Copy sender address needs; `includesMe` and the
    // `onSendAgain` hook below are there for the Send again line.
    auto withSender = thread("t2", now - std::chrono::hours(1));
    withSender.participants = {{"Ann", "ann@example.com"}};
    withSender.includesMe = true;
    model->onSendAgain = [](ThreadID) {};
    show({section(StackKind::mustSee, {thread("t0", now - std::chrono::minutes(5)),
                                       thread("t1", now - std::chrono::minutes(6)), withSender})});
    select({"t0", "t1"});

    const auto menu = menuAt(rowOf("t2"));
    ASSERT_TRUE(menu);
    // The clicked row is not part of the selection, so the menu captures it alone and leaves t0
    // and t1 out.
    EXPECT_EQ(menu->rows, RowSet{rowOf("t2")});
    EXPECT_EQ(titles(*menu),
              (std::vector<std::string>{"Open", "-", "Reply", "Reply all", "Forward", "-", "Send again", "-",
                                        "Archive", "Trash", "Mark as unread", "Snooze", "-", "Copy sender address",
                                        "Copy subject"}));
    // The keys as this desktop writes them, beside the toolkit's accelerators.
    const std::vector<std::tuple<MenuItem, std::string, std::string>> keys{
        {MenuItem::open, "ISO_Enter", "Enter"},   {MenuItem::reply, "r", "R"},         {MenuItem::replyAll, "<Shift>r", "Shift+R"},
        {MenuItem::trash, "Delete", "Delete"}, {MenuItem::snooze, "s", "S"},        {MenuItem::markUnread, "u", "U"}};
    for (const auto& [item, accelerator, label] : keys) {
        SCOPED_TRACE(std::string(rawName(item)));
        // Asserted before the key is dereferenced, since an item may have no line and a line may
        // have no key, as Send again shows below.
        ASSERT_TRUE(menu->line(item) && menu->line(item)->key);
        EXPECT_EQ(menu->line(item)->key->accelerator, accelerator);
        EXPECT_EQ(menu->line(item)->key->label, label);
    }
    EXPECT_FALSE(menu->line(MenuItem::sendAgain)->key);
}

TEST_F(ThreadContextMenuTest, ARowInsideTheSelectionActsOnAllOfItWithoutTheOneThreadItems) {
    auto first = thread("t0", now - std::chrono::minutes(5));
    // With an address on t0, the missing Copy sender address line below comes from the number of
    // rows and not from a lack of data.
    first.participants = {{"Ann", "ann@example.com"}};
    // Only t0 can be unsubscribed from, and the click lands on t1: one such thread in the
    // selection is enough for the line.
    first.canUnsubscribe = true;
    // One space has to exist for Add to space to be listed, as this model has no other way to
    // offer it.
    model->sidebar.set(SidebarSnapshot{.spaces = {SpaceSummary{.id = "s1", .name = "Work"}}});
    show({section(StackKind::mustSee, {first, thread("t1", now - std::chrono::minutes(6)),
                                       thread("t2", now - std::chrono::minutes(7))})});
    select({"t0", "t1"});

    const auto menu = menuAt(rowOf("t1"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rows, (RowSet{rowOf("t0"), rowOf("t1")}));
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Archive", "Trash", "Mark as unread", "Snooze", "Add to space",
                                                       "-", "Unsubscribe"}));

    // The captured rows are acted on, whatever the selection has become since.
    model->selectRow(rowOf("t2"), false);
    menu->perform(MenuItem::archive, *model, {});
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::archive());
    EXPECT_EQ(sentIDs(0), (std::vector<std::string>{"t0", "t1"}));
}

// Every thread acted on decides the read item and the unsubscribe offer, not the first 200.
TEST_F(ThreadContextMenuTest, OneUnreadOrUnsubscribableThreadFarIntoALongSelectionCounts) {
    std::vector<ThreadSummary> threads;
    for (int i = 0; i < 250; ++i) threads.push_back(thread("t" + std::to_string(i), now - std::chrono::minutes(i + 1)));
    // Indices 219 and 230 both lie past the first 200 threads, so a check that stopped there would
    // find neither the unread thread nor the one to unsubscribe from.
    threads[219].isUnread = true;
    threads[230].canUnsubscribe = true;
    show({section(StackKind::mustSee, threads)});
    RowSet all;
    for (const auto& each : threads) all.insert(rowOf(each.id.threadID));
    model->selectedRow.set(*all.begin());
    model->triageModel.extendedRows.set(all);

    const auto menu = menuAt(rowOf("t3"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->threads.size(), 250u);
    // One unread thread among 250 is enough to turn the read item into its mark-as-read form,
    // which takes the place of the other one.
    EXPECT_TRUE(menu->offers(MenuItem::markRead));
    EXPECT_FALSE(menu->offers(MenuItem::markUnread));
    EXPECT_TRUE(menu->offers(MenuItem::unsubscribe));
    // The same test as the U key's.
    EXPECT_TRUE(model->triageModel.triageHasUnread());
}

TEST_F(ThreadContextMenuTest, OptionalItemsFollowTheirConditions) {
    // The age of the code decides: at 2 minutes it is still offered, at 20 minutes no longer, so
    // the limit lies somewhere between the two.
    auto fresh = thread("fresh", now - std::chrono::minutes(2));
    fresh.loginCode = "123456";
    auto expired = thread("expired", now - std::chrono::minutes(20));
    expired.loginCode = "654321";
    auto untitled = thread("untitled", now - std::chrono::minutes(30));
    untitled.subject.clear();
    // An empty name with an address still allows the address to be copied, while the cleared
    // subject leaves nothing for Copy subject.
    untitled.participants = {{"", "bob@example.com"}};
    show({section(StackKind::mustSee, {fresh, expired, untitled})});

    struct Case {
        std::string id;
        bool copyAction;
        bool copyCode;
        bool copySender;
        bool copySubject;
    };
    // The first two cases use the same thread and differ only in the copy-code action, so a fresh
    // code alone does not bring the line. The expired case has the action but a code that is too
    // old.
    for (const Case& test : {Case{"fresh", true, true, false, true}, Case{"fresh", false, false, false, true},
                             Case{"expired", true, false, false, true}, Case{"untitled", true, false, true, false}}) {
        SCOPED_TRACE(test.id + (test.copyAction ? " with a copy-code action" : ""));
        const auto menu = menuAt(rowOf(test.id), test.copyAction);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->offers(MenuItem::copyCode), test.copyCode);
        EXPECT_EQ(menu->offers(MenuItem::copySenderAddress), test.copySender);
        EXPECT_EQ(menu->offers(MenuItem::copySubject), test.copySubject);
        EXPECT_FALSE(menu->offers(MenuItem::sendAgain));  // no send-again hook
        EXPECT_FALSE(menu->offers(MenuItem::addToSpace));  // no spaces, none can be made
    }

    // Where no reply opens anywhere to be written, a pane that can reply offers no reply group either.
    const auto unwritable = ThreadContextMenu::make(*model, rowOf("fresh"), false, Rect{{10, 20}, {300, 56}}, now, false);
    ASSERT_TRUE(unwritable);
    // The same row without the last argument does offer Reply, so the refusal below comes from
    // that argument alone.
    EXPECT_TRUE(menuAt(rowOf("fresh"))->offers(MenuItem::reply));
    for (const auto item : {MenuItem::reply, MenuItem::replyAll, MenuItem::forward}) EXPECT_FALSE(unwritable->offers(item));
    EXPECT_TRUE(unwritable->offers(MenuItem::open));

    // A pane that cannot reply offers no reply group.
    remake(false);
    // The new model starts without a list, so the thread is shown again before its row is looked
    // up.
    show({section(StackKind::mustSee, {fresh})});
    const auto menu = menuAt(rowOf("fresh"));
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->offers(MenuItem::reply));
    EXPECT_FALSE(menu->offers(MenuItem::forward));
}

TEST_F(ThreadContextMenuTest, HeadersOfferToArchiveWhatTheyHoldAndFootersOfferNothing) {
    // At 30 hours m0 falls on the day before the fixture's `now`, which gives its date header the
    // word "yesterday". The older threads lie 50 to 61 hours back, in another section.
    auto mustSee = section(StackKind::mustSee, {thread("m0", now - std::chrono::hours(30))});
    mustSee.title = "Must see";
    std::vector<ThreadSummary> older;
    for (int i = 0; i < 12; ++i) older.push_back(thread("f" + std::to_string(i), now - std::chrono::hours(50 + i)));
    show({mustSee, section(StackKind::fyi, {}), section(StackKind::low, older)});
    const auto& layout = model->layout.get();
    const Row header = *layout.rowOfHeader(0);
    // A date header stands directly above the first thread of its group, so the row before m0 is
    // that header and not the section's.
    const Row dateHeader = rowOf("m0") - 1;

    const auto sectionMenu = menuAt(header);
    ASSERT_TRUE(sectionMenu);
    EXPECT_EQ(titles(*sectionMenu), std::vector<std::string>{"Archive all in Must see"});
    EXPECT_EQ(sectionMenu->line(MenuItem::archiveSection)->key->label, "A");
    const auto dateMenu = menuAt(dateHeader);
    ASSERT_TRUE(dateMenu);
    EXPECT_EQ(titles(*dateMenu), std::vector<std::string>{"Archive all from yesterday"});
    // A section with no threads, and a footer row, offer nothing.
    EXPECT_FALSE(menuAt(*layout.rowOfHeader(1)));
    // Makes sure that the last row really is a footer; otherwise the next check could pass for
    // some other kind of row without a menu.
    ASSERT_TRUE(std::holds_alternative<ThreadListLayout::Item::FooterRow>(layout.item(layout.count() - 1).value));
    EXPECT_FALSE(menuAt(layout.count() - 1));

    dateMenu->perform(MenuItem::archiveDateGroup, *model, {});
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(sentIDs(0), std::vector<std::string>{"m0"});

    // Without thread actions there is no menu at all.
    model->triageModel.actions = nullptr;
    EXPECT_FALSE(menuAt(rowOf("m0")));
}

TEST_F(ThreadContextMenuTest, ReplyOpensTheThreadFirstAndRepliesOnTheNextTurn) {
    show({section(StackKind::mustSee, {thread("t0", now - std::chrono::minutes(5)),
                                       thread("t1", now - std::chrono::minutes(6))})});
    // Another thread is opened first, so that replying to t1 has to change the open thread.
    model->selectRow(rowOf("t0"), true);
    main.runUntilIdle();
    const auto menu = menuAt(rowOf("t1"));
    ASSERT_TRUE(menu && menu->offers(MenuItem::replyAll));

    // Work for the next turn is caught here and not run, which lets the test look at the state
    // between opening the thread and replying.
    std::vector<std::function<void()>> queued;
    menu->perform(MenuItem::replyAll, *model,
                  {.nextTurn = [&queued](std::function<void()> work) { queued.push_back(std::move(work)); }});
    // Selection and open thread have changed by the time `perform` returns, before any queued work
    // has run.
    EXPECT_EQ(model->selectedRow.get(), rowOf("t1"));
    ASSERT_TRUE(model->openThread.get());
    EXPECT_EQ(model->openThread.get()->id.threadID, "t1");
    // Draining the executor must not bring the reply out: it waits in `queued` alone.
    main.runUntilIdle();
    EXPECT_TRUE(pane->performed.empty());
    ASSERT_EQ(queued.size(), 1u);
    queued.front()();
    // The queued work starts the reply, and this drain lets the pane's coroutine run to its
    // record.
    main.runUntilIdle();
    EXPECT_EQ(pane->performed, (std::vector<std::pair<ThreadPaneAction, std::string>>{{ThreadPaneAction::replyAll, "t1"}}));

    // Without a turn of its own, the reply is posted to the model's main executor.
    menuAt(rowOf("t0"))->perform(MenuItem::forward, *model, {});
    // Still one, because the forward is only posted; the drain that follows brings the count to
    // two.
    EXPECT_EQ(pane->performed.size(), 1u);
    main.runUntilIdle();
    ASSERT_EQ(pane->performed.size(), 2u);
    EXPECT_EQ(pane->performed.back(), std::make_pair(ThreadPaneAction::forward, std::string("t0")));
}

TEST_F(ThreadContextMenuTest, CopiesGoToTheGivenClipboardAndTraysOpenBesideTheRow) {
    auto first = thread("t0", now - std::chrono::minutes(5));
    // With two participants, the copy must take the first one's address, Ann's, and not Bob's.
    first.participants = {{"Ann", "ann@example.com"}, {"Bob", "bob@example.com"}};
    first.loginCode = "123456";
    show({section(StackKind::mustSee, {first, thread("t1", now - std::chrono::minutes(6))})});
    const auto menu = menuAt(rowOf("t0"), true);
    ASSERT_TRUE(menu);
    std::vector<std::pair<Row, std::string>> codes;
    // The login code goes through a hook that receives the row and the thread id, whereas address
    // and subject are written to the clipboard by the menu's own action.
    const ThreadContextMenu::Services services{
        .clipboard = clipboard,
        .copyCode = [&codes](Row row, const ThreadID& id) { codes.emplace_back(row, id.threadID); }};

    menu->perform(MenuItem::copySenderAddress, *model, services);
    EXPECT_EQ(clipboard->text(), "ann@example.com");
    menu->perform(MenuItem::copySubject, *model, services);
    EXPECT_EQ(clipboard->text(), "About t0");
    menu->perform(MenuItem::copyCode, *model, services);
    EXPECT_EQ(codes, (std::vector<std::pair<Row, std::string>>{{rowOf("t0"), "t0"}}));

    // Snooze opens a tray in place of acting at once. It also selects the row, which nothing in
    // this test had done before.
    menu->perform(MenuItem::snooze, *model, services);
    ASSERT_TRUE(model->trays.tray.get());
    EXPECT_EQ(*model->trays.tray.get(), InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(model->trays.trayOrigin.get(), (Rect{{10, 20}, {300, 56}}));
    EXPECT_EQ(model->selectedRow.get(), rowOf("t0"));
}

}  // namespace
}  // namespace velmo

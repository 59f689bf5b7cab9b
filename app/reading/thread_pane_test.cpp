/*
 * Drives the reading pane through its models in a real GTK window and checks what it shows,
 * scrolls, focuses and exposes to assistive technologies. The fixture keeps one inbox model, one
 * window and one pane; a test creates the pane, presents it, then sets values on the model and
 * iterates the main loop until the widgets have followed. Presenting matters, because mapping the
 * pane installs the after-frame hook: from then on a selection reaches the pane model a frame
 * later, while a pane that was never shown follows at once. Focus tests also count frames, since
 * GTK moves the focus late.
 */
#include "app/reading/thread_pane.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/brand_views.hpp"
#include "app/design/key_hint.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/reading/after_frame_scheduler.hpp"
#include "app/reading/message_cards.hpp"
#include "app/reading/open_thread.hpp"
#include "app/reading/thread_column.hpp"
#include "app/reading/thread_empty_state.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

// The thread belongs to account "a", the id the header test later lists and names, so the account
// part of the participants line can be found for it.
ThreadSummary summary(const std::string& id) {
    ThreadSummary made;
    made.id = {"a", id};
    made.subject = "Subject " + id;
    made.participants = {{"Ada", "ada@example.com"}};
    return made;
}

ThreadMessage message(const std::string& id) {
    ThreadMessage made;
    made.id = id;
    return made;
}

// Cards of a fixed height, enough to make a thread of three scroll.
constexpr int kCardHeight = 400;
// Ignores the item, so the column's geometry is known beforehand: three cards take 1200 points in
// a window that is 500 high by default, which leaves room to bring the second one to the top.
std::unique_ptr<Gtk::Widget> fixedCard(const ThreadItem&, ThreadPaneModel&, const ThreadWording&,
                                       Observable<std::optional<LinkTarget>>&) {
    auto card = std::make_unique<Gtk::DrawingArea>();
    card->set_content_height(kCardHeight);
    return card;
}

class ThreadPaneTest : public testing::Test {
protected:
    // The window lets its content go before the pane is destroyed, and the pane goes before the
    // fixture's reference to the model it subscribes to. The executor runs last, to finish
    // whatever work is still queued while it exists.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        pane.reset();
        model.reset();
        main.runUntilNoWork();
    }
    // Each call gives a separate model on the fixture's one source and one executor, so a test can
    // hold a second inbox beside `model` and still have its work drained in TearDown.
    std::shared_ptr<InboxModel> makeModel() {
        return InboxModel::make({
            .source = source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
    }
    // Waits on `pane`, not on `content`, so the pane has to be created and placed inside the
    // content before this is called. Once it returns the pane is mapped and has its hook
    // installed.
    void present(Gtk::Widget& content, int width = 700, int height = 500) {
        window.set_decorated(false);
        window.set_default_size(width, height);
        window.set_child(content);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return pane->get_mapped() && pane->get_width() > 0; }));
    }
    // The pane beside `list`, a button standing in for the thread list, in `row`, with the window's
    // frames counted from then on (ended by stopCountingFrames).
    void presentBesideAList(Gtk::Box& row, Gtk::Button& list, ThreadCardMaker cards) {
        row.append(list);
        pane = std::make_unique<ThreadPane>(model, std::nullopt, std::move(cards));
        row.append(*pane);
        present(row);
        frames = 0;
        // Added after the window is presented. Returning true keeps the callback, and a tick
        // callback keeps GTK's frames coming even when nothing needs a redraw, so a wait for
        // frames does not stall on an idle window.
        ticks = window.add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
            ++frames;
            return true;
        });
    }
    void stopCountingFrames() { window.remove_tick_callback(ticks); }
    // GTK moves the focus of a removed widget after a frame's paint: two frames later it has.
    void waitTwoFrames() {
        // Works only while the tick callback is installed. Started at frame 7, it returns at frame
        // 9 or later; without the callback the count would stand still and the wait would fail.
        const int from = frames;
        ASSERT_TRUE(iterateMainLoopUntil([&] { return frames >= from + 2; }));
    }
    // Opens the thread the way a selection does, and waits for the pane to show it.
    void openAndWait(const std::string& id) {
        // The wait compares ids because openThread() is already set when one thread replaces
        // another: from t1 to t2 a plain null check would pass at once, with t1 still showing.
        model->openThread.set(summary(id));
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            const auto* open = pane->openThread();
            return open && open->threadID().threadID == id;
        }));
    }
    // The open thread's messages m1, m2, m3 (or fewer), each an open card.
    void fillMessages(int count) {
        std::vector<ThreadMessage> messages;
        std::vector<ThreadItem> items;
        for (int index = 1; index <= count; ++index) {
            messages.push_back(message("m" + std::to_string(index)));
            items.push_back({ThreadItem::Open{messages.back(), true}});
        }
        // The messages give the header its count and the items give the column its cells, so both
        // are set. The items are written by hand as open messages, without the folding rule, so
        // three messages make three cells.
        model->threadPane->messages.set(std::move(messages));
        model->threadPane->items.set(std::move(items));
    }
    // Needs an open thread. A result of 0 means the cell is at the top edge of the scroll area,
    // rounded so that a fraction of a point does not matter. An id without a cell reads as
    // -1000000, which satisfies neither a wait for 0 nor one for a positive top.
    double topOf(const std::string& id) {
        auto& open = *pane->openThread();
        return std::round(open.column().topOf(id, open.scroller()).value_or(-1e6));
    }

    // The order of the members matters: `model` is initialised by makeModel(), which reads
    // `source` and `main`, so both must be declared before it, and GTK's start comes before the
    // window.
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model = makeModel();
    Gtk::Window window;
    std::unique_ptr<ThreadPane> pane;
    int frames = 0;
    guint ticks = 0;
};

// Each step changes one value the header is read from, so a value the header does not follow
// leaves it stale at that step.
TEST_F(ThreadPaneTest, TheHeaderFollowsEachValueItIsReadFrom) {
    // The thread names space s1 from the start, but no sidebar snapshot lists that space yet. Its
    // name can therefore appear only when the second step lists it, which shows that the header
    // follows the sidebar and not just the thread.
    pane = std::make_unique<ThreadPane>(model, std::nullopt);
    present(*pane);
    model->phase.set(ListPhase::ready(false));
    ThreadSummary inSpace = summary("t1");
    inSpace.spaceIDs = {"s1"};
    model->openThread.set(inSpace);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pane->openThread() != nullptr; }));
    ThreadColumn& column = pane->openThread()->column();
    SidebarSnapshot two;
    two.accounts = {{.id = "a", .email = "ann@acme.com"}, {.id = "b", .email = "bob@globex.com"}};
    SidebarSnapshot listingWork = two;
    listingWork.spaces = {SpaceSummary{.id = "s1", .name = "Work"}};
    // A copy, so the id and the space stay the same and the last step changes nothing but the
    // subject.
    ThreadSummary renamed = inSpace;
    renamed.subject = "Renamed";
    const struct {
        const char* name;
        std::function<void()> change;
        const char* subject;
        std::vector<std::string> parts;
    } steps[] = {
        {"a second account is listed", [&] { model->applySidebarSnapshot(two); }, "Subject t1", {"Ada", "acme"}},
        {"the thread's space is listed", [&] { model->applySidebarSnapshot(listingWork); }, "Subject t1",
         {"Ada", "Work", "acme"}},
        {"the account is given a name", [&] { model->accountNames.set({{"a", "Personal"}}); }, "Subject t1",
         {"Ada", "Work", "Personal"}},
        {"its messages load", [&] { fillMessages(3); }, "Subject t1", {"Ada", "3\u00a0messages", "Work", "Personal"}},
        {"its subject changes", [&] { model->threadPane->thread.set(renamed); }, "Renamed",
         {"Ada", "3\u00a0messages", "Work", "Personal"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(column.subject().get_text().raw(), step.subject);
        EXPECT_EQ(column.participants().line().parts, step.parts);
    }
}

TEST_F(ThreadPaneTest, ThreeSelectionsInOnePassShowTheLastThreadOnceAfterTheListPainted) {
    Gtk::Box row(Gtk::Orientation::HORIZONTAL, 0);
    Gtk::DrawingArea list;  // stands in for the thread list
    int listDraws = 0;
    list.set_content_width(100);
    list.set_draw_func([&](const Cairo::RefPtr<Cairo::Context>&, int, int) { ++listDraws; });
    row.append(list);
    pane = std::make_unique<ThreadPane>(model, std::nullopt);
    row.append(*pane);
    present(row);
    ASSERT_TRUE(model->afterFrame) << "the pane installs the after-frame hook when it is shown";
    EXPECT_EQ(ThreadPane::currentPane(), model->threadPane);

    struct Shown {
        std::optional<std::string> thread;
        int listDraws = 0;
    };
    std::vector<Shown> shown;
    const Subscription watching = model->threadPane->thread.subscribe([&] {
        const auto& thread = model->threadPane->thread.get();
        shown.push_back({thread ? std::optional(thread->id.threadID) : std::nullopt, listDraws});
    });
    const int drawsBefore = listDraws;
    list.queue_draw();
    // The three selections are made without returning to the main loop, so no frame can fall
    // between them. Nothing may have reached the pane model by the next line.
    for (const char* id : {"t1", "t2", "t3"}) model->openThread.set(summary(id));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(pane->content(), ThreadPane::Content::empty) << "the pass of the selection still shows what it showed";

    ASSERT_TRUE(iterateMainLoopUntil([&] { return !shown.empty(); }));
    // One entry, not three: t1 and t2 were replaced before the frame came and never reached the
    // pane model. Had the list been painted once before, its count would have to be 2 or more in
    // this entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].thread, "t3");
    EXPECT_GT(shown[0].listDraws, drawsBefore) << "the list's new selection is painted first";
    EXPECT_EQ(pane->content(), ThreadPane::Content::thread);
    EXPECT_EQ(pane->openThread()->column().subject().get_text().raw(), "Subject t3");
}

TEST_F(ThreadPaneTest, AnUpdateForAModelThatIsGoneDoesNothing) {
    pane = std::make_unique<ThreadPane>(model, std::nullopt);
    present(*pane);
    auto other = makeModel();
    // This model has no pane in a window to install the hook, so it is set by hand. That puts its
    // update into the shared scheduler, which follows the pane that is shown.
    other->afterFrame = scheduleAfterFrame;
    const std::shared_ptr<ThreadPaneModel> otherPane = other->threadPane;
    other->openThread.set(summary("t9"));
    ASSERT_EQ(AfterFrameScheduler::shared().pendingCount(), 1u);
    const std::weak_ptr<InboxModel> weak = other;
    other.reset();
    // The expired pointer proves that the pending update does not keep the model alive. The pane
    // model is held separately in `otherPane`, so that its thread can still be read afterwards.
    ASSERT_TRUE(weak.expired());

    // Asks for a frame of the shown pane, which lets the scheduler work off what is pending. The
    // update has to leave the queue without storing t9.
    pane->queue_draw();
    ASSERT_TRUE(iterateMainLoopUntil([] { return AfterFrameScheduler::shared().pendingCount() == 0; }));
    EXPECT_EQ(otherPane->thread.get(), std::nullopt);
}

TEST_F(ThreadPaneTest, ChoosesTheToDoPaneTheEmptyStateOrTheOpenThread) {
    const struct {
        const char* name;
        bool todoPlace;
        bool todoModel;
        bool openThread;
        ThreadPane::Content expected;
    } cases[] = {
        {"nothing open", false, true, false, ThreadPane::Content::empty},
        {"a to-do place", true, true, false, ThreadPane::Content::todos},
        {"a to-do place without a to-do model", true, false, false, ThreadPane::Content::empty},
        {"a to-do place with a thread open", true, true, true, ThreadPane::Content::thread},
        {"a thread open", false, true, true, ThreadPane::Content::thread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Never shown, so without the after-frame hook: the pane model follows at once.
        auto fresh = makeModel();
        ThreadPane shown(fresh, std::nullopt);
        if (c.todoModel) {
            auto list = storedTodoList(main.executor());
            if (c.todoPlace) list->place.set(TodoPlace::today);
            fresh->todos.set(list);
        }
        if (c.openThread) fresh->openThread.set(summary("t1"));
        EXPECT_EQ(shown.content(), c.expected);
        // The slot is a member that exists in every state, so its parent tells whether it shows.
        // The other two contents are created when chosen and released when left, so for them the
        // pointer is enough.
        EXPECT_EQ(shown.todoSlot().get_parent() != nullptr, c.expected == ThreadPane::Content::todos);
        EXPECT_EQ(shown.emptyState() != nullptr, c.expected == ThreadPane::Content::empty);
        EXPECT_EQ(shown.openThread() != nullptr, c.expected == ThreadPane::Content::thread);
    }
}

// No composer window opens from the empty pane yet, so it offers no key for a new mail.
TEST_F(ThreadPaneTest, TheEmptyPaneOffersOnlyTheKeysThatAct) {
    ThreadPane shown(makeModel(), std::nullopt);
    ASSERT_NE(shown.emptyState(), nullptr);
    std::vector<std::string> labels;
    // Labels and keys are read as two flat lists in the order they stand: "Move" has J and K,
    // "Open" has Enter and "Stacks" has 1, 2 and 3.
    for (const auto& label : shown.emptyState()->hintLabels()) labels.push_back(label->get_text());
    EXPECT_EQ(labels, (std::vector<std::string>{"Move", "Open", "Stacks"}));
    std::vector<std::string> keys;
    for (const auto& key : shown.emptyState()->keyHints()) keys.push_back(key->key());
    EXPECT_EQ(keys, (std::vector<std::string>{"J", "K", "Enter", "1", "2", "3"}));
}

TEST_F(ThreadPaneTest, ScrollRequestsPutTheMessageAtTheTopEveryTimeAndANewThreadStartsAtTheTop) {
    int cardsMade = 0;
    // Counts every card the pane asks for, whichever column it is for, so the end of the test can
    // tell whether a change of thread built cards again.
    const ThreadCardMaker counting = [&](const ThreadItem& item, ThreadPaneModel& shown, const ThreadWording& wording,
                                         Observable<std::optional<LinkTarget>>& link) {
        ++cardsMade;
        return fixedCard(item, shown, wording, link);
    };
    pane = std::make_unique<ThreadPane>(model, std::nullopt, counting);
    present(*pane);
    openAndWait("t1");
    auto* open = pane->openThread();
    fillMessages(3);
    // Having three cells is not enough, since they exist before they are laid out. Only when m3
    // stands below m2 have they been given positions that a scroll request can use.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return open->column().cells().size() == 3 && topOf("m3") > topOf("m2"); }));

    model->threadPane->requestScroll("m2");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return topOf("m2") == 0; }));
    // The tracker heard the new geometry: m2 fills the viewport's top.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->threadPane->visibleMessageIDs.get().count("m2") == 1; }));
    EXPECT_EQ(model->threadPane->visibleMessageIDs.get().count("m1"), 0u);
    ASSERT_TRUE(model->threadPane->mapFocus.get());
    // Positions count from 0, so m2 is at index 1 of m1, m2, m3. With m2 at the top the focus has
    // to lie from 1.0 up to, but not including, 2.0.
    EXPECT_GE(*model->threadPane->mapFocus.get(), 1.0);
    EXPECT_LT(*model->threadPane->mapFocus.get(), 2.0);

    // Asked again for the same message after the reader scrolled away: it scrolls again.
    open->scroller().get_vadjustment()->set_value(0);
    // Back at the start m2 stands at least 400 points down, below the first card. Waiting for that
    // makes the next wait for 0 prove a new scroll and not the position left from the first
    // request.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return topOf("m2") > 0; }));
    model->threadPane->requestScroll("m2");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return topOf("m2") == 0; }));

    // An id the column does not hold changes nothing.
    const double before = open->scroller().get_vadjustment()->get_value();
    model->threadPane->requestScroll("nowhere");
    // Nothing is expected to move, so there is no change to wait for. The test requests a frame
    // and waits until the frame counter has passed its present value, giving a wrong scroll the
    // time to show.
    open->queue_draw();
    const auto frames = gdk_frame_clock_get_frame_counter(gtk_widget_get_frame_clock(GTK_WIDGET(open->gobj())));
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        return gdk_frame_clock_get_frame_counter(gtk_widget_get_frame_clock(GTK_WIDGET(open->gobj()))) > frames;
    }));
    EXPECT_EQ(open->scroller().get_vadjustment()->get_value(), before);

    // Another thread gets a scroll area of its own, at the top; the open thread's view stays.
    const Gtk::ScrolledWindow* first = &open->scroller();
    openAndWait("t2");
    EXPECT_EQ(pane->openThread(), open);
    EXPECT_NE(&open->scroller(), first);
    EXPECT_EQ(open->scroller().get_vadjustment()->get_value(), 0);
    // The pane model stores t2 while it still holds the items of t1. The new column has to wait
    // for the next change of items: the count stays at the 3 cards made for t1, where using the
    // old items would bring it to 6.
    EXPECT_TRUE(open->column().cells().empty());
    EXPECT_EQ(cardsMade, 3) << "the previous thread's items make no cards in the new column";
}

TEST_F(ThreadPaneTest, LongThreadsScrollWithoutABarAndTheFadeTakesNoPointer) {
    pane = std::make_unique<ThreadPane>(model, std::nullopt, fixedCard);
    present(*pane);
    openAndWait("t1");
    auto* open = pane->openThread();
    const auto verticalPolicy = [&] {
        Gtk::PolicyType horizontal{};
        Gtk::PolicyType vertical{};
        open->scroller().get_policy(horizontal, vertical);
        return vertical;
    };
    // The policy is read right after the messages are set, with no layout in between, so it has to
    // change with them. The switch lies between two and three messages, and EXTERNAL still lets
    // the content scroll but draws no bar.
    fillMessages(2);
    EXPECT_EQ(verticalPolicy(), Gtk::PolicyType::AUTOMATIC);
    fillMessages(3);
    EXPECT_EQ(verticalPolicy(), Gtk::PolicyType::EXTERNAL);

    ASSERT_TRUE(iterateMainLoopUntil([&] { return open->fade().get_height() > 0; }));
    EXPECT_EQ(open->fade().get_height(), 12);
    EXPECT_EQ(open->fade().get_width(), open->scroller().get_width());
    // GTK passes over such a widget when it looks for what lies under the pointer. The point tried
    // next is 4 points above the scroll area's bottom edge, well inside the fade's 12 points.
    EXPECT_FALSE(open->fade().get_can_target());
    // A point just above the bottom edge finds the scroll area's content, not the fade.
    Gtk::Widget* picked = open->pick(open->get_width() / 2.0, open->scroller().get_height() - 4);
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->is_ancestor(open->scroller()));
}

TEST_F(ThreadPaneTest, AHoveredLinkShowsItsHostElseItsSchemeCutInTheMiddle) {
    const struct {
        const char* href;
        std::optional<std::string> shown;
    } cases[] = {
        {"https://www.example.com/a/b?c=d", "www.example.com"},
        {"mailto:ada@example.com", "mailto"},
        {"tel:+15550100", "tel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.href);
        // The result is optional, so it is checked before it is used. Only the first address has a
        // host; for the mail and telephone links the line falls back to the scheme.
        const auto link = LinkTarget::fromHref(c.href);
        ASSERT_TRUE(link);
        EXPECT_EQ(HoveredLinkLine::text(*link), c.shown);
    }

    pane = std::make_unique<ThreadPane>(model, std::nullopt);
    present(*pane);
    openAndWait("t1");
    auto* open = pane->openThread();
    EXPECT_FALSE(open->linkLine().get_visible());
    const std::string longHost = "a-very-long-host-name-that-goes-on.and-on-and-on.example.com";
    // Set directly on the open thread, with no pointer involved. This is the value that the card
    // makers are handed a reference to.
    open->hoveredLink.set(LinkTarget::fromHref("https://" + longHost + "/"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return open->linkLine().get_width() > 0; }));
    EXPECT_LE(open->linkLine().get_width(), 280);
    EXPECT_EQ(open->linkLine().get_height(), 24);
    // The label keeps the whole host, and the shortening happens in Pango's layout when the text
    // is wider than the line allows. That is why the text is compared in full and the ellipsis is
    // asked of the layout.
    EXPECT_EQ(open->linkLine().label().get_text().raw(), longHost);
    EXPECT_TRUE(open->linkLine().label().get_layout()->is_ellipsized());
    open->hoveredLink.set(std::nullopt);
    EXPECT_FALSE(open->linkLine().get_visible());
}

// Cards of a selectable label: GTK's deferred focus move lands on such a label, which reads the focus
// it has just let go.
std::unique_ptr<Gtk::Widget> selectableCard(const ThreadItem&, ThreadPaneModel&, const ThreadWording&,
                                            Observable<std::optional<LinkTarget>>&) {
    // Being selectable is what lets a label take the keyboard focus; a plain label would refuse
    // grab_focus().
    auto card = std::make_unique<Gtk::Label>("Selectable body");
    card->set_selectable(true);
    return card;
}

// Searches depth first, the widget itself before its children, and returns the first selectable
// label in the order the widgets stand, or null when there is none.
Gtk::Label* selectableLabelIn(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && label->get_selectable()) return label;
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (auto* found = selectableLabelIn(*child)) return found;
    }
    return nullptr;
}

TEST_F(ThreadPaneTest, FocusInTheScrollAreaStaysInThePaneAsThreadsChangeAndGoesWhenTheThreadCloses) {
    ToolkitComplaints complaints;
    Gtk::Box row(Gtk::Orientation::HORIZONTAL, 0);
    Gtk::Button list("List");  // the window's first focusable widget
    presentBesideAList(row, list, selectableCard);
    const auto focusIsInside = [&](Gtk::Widget& area) {
        // The scroll area counts as well as anything inside it, because the focus may rest on the
        // area itself. A window without focus is reported as outside, not dereferenced.
        auto* focus = window.get_focus();
        return focus != nullptr && (focus == &area || focus->is_ancestor(area));
    };

    openAndWait("t1");
    fillMessages(1);
    waitTwoFrames();
    Gtk::ScrolledWindow* first = &pane->openThread()->scroller();
    ASSERT_TRUE(first->grab_focus());

    // Thread after thread, in the scroll area and in a label of it.
    for (const char* id : {"t2", "t3"}) {
        // The focus starts each pass where the last one left it: in the scroll area of t1 for t2,
        // and in a label of t2 for t3. Two frames are waited for so that GTK's own late move has
        // happened before the focus is checked.
        openAndWait(id);
        fillMessages(1);
        waitTwoFrames();
        Gtk::ScrolledWindow& area = pane->openThread()->scroller();
        ASSERT_NE(&area, first);
        EXPECT_TRUE(focusIsInside(area)) << id;
        EXPECT_EQ(complaints.count(), 0) << id;
        Gtk::Label* label = selectableLabelIn(area);
        ASSERT_NE(label, nullptr) << id;
        ASSERT_TRUE(label->grab_focus()) << id;
        first = &area;
    }

    // The pane's content changes: the focus goes with the thread, to nowhere rather than the list.
    model->openThread.set(std::nullopt);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pane->openThread() == nullptr; }));
    waitTwoFrames();
    // The list button is the window's first focusable widget and would be the natural place for
    // GTK to send the focus. Null shows that it was dropped on purpose and did not jump out of the
    // pane.
    EXPECT_EQ(window.get_focus(), nullptr);
    EXPECT_EQ(complaints.count(), 0);
    stopCountingFrames();
}

// The earlier line and folded cards are the real ones; an open message is a button named by its id.
std::unique_ptr<Gtk::Widget> buttonCard(const ThreadItem& item, ThreadPaneModel& pane, const ThreadWording& wording,
                                        Observable<std::optional<LinkTarget>>& hoveredLink) {
    // The label carries the message id, so the test can later tell from the focused button alone
    // which message got the keyboard. Items that are not open messages go on to messageCards,
    // whose buttons really reveal something.
    if (const auto* open = std::get_if<ThreadItem::Open>(&item.value)) {
        return std::make_unique<Gtk::Button>(open->message.id);
    }
    return messageCards(nullptr)(item, pane, wording, hoveredLink);
}

// Depth first like the label search above, so with several buttons it returns the one that stands
// first.
Gtk::Button* buttonIn(Gtk::Widget& widget) {
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) return button;
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (auto* found = buttonIn(*child)) return found;
    }
    return nullptr;
}

// The earlier line and a folded card are replaced by what they reveal while they hold the keyboard;
// GTK would move it a frame later to the first control it finds, the thread's heading.
TEST_F(ThreadPaneTest, TheKeyboardOnARevealingLineGoesToTheFirstMessageItRevealsAndAClickLeavesItWhereItWas) {
    struct Case {
        const char* name;
        int messages;      // 4 shows the earlier line for three, 2 folds the first message
        bool fromKeyboard;  // the line holds the keyboard, else the list does and the pointer clicks
        const char* focusAfter;
    };
    for (const Case& step : {Case{"earlier line", 4, true, "m1"}, Case{"folded card", 2, true, "m1"},
                             Case{"earlier line clicked", 4, false, "List"}}) {
        SCOPED_TRACE(step.name);
        ToolkitComplaints complaints;
        Gtk::Box row(Gtk::Orientation::HORIZONTAL, 0);
        Gtk::Button list("List");
        presentBesideAList(row, list, buttonCard);

        // The model outlives the pane of each pass, so every case opens an id of its own: t4k, t2k
        // and t4p. Each one is then a real change of thread and not the one already open.
        openAndWait("t" + std::to_string(step.messages) + (step.fromKeyboard ? "k" : "p"));
        std::vector<ThreadMessage> messages;
        for (int index = 1; index <= step.messages; ++index) messages.push_back(message("m" + std::to_string(index)));
        auto& threadPane = *model->threadPane;
        threadPane.messages.set(messages);
        // Here the real folding rule makes the items, unlike in fillMessages(), because the test
        // needs an earlier line or a folded card at the front.
        threadPane.items.set(ThreadFoldingRule::items(messages, threadPane.folding.get()));
        waitTwoFrames();
        // A reference to the column's own vector, so after the reveal cells.front() is the
        // replacement. `line`, taken from the old front cell, must not be used once the click has
        // been handled.
        auto& cells = pane->openThread()->column().cells();
        ASSERT_FALSE(cells.empty());
        ASSERT_EQ(std::get_if<ThreadItem::Open>(&cells.front()->item().value), nullptr);
        Gtk::Button* line = buttonIn(*cells.front());
        ASSERT_NE(line, nullptr);
        // Keyboard use normally shows the focus ring and pointer use does not. The state is set to
        // suit the case, and the check at the end demands that moving the focus has left it alone.
        window.set_focus_visible(step.fromKeyboard);
        ASSERT_TRUE(step.fromKeyboard ? line->grab_focus() : list.grab_focus());
        // Space on a button activates it, which clicks it once its press has shown.
        if (step.fromKeyboard) line->activate();
        else g_signal_emit_by_name(line->gobj(), "clicked");
        // The reveal is complete when the first item is an open message: m1 in place of the
        // earlier line or of the folded card.
        ASSERT_TRUE(iterateMainLoopUntil(
            [&] { return std::get_if<ThreadItem::Open>(&cells.front()->item().value) != nullptr; }));
        // Somewhere once the cards are laid out, and still there after GTK's own move.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return rootFocus(&window) != nullptr; }));
        waitTwoFrames();

        auto* focus = dynamic_cast<Gtk::Button*>(rootFocus(&window));
        ASSERT_NE(focus, nullptr) << G_OBJECT_TYPE_NAME(window.get_focus()->gobj());
        // In the pointer case the list held the focus before the click, and emitting "clicked"
        // does not move it, so "List" shows that the column leaves a focus alone that was not in
        // the replaced cell.
        EXPECT_EQ(focus->get_label().raw(), step.focusAfter);
        EXPECT_EQ(window.get_focus_visible(), step.fromKeyboard);
        EXPECT_EQ(complaints.count(), 0);
        // The window and the fixture are used again by the next case. A tick callback left in
        // place would count each frame twice, and the row has to leave the window before it goes
        // out of scope at the end of the pass.
        stopCountingFrames();
        window.unset_child();
        pane.reset();
        main.runUntilNoWork();
    }
}

TEST(ThreadEmptyState, ShowsTheWordmarkAndTheKeysToMoveOpenSwitchStacksAndWrite) {
    GtkStarted started;
    // Built without the second argument, which defaults to offering new mail. That is why C and
    // "New mail" appear here although the reading pane's own empty state leaves them out.
    const ThreadEmptyState plain(std::nullopt);
    EXPECT_EQ(plain.wordmark().height(), 14);
    EXPECT_EQ(plain.greeting(), nullptr);
    std::vector<std::string> keys;
    for (const auto& key : plain.keyHints()) keys.push_back(key->key());
    EXPECT_EQ(keys, (std::vector<std::string>{"J", "K", "Enter", "1", "2", "3", "C"}));
    std::vector<std::string> labels;
    for (const auto& label : plain.hintLabels()) labels.push_back(label->get_text());
    EXPECT_EQ(labels, (std::vector<std::string>{"Move", "Open", "Stacks", "New mail"}));

    // A greeting stands between the word mark and the keys, at most 520 points wide.
    Gtk::Window window;
    window.set_default_size(1000, 400);
    // Two characters of the run are replaced by spaces, at 40 and 80, which leaves words of 40, 39
    // and 39 letters before the closing phrase. The text is far wider than the cap, yet has places
    // to wrap.
    ThreadEmptyState greeted(std::string(120, 'w').replace(40, 1, " ").replace(80, 1, " ") +
                             " and a few words more to wrap");
    window.set_child(greeted);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return greeted.greeting() && greeted.greeting()->get_width() > 0; }));
    // The window is 1000 wide, so it is the cap that limits the label. The lower bound catches a
    // label that wraps at its narrowest width and leaves the room unused.
    EXPECT_LE(greeted.greeting()->get_width(), 520);
    EXPECT_GT(greeted.greeting()->get_width(), 300);
    EXPECT_EQ(greeted.get_first_child(), static_cast<const Gtk::Widget*>(&greeted.wordmark()));
    EXPECT_EQ(greeted.wordmark().get_next_sibling(), static_cast<const Gtk::Widget*>(greeted.greetingFrame()));
    window.unset_child();
    window.destroy();
}

TEST(ThreadEmptyState, IsHeardAsOneElement) {
    expectInAccessibleProcess([] {
        const ThreadEmptyState plain(std::nullopt);
        const ThreadEmptyState greeted(std::string("Welcome. Pick a thread to begin."));
        // GTK's check returns null when the property has the expected value and otherwise a text
        // with the actual one, so null means success. The results are gathered in one bool, which
        // the function returns as its verdict.
        bool held = gtk_test_accessible_check_property(GTK_ACCESSIBLE(const_cast<GtkBox*>(plain.gobj())), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                       "No thread open") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(const_cast<GtkBox*>(greeted.gobj())), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Welcome. Pick a thread to begin.") == nullptr;
        // Goes through the word mark, the greeting's frame and the row of hints. A false result
        // sticks, because each further check is joined to it with a logical and.
        for (const Gtk::Widget* child = greeted.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
            held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(const_cast<GtkWidget*>(child->gobj())),
                                                         GTK_ACCESSIBLE_STATE_HIDDEN);
        }
        return held;
    });
}

TEST(OpenThread, IsAGroupNamedThreadWhoseSubjectIsAHeading) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto model = InboxModel::make({.source = std::make_shared<ScriptedInboxSource>(),
                                       .calendar = *Calendar::gregorian("UTC"),
                                       .locale = *Locale::named("en_US"),
                                       .mainExecutor = main.executor()});
        model->openThread.set(summary("t1"));
        bool held = false;
        {
            // No pane is shown, so the after-frame hook is not set and the pane model already
            // holds t1 when the view is built. The block ends the view's life before the thread is
            // closed and the executor is drained.
            OpenThread open(model, model->threadPane);
            auto* node = GTK_ACCESSIBLE(open.gobj());
            held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_GROUP) &&
                   gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, "Thread") == nullptr &&
                   gtk_test_accessible_has_role(GTK_ACCESSIBLE(open.column().subject().gobj()),
                                                GTK_ACCESSIBLE_ROLE_HEADING) &&
                   open.column().subject().get_text().raw() == "Subject t1" && open.column().subject().get_selectable();
        }
        model->openThread.set(std::nullopt);
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo

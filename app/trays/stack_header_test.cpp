#include "app/trays/stack_header.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/morph_icon_view.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/sync_progress_views.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/rolling_text.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

InboxModel::Header mustSeeSection(ThreadSlice::Index count) {
    InboxModel::Header header{.id = ThreadSection::ID::stack(StackKind::mustSee), .title = "Must see"};
    header.count = count;
    header.isCollapsible = true;
    header.place = ThreadQuery{};
    return header;
}

// A header shown at 520 points in a window of its own; the test counts the host's calls.
class StackHeaderTest : public testing::Test {
protected:
    StackHeader::Inputs inputs(InboxModel::Header header, bool selected = false, bool ring = false) {
        return {.header = std::move(header),
                .isSelected = selected,
                .showsFocusRing = ring,
                .toggle = [this] { ++toggles; },
                .archiveAll = [this] { ++archives; }};
    }
    void show(StackHeader& header) {
        window.set_default_size(520, 100);
        // Its own height, as the table's group row gives it.
        header.set_valign(Gtk::Align::START);
        window.set_child(header);
        // The screen's pointer, wherever an earlier test left it, would hover the header as it
        // maps: it goes to the far corner of the screen first.
        ASSERT_TRUE(xdotool("mousemove 5000 5000"));
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return header.get_mapped() && header.get_width() > 0; }));
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
    }
    static bool takesClicks(StyledButton& button) { return button.get_opacity() == 1 && button.get_can_target(); }

    GtkStarted started;
    Gtk::Window window;
    Locale english = *Locale::named("en_US");
    int toggles = 0;
    int archives = 0;
};

TEST_F(StackHeaderTest, ShowsTheGroupedCountAndIs56HighOr76WithTheStatusLine) {
    StackHeader header(inputs(mustSeeSection(1234)), english, false);
    show(header);
    EXPECT_EQ(header.count().text(), "1,234");
    EXPECT_EQ(header.get_height(), 56);
    ASSERT_NE(header.dot(), nullptr);
    EXPECT_EQ(header.dot()->color(), ColorToken::stackMustSee);
    EXPECT_FALSE(header.status().get_visible());
    EXPECT_EQ(header.title().get_tooltip_text(), "Must see");

    auto withStatus = mustSeeSection(1234);
    withStatus.status = "Up to date";
    header.update(inputs(withStatus));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return header.get_height() == 76; }));
    EXPECT_TRUE(header.status().get_visible());
    // The status line sits under the title line.
    graphene_rect_t title;
    graphene_rect_t status;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(header.title().gobj()), GTK_WIDGET(header.gobj()), &title));
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(header.status().gobj()), GTK_WIDGET(header.gobj()), &status));
    EXPECT_GE(status.origin.y, title.origin.y + title.size.height - 1);
    EXPECT_EQ(title.origin.x, status.origin.x + 16);  // the dot and its spacing lie before the title
}

TEST_F(StackHeaderTest, LaterAndResultsHaveNoDotAndAFixedSectionNoChevronHintOrToggle) {
    auto later = mustSeeSection(3);
    later.id = ThreadSection::ID::later();
    StackHeader header(inputs(later, true), english, false);
    show(header);
    EXPECT_EQ(header.dot(), nullptr);
    graphene_rect_t title;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(header.title().gobj()), GTK_WIDGET(header.gobj()), &title));
    EXPECT_EQ(title.origin.x, 32);  // 8 outside the ring's area and 24 inside it
    EXPECT_TRUE(header.enterHint().get_visible());
    EXPECT_EQ(header.enterHint().key(), "Enter");

    auto results = mustSeeSection(3);
    results.id = ThreadSection::ID::results();
    results.isCollapsible = false;
    header.update(inputs(results, true));
    EXPECT_EQ(header.dot(), nullptr);
    EXPECT_FALSE(header.enterHint().get_visible());
    header.activateToggle();
    gtk_widget_activate_action(header.gobj(), "header.toggle", nullptr);
    EXPECT_EQ(toggles, 0);

    header.update(inputs(mustSeeSection(3)));
    header.activateToggle();
    EXPECT_TRUE(gtk_widget_activate_action(header.gobj(), "header.toggle", nullptr));
    EXPECT_EQ(toggles, 2);
}

TEST_F(StackHeaderTest, ArchiveAllShowsUnderThePointerOrWithTheRingOnlyWithThreadsAndItsAction) {
    StackHeader header(inputs(mustSeeSection(5)), english, false);
    show(header);
    EXPECT_TRUE(header.archiveAllButton().get_visible());  // it keeps its place while hidden
    EXPECT_FALSE(takesClicks(header.archiveAllButton()));
    header.setPointerOver(true);
    EXPECT_TRUE(takesClicks(header.archiveAllButton()));
    EXPECT_FALSE(header.archiveAllKey().get_visible());
    header.setPointerOver(false);

    // Selected: the A shows with it, but the button only with the focus ring.
    header.update(inputs(mustSeeSection(5), true, false));
    EXPECT_FALSE(takesClicks(header.archiveAllButton()));
    header.update(inputs(mustSeeSection(5), true, true));
    EXPECT_TRUE(takesClicks(header.archiveAllButton()));
    EXPECT_TRUE(header.archiveAllKey().get_visible());
    g_signal_emit_by_name(header.archiveAllButton().button().gobj(), "clicked");
    EXPECT_TRUE(gtk_widget_activate_action(header.gobj(), "header.archive-all", nullptr));
    EXPECT_EQ(archives, 2);

    // An empty section offers nothing, not even under the pointer.
    header.update(inputs(mustSeeSection(0), true, true));
    header.setPointerOver(true);
    EXPECT_FALSE(takesClicks(header.archiveAllButton()));
    header.activateArchiveAll();
    EXPECT_EQ(archives, 2);

    // Without the host's action there is no button at all.
    auto withoutAction = inputs(mustSeeSection(5), true, true);
    withoutAction.archiveAll = nullptr;
    header.update(withoutAction);
    EXPECT_FALSE(header.archiveAllButton().get_visible());
    EXPECT_FALSE(header.look().offersArchiveAllAction);
}

TEST_F(StackHeaderTest, InANarrowRowTheCountAndFiltersGiveWayBeforeTheTitle) {
    auto header = mustSeeSection(1234);
    header.title = "Must see from the whole team this week";
    header.filterSummary = "Unread, Has attachment, From Ann";
    StackHeader row(inputs(header), english, false);
    row.set_valign(Gtk::Align::START);
    window.set_default_size(260, 100);
    window.set_child(row);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.get_mapped() && row.get_width() == 260; }));
    int natural = 0;
    int ignored = 0;
    row.archiveAllButton().measure(Gtk::Orientation::HORIZONTAL, -1, ignored, natural, ignored, ignored);
    EXPECT_EQ(row.archiveAllButton().get_width(), natural);
    EXPECT_EQ(row.chevron().get_width(), 10);
    // The title keeps what room there is, cut at its end, its whole text in the tooltip.
    EXPECT_GT(row.title().get_width(), 0);
    EXPECT_EQ(row.title().get_ellipsize(), Pango::EllipsizeMode::END);
    EXPECT_EQ(row.title().get_tooltip_text().raw(), header.title);
    EXPECT_EQ(row.filters().get_tooltip_text().raw(), *header.filterSummary);
    EXPECT_FALSE(row.filters().get_child_visible());
    // Nothing runs into the trailing group.
    graphene_rect_t title;
    graphene_rect_t button;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(row.title().gobj()), GTK_WIDGET(row.gobj()), &title));
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(row.archiveAllButton().gobj()), GTK_WIDGET(row.gobj()), &button));
    EXPECT_LE(title.origin.x + title.size.width, button.origin.x);
}

TEST_F(StackHeaderTest, TheCountRollsOnlyWithinOneSectionOfOneQuery) {
    StackHeader header(inputs(mustSeeSection(3)), english, false);
    show(header);
    header.update(inputs(mustSeeSection(4)));
    EXPECT_EQ(header.count().text(), "4");
    EXPECT_TRUE(header.count().isRolling());

    auto otherSpace = mustSeeSection(5);
    otherSpace.place->spaceID = "s1";
    header.update(inputs(otherSpace));
    EXPECT_EQ(header.count().text(), "5");
    EXPECT_FALSE(header.count().isRolling());

    const MotionSettings before = Motion::settings();
    Motion::setSettings({.reducesMotion = true});
    otherSpace.count = 6;
    header.update(inputs(otherSpace));
    EXPECT_FALSE(header.count().isRolling());
    Motion::setSettings(before);

    StackHeader reduced(inputs(mustSeeSection(3)), english, true);
    window.unset_child();
    show(reduced);
    reduced.update(inputs(mustSeeSection(4)));
    EXPECT_FALSE(reduced.count().isRolling());
}

// The table hands every header fresh inputs at each selection move; the same ones again lay out
// and draw nothing, so no frame is asked.
TEST_F(StackHeaderTest, TheSameInputsAgainAskForNoFrame) {
    StackHeader header(inputs(mustSeeSection(3), true, true), english, false);
    show(header);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(header.gobj()));
    ASSERT_TRUE(waitForQuietFrames(clock, 200ms));
    const gint64 painted = gdk_frame_clock_get_frame_counter(clock);
    header.update(inputs(mustSeeSection(3), true, true));
    ASSERT_TRUE(waitForQuietFrames(clock, 200ms));
    EXPECT_EQ(gdk_frame_clock_get_frame_counter(clock), painted);

    // Its callbacks are the new ones all the same.
    header.activateToggle();
    EXPECT_EQ(toggles, 1);
    header.update(inputs(mustSeeSection(3), false, true));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) > painted; }));
    EXPECT_FALSE(header.enterHint().get_visible());
}

TEST_F(StackHeaderTest, TheChevronMorphsOnlyOnTheHeadersOwnFoldAndANewSectionGetsANewOne) {
    StackHeader header(inputs(mustSeeSection(3)), english, false);
    show(header);
    MorphIconView* chevron = &header.chevron();
    EXPECT_EQ(chevron->icon().glyph, MorphGlyph::chevronDown);
    EXPECT_EQ(chevron->icon().size, 10);

    auto folded = mustSeeSection(3);
    folded.isCollapsed = true;
    folded.turnsFold = true;
    header.update(inputs(folded));
    EXPECT_EQ(&header.chevron(), chevron);
    EXPECT_EQ(chevron->icon().glyph, MorphGlyph::chevronRight);
    EXPECT_TRUE(chevron->isAnimating());

    // A rebuild that did not turn this fold shows the glyph at once.
    auto unfolded = mustSeeSection(3);
    header.update(inputs(unfolded));
    EXPECT_EQ(chevron->icon().glyph, MorphGlyph::chevronDown);
    EXPECT_FALSE(chevron->isAnimating());

    auto fyi = folded;
    fyi.id = ThreadSection::ID::stack(StackKind::fyi);
    header.update(inputs(fyi));
    EXPECT_NE(&header.chevron(), chevron);
    EXPECT_FALSE(header.chevron().isAnimating());
    EXPECT_EQ(header.dot()->color(), ColorToken::stackFYI);
}

TEST(StackHeaderAccessibility, OneHeadingSpeaksTheUngroupedCountItsFoldAndHidesItsParts) {
    expectInAccessibleProcess([] {
        auto folded = mustSeeSection(1234);
        folded.isCollapsed = true;
        StackHeader header({.header = folded, .toggle = [] {}, .archiveAll = [] {}}, *Locale::named("en_US"), false);
        auto* node = GTK_ACCESSIBLE(header.gobj());
        bool held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_HEADING);
        held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Must see, 1234 threads. Collapsed") == nullptr;
        held = held && header.count().text() == "1,234";
        for (Gtk::Widget* part = header.get_first_child(); part != nullptr; part = part->get_next_sibling()) {
            held = held && gtk_test_accessible_has_state(GTK_ACCESSIBLE(part->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
        }
        auto single = mustSeeSection(1);
        single.isCollapsible = false;
        held = held && gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_EXPANDED, FALSE) == nullptr;
        header.update({.header = single});
        held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, "Must see, 1 thread") ==
                           nullptr;
        // A section that does not fold is no expander.
        held = held && !gtk_test_accessible_has_state(node, GTK_ACCESSIBLE_STATE_EXPANDED);
        return held;
    });
}

// The practice mailbox's inbox model, as the window shows it: its first header folds through the
// model's own toggle, and the heading says so.
TEST(StackHeaderAccessibility, ThePracticeInboxsFirstHeadingReadsAndIsExpandedThenCollapsed) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        const WallTime now{std::chrono::milliseconds(1'793'534'400'000)};
        auto source = SyntheticInboxSource::make({.scenario = InboxScenario::standard,
                                                  .now = now,
                                                  .provider = std::make_shared<SimulatedMailProvider>(250ms),
                                                  .clock = ActionClock::system(),
                                                  .executor = main.executor()});
        auto model = InboxModel::make({.source = source,
                                       .calendar = *Calendar::gregorian("UTC"),
                                       .locale = *Locale::named("en_US"),
                                       .clock = [now] { return now; },
                                       .mainExecutor = main.executor()});
        model->start();
        if (!main.runUntil([&] { return !model->sections->empty(); }, std::chrono::seconds(60))) return false;
        const auto inputsNow = [&] {
            return StackHeader::Inputs{.header = model->header(0),
                                       .toggle = [&] { model->toggleFold(0); },
                                       .archiveAll = [&] { model->triageModel.archiveSection(0); }};
        };
        StackHeader header(inputsNow(), model->locale, false);
        const std::string count = std::to_string(model->sections->at(0).threads.count());
        auto* node = GTK_ACCESSIBLE(header.gobj());
        bool held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_HEADING);
        held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          ("Must see, " + count + " threads. Expanded").c_str()) ==
                           nullptr;
        held = held && gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_EXPANDED, TRUE) == nullptr;
        // A click on the row folds the section; the host gives the header its new values.
        header.activateToggle();
        main.runUntilIdle();
        header.update(inputsNow());
        held = held && header.look().accessibleLabel == "Must see, " + count + " threads. Collapsed";
        held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          ("Must see, " + count + " threads. Collapsed").c_str()) ==
                           nullptr;
        held = held && gtk_test_accessible_check_state(node, GTK_ACCESSIBLE_STATE_EXPANDED, FALSE) == nullptr;
        held = held && header.inputs().header.turnsFold;
        model.reset();
        source.reset();
        main.runUntilNoWork();
        return held;
    });
}

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kHeaderStoreNow = 1'793'534'400'000;

// Archive all on a long section through the store: every thread leaves, and the undo offer
// brings every one back.
class StackHeaderStoreTest : public StoreFixture {
protected:
    void TearDown() override {
        model.reset();
        source.reset();
        main.runUntilNoWork();
    }
    [[nodiscard]] std::int64_t inboxThreads() {
        return read([](Connection& db) { return db.fetchInt64("SELECT COUNT(*) FROM thread WHERE in_inbox = 1").value_or(-1); });
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<StoreInboxSource> source;
    std::shared_ptr<InboxModel> model;
};

TEST_F(StackHeaderStoreTest, ArchiveAllOfAThousandThreadsLeavesAnUndoThatBringsEveryOneBack) {
    constexpr int threads = 1000;
    addAccount("a", "ann@example.com");
    write([](Connection& db) {
        db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                   "is_unread, in_inbox, stack, has_attachment) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :count) "
                   "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 1, 1, 'mustSee', 0 FROM n",
                   {{":now", kHeaderStoreNow}, {":count", threads}});
    });
    const WallTime now{std::chrono::milliseconds(kHeaderStoreNow)};
    StoreInboxSource::Options options;
    options.executor = main.executor();
    options.clock = [now] { return now; };
    source = StoreInboxSource::make(store, std::move(options));
    model = InboxModel::make({.source = source,
                              .calendar = *Calendar::gregorian("UTC"),
                              .locale = *Locale::named("en_US"),
                              .clock = [now] { return now; },
                              .mainExecutor = main.executor()});
    model->start();
    const auto sectionCount = [this]() -> ThreadSlice::Index {
        if (model->sections->empty()) return 0;
        return model->sections->at(0).threads.count();
    };
    ASSERT_TRUE(main.runUntil([&] { return sectionCount() == threads; }, 60s));

    std::weak_ptr<InboxModel> weak = model;
    StackHeader header({.header = model->header(0),
                        .toggle = [weak] {
                            if (auto shown = weak.lock()) shown->toggleFold(0);
                        },
                        .archiveAll =
                            [weak] {
                                if (auto shown = weak.lock()) shown->triageModel.archiveSection(0);
                            }},
                       model->locale, false);
    EXPECT_EQ(header.count().text(), "1,000");
    ASSERT_TRUE(gtk_widget_activate_action(header.gobj(), "header.archive-all", nullptr));

    ASSERT_TRUE(main.runUntil([&] { return model->triageModel.undoNotice.get().has_value() && sectionCount() == 0; }, 60s));
    EXPECT_EQ(model->triageModel.undoNotice.get()->receipt.threads.size(), static_cast<std::size_t>(threads));
    EXPECT_EQ(model->triageModel.undoNotice.get()->receipt.action, ThreadAction::archive());
    EXPECT_EQ(inboxThreads(), 0);

    model->triageModel.undo();
    ASSERT_TRUE(main.runUntil([&] { return sectionCount() == threads; }, 60s));
    EXPECT_EQ(inboxThreads(), threads);
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
}

}  // namespace
}  // namespace velmo

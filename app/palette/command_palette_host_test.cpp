#include "app/palette/command_palette_host.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/gtk/widget_type_fixture.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/palette/command_palette_view.hpp"
#include "app/palette/palette_row.hpp"
#include "app/trays/tray_field.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/text/repeated_text.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_geometry.hpp"
#include "ui/palette/palette_recents.hpp"

namespace velmo {
namespace {

// A window of `width` × `height` whose content is one button that counts its clicks, under the
// palette's layer; the registry offers the commands `commands` holds, in the "goTo" group (the
// inbox's own come first: a scripted inbox offers a handful).
class CommandPaletteHostTest : public testing::Test {
protected:
    void SetUp() override {
        inbox = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        inbox->start();
        main.runUntilIdle();
        registry->registerProvider("test", [this](const CommandContext&) { return commands; });
        palette = std::make_shared<CommandPaletteModel>(
            CommandPaletteModel::Options{.inbox = inbox, .registry = registry, .recents = recents});
        host = std::make_unique<CommandPaletteHost>(palette, inbox);
        under.signal_clicked().connect([this] { ++underClicks; });
        overlay.set_child(under);
        overlay.add_overlay(*host);
        window.set_decorated(false);
        window.set_child(overlay);
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        overlay.remove_overlay(*host);
        host.reset();
        palette.reset();
        inbox.reset();
        main.runUntilNoWork();
    }

    void present(int width = 1000, int height = 800) {
        window.set_default_size(width, height);
        ASSERT_TRUE(presentForInput(window, under));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return host->get_width() == width && host->get_height() == height; }));
    }
    // Opens the palette and waits until its panel is laid out.
    CommandPaletteView& open() {
        palette->open();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->view() && host->view()->get_height() > 0; }));
        return *host->view();
    }
    void drain() { iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); }); }
    // `count` commands "c0", "c1" ... titled "Command 0" ...; each records that it ran.
    void offer(int count) {
        commands.clear();
        for (int index = 0; index < count; ++index) {
            const std::string id = "c" + std::to_string(index);
            commands.push_back({.id = id, .title = "Command " + std::to_string(index), .group = PaletteGroup::goTo,
                                .run = [this, id] { ran.push_back(id); }});
        }
    }
    double scrolled() { return host->view()->scroller().get_vadjustment()->get_value(); }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> inbox;
    std::shared_ptr<CommandRegistry> registry = std::make_shared<CommandRegistry>();
    std::shared_ptr<PaletteRecents> recents = std::make_shared<PaletteRecents>(nullptr, "recent", 16);
    std::vector<PaletteCommand> commands;
    std::vector<std::string> ran;
    std::shared_ptr<CommandPaletteModel> palette;
    std::unique_ptr<CommandPaletteHost> host;
    Gtk::Window window;
    Gtk::Overlay overlay;
    Gtk::Button under{"Under"};
    int underClicks = 0;
};

TEST_F(CommandPaletteHostTest, ShowsThePanelCentredBelowTheTopAndReportsItsFrame) {
    offer(3);
    present();
    EXPECT_EQ(host->view(), nullptr);
    CommandPaletteView& view = open();
    const Gdk::Rectangle placed = placedIn(view, window);
    EXPECT_EQ(placed.get_width(), 560);
    EXPECT_EQ(placed.get_x(), (1000 - 560) / 2);
    EXPECT_EQ(placed.get_y(), 96);
    EXPECT_EQ(palette->frame, (Rect{{220, 96}, {560, static_cast<double>(placed.get_height())}}));
    EXPECT_DOUBLE_EQ(view.listHeight(),
                     std::min(PaletteGeometry::listMaxHeight(800), PaletteGeometry::contentHeight(*palette->sections)));
    EXPECT_EQ(placedIn(view.scroller(), window).get_height(), static_cast<int>(std::lround(view.listHeight())));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return view.field().hasKeyboard(); })) << "typing goes to the field";

    palette->close();
    drain();
    EXPECT_EQ(host->view(), nullptr);
    EXPECT_EQ(palette->frame, Rect{});
}

TEST_F(CommandPaletteHostTest, AClosingGivesTheKeyboardBackBeforeThePanelHides) {
    // The tour's end closes the palette and makes the window's content insensitive under its
    // cover in one turn. The panel hid with its field still holding the keyboard, and GTK moved
    // the focus on a frame later, when the insensitive field no longer heard of it: its cursor
    // blink then warned. The holder from before the opening gets the keyboard back, or nothing does.
    offer(3);
    present();
    for (const bool holderStays : {true, false}) {
        SCOPED_TRACE(holderStays);
        overlay.set_sensitive(true);
        under.set_sensitive(true);
        under.grab_focus();
        ToolkitComplaints complaints;
        CommandPaletteView& view = open();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.field().hasKeyboard(); }));
        if (!holderStays) under.set_sensitive(false);
        palette->close();
        EXPECT_FALSE(view.field().hasKeyboard());
        EXPECT_EQ(window.get_focus(), holderStays ? &under : nullptr);
        overlay.set_sensitive(false);
        ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 6));
        EXPECT_EQ(complaints.count(), 0);
    }
}

void noteDestroyed(gpointer destroyed, GObject*) { *static_cast<bool*>(destroyed) = true; }

TEST_F(CommandPaletteHostTest, AnOpeningAfterTheFirstShowsThePanelAndTheRowsItBuilt) {
    // Building the panel's rows cost an opening many times its ranking: they are kept, hidden.
    offer(6);
    present();
    CommandPaletteView* first = &open();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return first->rowOf("c4") != nullptr; }));
    PaletteRow* row = first->rowOf("c4");
    bool rowDestroyed = false;
    g_object_weak_ref(G_OBJECT(row->gobj()), noteDestroyed, &rowDestroyed);
    palette->move(1);
    palette->close();
    drain();
    EXPECT_EQ(host->view(), nullptr);

    CommandPaletteView& second = open();
    drain();
    ASSERT_FALSE(rowDestroyed);
    EXPECT_EQ(&second, first);
    EXPECT_EQ(second.rowOf("c4"), row);
    EXPECT_FALSE(row->isHighlighted());
    EXPECT_EQ(palette->highlightedID.get(), palette->allCommands().front().id);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return second.field().hasKeyboard(); })) << "typing goes to the field";
    EXPECT_EQ(second.field().text(), "");
    EXPECT_EQ(palette->frame, (Rect{{220, 96}, {560, static_cast<double>(placedIn(second, window).get_height())}}));
    g_object_weak_unref(G_OBJECT(row->gobj()), noteDestroyed, &rowDestroyed);
}

TEST_F(CommandPaletteHostTest, BuiltAheadWhileClosedTheFirstOpeningMakesNoPlaceOfItsList) {
    // The first opening built the panel and a place per listed command, many times its ranking.
    offer(20);
    int collected = 0;
    registry->registerProvider("counted", [&](const CommandContext&) {
        ++collected;
        return std::vector<PaletteCommand>{};
    });
    present();
    host->buildAhead();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !host->isBuildingAhead(); }));
    ASSERT_NE(host->madeView(), nullptr);
    EXPECT_EQ(host->madeView()->placesMade(), CommandPaletteHost::kPlacesAhead);
    // Nothing shows, takes the pointer or asks for the commands while the palette is closed.
    EXPECT_EQ(host->view(), nullptr);
    EXPECT_EQ(collected, 0);
    EXPECT_TRUE(palette->sections->empty());
    ASSERT_TRUE(clickWindowAt(window, 500, 150));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return underClicks == 1; }));

    CommandPaletteView& view = open();
    drain();
    EXPECT_EQ(&view, host->madeView());
    EXPECT_EQ(view.placesMade(), CommandPaletteHost::kPlacesAhead);
    const auto listed = palette->allCommands();
    ASSERT_GE(listed.size(), 20u);
    for (const auto& command : listed) {
        SCOPED_TRACE(command.id);
        ASSERT_NE(view.rowOf(command.id), nullptr);
        EXPECT_EQ(view.rowOf(command.id)->isHighlighted(), command.id == palette->highlightedID.get());
    }
    // The places past the results take no room: the list stands as tall as its arithmetic.
    EXPECT_EQ(placedIn(view.scroller(), window).get_height(), static_cast<int>(std::lround(view.listHeight())));
    EXPECT_EQ(view.footerTexts(), (std::vector<std::string>{"↑", "↓", "Move", "Enter", "Choose", "Esc", "Close"}));
}

TEST_F(CommandPaletteHostTest, LaidOutAheadTheFirstOpeningMakesNoKeyCapAndTheKeyboardStaysWhereItWas) {
    // GTK styles and measures a widget only once it is shown: the first opening did so for every
    // place, and made a key cap for every command with a key. Laid out ahead, undrawn, the places
    // are allocated, and the opening puts each key into a cap made then.
    offer(20);
    for (std::size_t index = 0; index < commands.size(); index += 2) commands[index].key = "Ctrl+" + std::to_string(index);
    present();
    under.grab_focus();
    host->buildAhead();
    // GTK forgets a hidden widget's size, and the list lays out only the places in its view: the
    // top one is seen while the panel is laid out.
    std::vector<bool> laidOut;
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        if (const CommandPaletteView* made = host->madeView()) {
            laidOut.resize(made->placesMade());
            for (std::size_t place = 0; place < laidOut.size(); ++place) {
                if (made->placeRow(place).get_width() > 0) laidOut[place] = true;
            }
        }
        return !host->isBuildingAhead();
    }));
    ASSERT_EQ(laidOut.size(), CommandPaletteHost::kPlacesAhead);
    EXPECT_TRUE(laidOut.front()) << "the list was never laid out while closed";
    CommandPaletteView& made = *host->madeView();
    EXPECT_FALSE(made.get_visible());
    EXPECT_EQ(host->view(), nullptr);
    EXPECT_EQ(window.get_focus(), &under) << "the panel laid out ahead took the keyboard";
    EXPECT_TRUE(palette->sections->empty());
    // Held, so that a cap made anew can never take the address of one made ahead.
    std::set<GtkWidget*> capsAhead;
    for (std::size_t place = 0; place < made.placesMade(); ++place) {
        SCOPED_TRACE(place);
        const PaletteRow& row = made.placeRow(place);
        ASSERT_NE(row.keyCap(), nullptr);
        capsAhead.insert(GTK_WIDGET(g_object_ref(const_cast<GtkWidget*>(row.keyCap()->gobj()))));
    }

    CommandPaletteView& view = open();
    drain();
    EXPECT_TRUE(view.field().hasKeyboard());
    for (const auto& command : palette->allCommands()) {
        SCOPED_TRACE(command.id);
        const PaletteRow* row = view.rowOf(command.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->showsKey(), command.key.has_value());
        EXPECT_TRUE(capsAhead.contains(const_cast<GtkWidget*>(row->keyCap()->gobj()))) << "the opening made a key cap";
    }
    for (GtkWidget* cap : capsAhead) g_object_unref(cap);
    EXPECT_EQ(placedIn(view.scroller(), window).get_height(), static_cast<int>(std::lround(view.listHeight())));
}

TEST_F(CommandPaletteHostTest, AnOpeningWhileLayingOutAheadShowsThePanelAsAnyOpeningDoes) {
    offer(20);
    present();
    host->buildAhead();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->madeView() && host->madeView()->isLayingOutAhead(); }));
    CommandPaletteView& view = open();
    drain();
    EXPECT_FALSE(host->isBuildingAhead());
    EXPECT_FALSE(view.isLayingOutAhead());
    EXPECT_TRUE(view.field().hasKeyboard());
    EXPECT_NE(palette->frame, Rect{});
    for (const auto& command : palette->allCommands()) {
        SCOPED_TRACE(command.id);
        EXPECT_NE(view.rowOf(command.id), nullptr);
    }
    // The list laid out ahead stood as tall as it may grow; the opening's is its results' height,
    // and the places past them take no room.
    EXPECT_EQ(placedIn(view.scroller(), window).get_height(), static_cast<int>(std::lround(view.listHeight())));
    EXPECT_FALSE(view.noMatch().get_visible());

    // A query matching nothing shows the no-match line alone, as at any opening.
    palette->query.set("zzzz");
    drain();
    EXPECT_TRUE(view.noMatch().get_visible());
    EXPECT_FALSE(view.scroller().get_visible());
}

TEST_F(CommandPaletteHostTest, AnOpeningWhileBuildingAheadMakesWhatItListsAndEndsTheBuilding) {
    offer(20);
    present();
    host->buildAhead();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->madeView() != nullptr; }));
    CommandPaletteView& view = open();
    drain();
    EXPECT_FALSE(host->isBuildingAhead());
    for (const auto& command : palette->allCommands()) {
        SCOPED_TRACE(command.id);
        EXPECT_NE(view.rowOf(command.id), nullptr);
    }
    EXPECT_LT(view.placesMade(), CommandPaletteHost::kPlacesAhead);
}

TEST_F(CommandPaletteHostTest, TheSettledBuildWaitsForItsTurnAndAGoneHostIgnoresIt) {
    std::vector<std::function<void()>> settled;
    const auto settle = [&](std::function<void()> work) { settled.push_back(std::move(work)); };
    auto waiting = std::make_unique<CommandPaletteHost>(palette, inbox, settle);
    ASSERT_EQ(settled.size(), 1u);
    drain();
    EXPECT_EQ(waiting->madeView(), nullptr) << "nothing is built before the start has settled";
    settled[0]();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !waiting->isBuildingAhead(); }));
    EXPECT_NE(waiting->madeView(), nullptr);

    // A generation's host may go before its start settles: its build then touches nothing (the
    // sanitizer pass reports a freed host read here).
    auto gone = std::make_unique<CommandPaletteHost>(palette, inbox, settle);
    ASSERT_EQ(settled.size(), 2u);
    gone.reset();
    settled.back()();
    drain();
}

TEST_F(CommandPaletteHostTest, ANarrowWindowNarrowsThePanelAndAShortOneKeepsThreeRowsOfList) {
    offer(20);
    present(500, 300);
    CommandPaletteView& view = open();
    EXPECT_EQ(placedIn(view, window).get_width(), 500 - 48);
    EXPECT_DOUBLE_EQ(view.listHeight(), 114);
}

TEST_F(CommandPaletteHostTest, TheFieldIsTheQueryAndTheFooterFollowsTheResults) {
    offer(3);
    present();
    CommandPaletteView& view = open();
    EXPECT_FALSE(view.noMatch().get_visible());
    EXPECT_EQ(view.footerTexts(),
              (std::vector<std::string>{"↑", "↓", "Move", "Enter", "Choose", "Esc", "Close"}));

    view.field().entry().set_text("command 2");
    EXPECT_EQ(palette->query.get(), "command 2");
    ASSERT_FALSE(palette->sections->empty());
    EXPECT_EQ(palette->allCommands().front().id, "c2");

    // No filter of the field's own: an emoji reaches the query.
    view.field().entry().set_text("😀zzz");
    EXPECT_EQ(palette->query.get(), "😀zzz");
    EXPECT_TRUE(palette->sections->empty());
    EXPECT_TRUE(view.noMatch().get_visible());
    EXPECT_EQ(view.noMatch().get_text(), CommandPaletteModel::kNoMatch);
    EXPECT_FALSE(view.scroller().get_visible());
    EXPECT_EQ(view.footerTexts(), (std::vector<std::string>{"Esc", "Close"}));

    // A query the model changes shows in the field.
    palette->query.set("com");
    EXPECT_EQ(view.field().text(), "com");
}

TEST_F(CommandPaletteHostTest, KeyboardMovesScrollTheHighlightIntoViewAndTypingGoesBackToTheTop) {
    offer(20);
    present(1000, 300);  // a 114 pt list
    CommandPaletteView& view = open();
    palette->query.set("command");
    drain();
    const auto listed = palette->allCommands();
    ASSERT_GE(listed.size(), 5u);
    for (int step = 0; step < 4; ++step) palette->move(1);
    drain();
    const auto expectedTop = PaletteGeometry::rowTop(*palette->sections, *palette->highlightedID.get());
    ASSERT_TRUE(expectedTop);
    EXPECT_DOUBLE_EQ(scrolled(), *expectedTop + PaletteGeometry::kRowHeight - view.scroller().get_vadjustment()->get_page_size());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.rowOf(*palette->highlightedID.get()) != nullptr; }));
    EXPECT_TRUE(view.rowOf(*palette->highlightedID.get())->isHighlighted());

    // Back to the first command shows the top, header included.
    for (int step = 0; step < 4; ++step) palette->move(-1);
    EXPECT_DOUBLE_EQ(scrolled(), 0);

    for (int step = 0; step < 6; ++step) palette->move(1);
    EXPECT_GT(scrolled(), 0);
    palette->query.set("command 1");
    EXPECT_DOUBLE_EQ(scrolled(), 0);
}

TEST_F(CommandPaletteHostTest, TheRowAKeyboardMoveReachesTakesTheKeyboardAndTypingGivesItBackToTheField) {
    // A screen reader reads what takes the keyboard focus: a highlight that moved under a field
    // holding the focus was never heard.
    offer(6);
    present();
    CommandPaletteView& view = open();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.field().hasKeyboard(); }));
    for (const int step : {1, 1, -1}) {
        palette->move(step);
        PaletteRow* row = view.rowOf(*palette->highlightedID.get());
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(iterateMainLoopUntil([&] { return row->hasKeyboard(); })) << *palette->highlightedID.get();
        EXPECT_EQ(window.get_focus(), &row->button().button());
        EXPECT_FALSE(view.field().hasKeyboard());
    }
    // The pointer's highlight leaves the keyboard where it is.
    PaletteRow* before = view.rowOf(*palette->highlightedID.get());
    palette->highlight("c3");
    drain();
    EXPECT_TRUE(before->hasKeyboard());

    palette->query.set("command");
    EXPECT_TRUE(iterateMainLoopUntil([&] { return view.field().hasKeyboard(); })) << "typing goes on in the field";
    EXPECT_EQ(view.field().text(), "command");
}

TEST_F(CommandPaletteHostTest, ARestingPointerNeverTakesTheHighlightOnlyMovementDoes) {
    offer(4);
    present();
    const unsigned long xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj()))).value_or(0);
    const auto pointTo = [&](const std::string& id) {
        CommandPaletteView& view = *host->view();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return view.rowOf(id) && view.rowOf(id)->get_height() > 0; }));
        const Gdk::Rectangle row = placedIn(*view.rowOf(id), window);
        return xdotool("mousemove --window " + std::to_string(xid) + " " +
                       std::to_string(row.get_x() + row.get_width() / 2) + " " +
                       std::to_string(row.get_y() + row.get_height() / 2));
    };
    // The pointer rests where the row of "c2" will stand when the palette opens again.
    open();
    ASSERT_TRUE(pointTo("c2"));
    palette->close();
    drain();
    CommandPaletteView& view = open();
    const auto first = palette->highlightedID.get();
    ASSERT_TRUE(first);
    ASSERT_NE(*first, "c2");
    drain();
    EXPECT_EQ(palette->highlightedID.get(), first) << "the row under the resting pointer stays unhighlighted";

    // Keyboard moves under the resting pointer keep the keyboard's highlight.
    palette->move(1);
    const auto moved = palette->highlightedID.get();
    drain();
    EXPECT_EQ(palette->highlightedID.get(), moved);
    const int keyboardMoves = palette->keyboardMoves.get();

    // Real movement takes it, without counting as a keyboard move.
    const std::string target = moved == "c3" ? "c1" : "c3";
    ASSERT_TRUE(pointTo(target));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return palette->highlightedID.get() == target; }));
    EXPECT_EQ(palette->keyboardMoves.get(), keyboardMoves);
    EXPECT_TRUE(view.rowOf(target)->isHighlighted());
}

TEST_F(CommandPaletteHostTest, ABackdropClickClosesWithoutRunningAndARowClickRunsItsCommand) {
    offer(3);
    present();
    open();
    ASSERT_TRUE(clickWindowAt(window, 20, 700));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !palette->isOpen.get(); }));
    EXPECT_TRUE(ran.empty());
    drain();
    EXPECT_EQ(underClicks, 0) << "the backdrop takes the click";

    CommandPaletteView& view = open();
    palette->query.set("command 1");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.rowOf("c1") && view.rowOf("c1")->get_height() > 0; }));
    ASSERT_TRUE(clickCentre(*view.rowOf("c1")));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(ran, std::vector<std::string>{"c1"});
    EXPECT_FALSE(palette->isOpen.get());
}

TEST_F(CommandPaletteHostTest, ASidebarChangeWhileOpenRebuildsAndKeepsTheHighlight) {
    offer(3);
    present();
    open();
    palette->query.set("command");
    palette->move(1);
    const auto highlighted = palette->highlightedID.get();
    offer(4);
    SidebarSnapshot changed = inbox->sidebar.get();
    changed.allUnreadCount += 1;
    inbox->sidebar.set(changed);
    bool listsFourth = false;
    for (const auto& command : palette->allCommands()) listsFourth = listsFourth || command.id == "c3";
    EXPECT_TRUE(listsFourth);
    EXPECT_EQ(palette->highlightedID.get(), highlighted);
}

TEST_F(CommandPaletteHostTest, TheDialogTheFieldTheListAndTheRowsAreNamedForAssistiveTechnology) {
    offer(2);
    commands[0].detail = "Somewhere";
    commands[0].key = "Ctrl+1";
    commands[1].isCurrent = true;
    commands[1].title = std::string(49, 'x');
    present();
    CommandPaletteView& view = open();
    palette->query.set("");
    drain();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.rowOf("c0") && view.rowOf("c1"); }));
    // What the widgets say of themselves is kept only by an accessibility backend, which this
    // program starts without: the names and states are read in a process that has one.
    expectInAccessibleProcess([&] {
        GtkAccessible* dialog = GTK_ACCESSIBLE(view.gobj());
        EXPECT_EQ(gtk_accessible_get_accessible_role(dialog), GTK_ACCESSIBLE_ROLE_DIALOG);
        EXPECT_EQ(gtk_test_accessible_check_property(dialog, GTK_ACCESSIBLE_PROPERTY_LABEL, "Command palette"), nullptr);
        EXPECT_EQ(gtk_test_accessible_check_property(dialog, GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE), nullptr);
        EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.list().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                     "Results"),
                  nullptr);
        EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(view.field().entry().gobj()),
                                                     GTK_ACCESSIBLE_PROPERTY_LABEL, CommandPaletteView::kPrompt),
                  nullptr);
        for (const auto& command : palette->allCommands()) {
            PaletteRow* row = view.rowOf(command.id);
            if (!row) continue;
            SCOPED_TRACE(command.id);
            GtkAccessible* button = GTK_ACCESSIBLE(row->button().button().gobj());
            EXPECT_EQ(gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                         command.accessibilityLabel().c_str()),
                      nullptr);
            const bool highlighted = palette->highlightedID.get() == command.id;
            EXPECT_EQ(gtk_test_accessible_check_state(button, GTK_ACCESSIBLE_STATE_SELECTED, highlighted ? TRUE : FALSE),
                      nullptr);
            // The list's own wrapper of the row (slot, then the list item widget) reads the same.
            Gtk::Widget* slot = row->get_parent();
            Gtk::Widget* place = slot ? slot->get_parent() : nullptr;
            EXPECT_NE(place, nullptr);
            if (!place) continue;
            EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(place->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                         command.accessibilityLabel().c_str()),
                      nullptr);
        }
        return !testing::Test::HasFailure();
    });
    for (const auto& command : palette->allCommands()) {
        PaletteRow* row = view.rowOf(command.id);
        if (!row) continue;
        SCOPED_TRACE(command.id);
        // The inner ring marks the highlight only in increased contrast, beside the fill.
        const bool highlighted = palette->highlightedID.get() == command.id;
        EXPECT_EQ(row->showsRing(), highlighted && currentAppearance().increasedContrast);
    }
    PaletteRow& detailed = *view.rowOf("c0");
    EXPECT_TRUE(detailed.showsDetail());
    EXPECT_TRUE(detailed.showsKey());
    EXPECT_FALSE(detailed.showsCurrent());
    EXPECT_FALSE(detailed.get_has_tooltip());
    PaletteRow& current = *view.rowOf("c1");
    EXPECT_TRUE(current.showsCurrent());
    EXPECT_FALSE(current.showsKey());
    EXPECT_EQ(current.get_tooltip_text().raw(), std::string(49, 'x'));
}

// A family emoji is one character of five code points, an accent after its letter one of two.
TEST_F(CommandPaletteHostTest, ATitleShowsItselfAsATooltipFrom49CharactersAsTheyAreSeen) {
    offer(2);
    commands[0].title = repeatedText("\U0001F468\u200D\U0001F469\u200D\U0001F467", 30);
    commands[1].title = std::string(48, 'x') + "e\u0301";
    present(500, 800);
    CommandPaletteView& view = open();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.rowOf("c0") && view.rowOf("c1"); }));
    EXPECT_FALSE(view.rowOf("c0")->get_has_tooltip());
    EXPECT_TRUE(view.rowOf("c1")->get_has_tooltip());
}

TEST_F(CommandPaletteHostTest, ALongTitleDropsTheDetailBeforeItIsCut) {
    offer(1);
    commands[0].title = std::string(60, 'w');
    commands[0].detail = "A detail";
    present(500, 800);
    CommandPaletteView& view = open();
    palette->query.set("www");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.rowOf("c0") && view.rowOf("c0")->get_width() > 0; }));
    EXPECT_FALSE(view.rowOf("c0")->showsDetail());
}

// Narrowing and widening the list hands rows made for other commands back: each must then show its
// new command whole, with no tooltip left from a long title it showed before.
TEST_F(CommandPaletteHostTest, RowsTakenBackAsTheListNarrowsAndWidensShowTheirNewCommands) {
    offer(30);
    commands[3].title = std::string(50, 'x');
    present();
    CommandPaletteView& view = open();
    // The names are read in a process with an accessibility backend (see above); the tooltips
    // here as well.
    const auto rowsMatch = [&] {
        for (const auto& command : palette->allCommands()) {
            PaletteRow* row = view.rowOf(command.id);
            if (!row) continue;
            SCOPED_TRACE(command.id);
            EXPECT_EQ(row->get_has_tooltip(), command.id == "c3");
        }
        expectInAccessibleProcess([&] {
            for (const auto& command : palette->allCommands()) {
                PaletteRow* row = view.rowOf(command.id);
                if (!row) continue;
                SCOPED_TRACE(command.id);
                EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(row->button().button().gobj()),
                                                             GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                             command.accessibilityLabel().c_str()),
                          nullptr);
            }
            return !testing::Test::HasFailure();
        });
    };
    for (const std::string query : {"xxx", "Command 2", "", "Command 1", "xxx", ""}) {
        SCOPED_TRACE(query);
        palette->query.set(query);
        drain();
        ASSERT_FALSE(palette->allCommands().empty());
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.rowOf(palette->allCommands().front().id) != nullptr; }));
        rowsMatch();
        // The places a wider query left behind take no height: the list scrolls over the results alone.
        const double content = PaletteGeometry::contentHeight(*palette->sections);
        EXPECT_TRUE(iterateMainLoopUntil(
            [&] { return std::abs(view.scroller().get_vadjustment()->get_upper() - content) < 0.5; }))
            << view.scroller().get_vadjustment()->get_upper() << " against " << content;
    }
}

TEST_F(CommandPaletteHostTest, AQueryChangingTheListUnderARestingPointerDrawsOnlyItsOwnFrames) {
    // GTK sends a motion at the resting pointer's place after each relayout; the list's scroller
    // answered it with its indicator's fade, so every keystroke ran frames for a second or more.
    offer(40);
    // A blinking caret draws every frame while the field has the keyboard.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
    present();
    // The pointer comes to rest, with the palette closed, where the row of "c2" stands when it opens.
    CommandPaletteView* view = &open();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view->rowOf("c2") && view->rowOf("c2")->get_height() > 0; }));
    const Gdk::Rectangle row = placedIn(*view->rowOf("c2"), window);
    palette->close();
    drain();
    const unsigned long xid = x11WindowID(gtk_native_get_surface(GTK_NATIVE(window.gobj()))).value_or(0);
    for (int dx : {1, 0}) {
        ASSERT_TRUE(xdotool("mousemove --window " + std::to_string(xid) + " " +
                            std::to_string(row.get_x() + row.get_width() / 2 + dx) + " " +
                            std::to_string(row.get_y() + row.get_height() / 2)));
    }
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(300)));
    view = &open();
    // The first relayout tells GTK the pointer is over a row, whose hover ground fades in once.
    ASSERT_TRUE(xdotool("key 1 BackSpace"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return palette->query.get().empty() && view->rowOf("c2"); }));
    ASSERT_TRUE(waitForQuietFrames(clock, std::chrono::milliseconds(300)));
    int paints = 0;
    const gulong painted = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &paints);
    // Real keys, as a person types them: "1" narrows the forty rows to eleven, BackSpace widens them again.
    for (const char* key : {"1", "BackSpace", "3", "BackSpace"}) {
        const int before = paints;
        const std::string typed = palette->query.get();
        ASSERT_TRUE(xdotool(std::string("key ") + key));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return palette->query.get() != typed; })) << key;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() >= until; });
        EXPECT_GE(paints - before, 1) << key;
        EXPECT_LE(paints - before, 3) << "frames drawn after the key " << key;
    }
    g_signal_handler_disconnect(clock, painted);
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", TRUE, nullptr);
}


// A screen reader entering a row's button hears the button's name; the face it draws says nothing
// more, and was met next under its class name.
TEST(PaletteRowFace, IsHiddenAndTheButtonKeepsItsNameAndHighlight) {
    expectInAccessibleProcess([] {
        PaletteRow row([] {}, [](Point) {});
        const PaletteCommand command{.id = "archive", .title = "Archive", .detail = "Thread", .key = "E",
                                     .isCurrent = true};
        row.show(command, true);
        GtkWidget* button = GTK_WIDGET(row.button().button().gobj());
        char* selected = gtk_test_accessible_check_state(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_STATE_SELECTED, TRUE);
        const bool highlighted = selected == nullptr;
        g_free(selected);
        return isUnheard(firstOfType(row, "gtkmm__CustomObject_VelmoPaletteRowFace")) &&
               isNamed(button, command.accessibilityLabel().c_str()) && highlighted;
    });
}
}  // namespace
}  // namespace velmo

/*
 * Shows the map view in a real GTK window over a pane model whose messages are filled in by hand,
 * then checks its rail, hover, clicks and accessible buttons. The fixture's `present` builds pane,
 * view and window in that order and runs the main loop until the buttons match the layout, so a
 * test can index lines and buttons straight away. Pointer input is given by calling `hover` and
 * `click` with points worked out from the layout. The accessibility test does its own set-up
 * inside a callback and reports through a single bool.
 */
#include "app/reading/message_map_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

const Calendar kMapCalendar = *Calendar::gregorian("UTC", "en_US");

// Opens a thread and drains the executor before setting the lists, so work queued by the opening
// has run by the time they are filled. Both lists hold the same messages in the same order.
std::shared_ptr<ThreadPaneModel> mapPane(ManualMainExecutor& main, int messages) {
    auto pane = ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, kMapCalendar,
                                      *Locale::named("en_US"), [] { return WallTime(); }, main.executor());
    ThreadSummary summary;
    summary.id = {"a", "t-1"};
    pane->open(summary);
    main.runUntilIdle();
    std::vector<ThreadMessage> made;
    std::vector<ThreadItem> items;
    // Ids count from 0, positions and previews from 1: i = 3 gives id "m3", position 4 and
    // "Preview 4".
    for (int i = 0; i < messages; ++i) {
        ThreadMessage message;
        message.id = "m" + std::to_string(i);
        message.position = i + 1;
        message.summary.id = message.id;
        message.summary.from = Participant{"Ann Berg", "ann@example.com"};
        message.preview = "Preview " + std::to_string(i + 1);
        made.push_back(message);
        items.push_back({ThreadItem::Open{message, true}});
    }
    pane->messages.set(std::move(made));
    pane->items.set(std::move(items));
    return pane;
}

class MessageMapViewTest : public testing::Test {
protected:
    // The view leaves the window before it is destroyed, and the executor is drained while the
    // pane still exists. The pane is null if a test never called `present`.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        view.reset();
        if (pane) pane->open(std::nullopt);
        main.runUntilNoWork();
    }
    MessageMapView& present(int messages, int height) {
        pane = mapPane(main, messages);
        view = std::make_unique<MessageMapView>(pane);
        window.set_decorated(false);
        window.set_default_size(24, height);
        window.set_child(*view);
        window.present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return view->get_height() > 0; }));
        // The line buttons follow the layout once the main loop is idle.
        EXPECT_TRUE(iterateMainLoopUntil(
            [&] { return view->lineButtons().size() == (view->layout() ? view->layout()->lines.size() : 0); }));
        return *view;
    }
    // A point on line `id`'s mark, in the view's coordinates.
    std::pair<double, double> onLine(int id) const {
        // A line's y counts from the top of the rail, so `railTop` is added. The layout must exist
        // and hold the line.
        return {20, view->railTop() + view->layout()->lines[static_cast<std::size_t>(id)].y + 1};
    }

    // Members are destroyed in reverse order, so GTK outlives the window and the executor outlives
    // the pane.
    GtkStarted gtk;
    ManualMainExecutor main;
    std::shared_ptr<ThreadPaneModel> pane;
    Gtk::Window window;
    std::unique_ptr<MessageMapView> view;
};

TEST_F(MessageMapViewTest, OneOrTwoMessagesShowNoRail) {
    auto& map = present(2, 400);
    EXPECT_FALSE(map.layout());
    EXPECT_TRUE(map.lineButtons().empty());
    EXPECT_EQ(map.get_width(), 24);
}

TEST_F(MessageMapViewTest, ARailCentredInTheHeightWithOneButtonPerLine) {
    auto& map = present(3, 400);
    ASSERT_TRUE(map.layout());
    EXPECT_EQ(map.layout()->pitch, 8);
    // In a view 400 high, the 18-high rail starts at (400 - 18) / 2 = 191.
    EXPECT_EQ(map.railTop(), (map.get_height() - 18) / 2.0);
    EXPECT_EQ(map.lineButtons().size(), 3u);
    for (const auto& button : map.lineButtons()) EXPECT_FALSE(button->get_can_target());
}

TEST_F(MessageMapViewTest, HoverNamesTheLineAndLeavingClearsIt) {
    auto& map = present(5, 400);
    map.hover(onLine(3));
    EXPECT_TRUE(map.isRailHovered());
    EXPECT_EQ(pane->hoveredMapLine.get(), 3);
    ASSERT_NE(map.label(), nullptr);
    EXPECT_TRUE(map.label()->get_visible());
    EXPECT_FALSE(map.label()->get_can_target());
    EXPECT_EQ(map.label()->text().detail, "Preview 4");
    // The label hangs left of the rail, so it never widens the rail.
    EXPECT_EQ(map.get_width(), 24);

    // The label is read again after the pointer has gone, so it must be hidden then, not
    // destroyed.
    map.hover(std::nullopt);
    EXPECT_FALSE(map.isRailHovered());
    EXPECT_EQ(pane->hoveredMapLine.get(), std::nullopt);
    EXPECT_FALSE(map.label()->get_visible());
}

TEST_F(MessageMapViewTest, AClickOnASharedLineRevealsItsFirstMessage) {
    // 80 messages in 150 points of rail: lines stand for runs of messages.
    auto& map = present(80, 48 + 150);
    ASSERT_TRUE(map.layout());
    ASSERT_LT(map.layout()->lines.size(), 80u);
    const auto& line = map.layout()->lines[10];
    ASSERT_GT(line.messages.upperBound - line.messages.lowerBound, 1);
    const auto [x, y] = onLine(10);
    map.click(x, y);
    ASSERT_TRUE(pane->scrollRequest.get());
    EXPECT_EQ(pane->scrollRequest.get()->id, "m" + std::to_string(line.messages.lowerBound));

    // The line's button does the same for assistive technologies.
    pane->scrollRequest.set(std::nullopt);
    // The request was cleared above, so a new one can come from this signal alone.
    g_signal_emit_by_name(map.lineButtons()[2]->gobj(), "clicked");
    ASSERT_TRUE(pane->scrollRequest.get());
    EXPECT_EQ(pane->scrollRequest.get()->id, "m" + std::to_string(map.layout()->lines[2].messages.lowerBound));
}

TEST(MessageMapViewAccessibility, IsAGroupOfLineButtonsThatJumpToTheirMessages) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto pane = mapPane(main, 4);
        bool held = true;
        {
            // The inner scope ends the map and the window before the pane is closed.
            Gtk::Window window;
            MessageMapView map(pane);
            window.set_default_size(24, 400);
            window.set_child(map);
            window.present();
            // Later checks run only while `held` is true, so button 0 is not read unless all four
            // exist.
            held = iterateMainLoopUntil([&] { return map.lineButtons().size() == 4; });
            held = held && gtk_test_accessible_has_role(GTK_ACCESSIBLE(map.gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
            // The GTK check returns null when the property matches, and a description of the
            // difference otherwise.
            held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(map.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Messages") == nullptr;
            if (held) {
                auto* first = GTK_ACCESSIBLE(map.lineButtons()[0]->gobj());
                held = gtk_test_accessible_check_property(first, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          "Jumps to the message") == nullptr;
                const auto& messages = pane->messages.get();
                const std::string title = pane->wording().mapLineAccessibility(std::span(messages).first(1), 4);
                // The literal prefix pins the wording itself; comparing with `title` alone would
                // accept whatever the pane's wording returned.
                held = held && title.starts_with("Message 1 of 4, Ann Berg") &&
                       gtk_test_accessible_check_property(first, GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str()) == nullptr;
            }
            window.unset_child();
            window.destroy();
        }
        pane->open(std::nullopt);
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo

/*
 * Checks the slot inside a real window: the chip's text, place and expiry, the hover classes, and
 * what is forgotten when the row changes kind. The tests bind states made by rowSlotState() and
 * move a fixed clock by hand, so no result depends on the real time.
 */
#include "app/threadlist/thread_row_slot.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>
#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/values/row_time_formatter.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const Calendar kRowSlotYork = *Calendar::gregorian("America/New_York", "en_US");
const Calendar::Date kRowSlotNow = *kRowSlotYork.dateFrom({2026, 11, 2, 12, 0, 0});

// The message is dated one minute before the fixed noon, which makes its code fresh for a slot
// whose clock stands at that noon.
ThreadRowState rowSlotState(bool hovered, bool copied) {
    ThreadSummary thread;
    thread.id = {"a", "t1"};
    thread.subject = "Your sign-in code";
    thread.lastDate = kRowSlotNow - 1min;
    thread.loginCode = "123456";
    const RowTimeFormatter time(kRowSlotNow, kRowSlotYork, *Locale::named("en_US"));
    return {.presentation = ThreadRowPresentation(thread, {}, time, std::nullopt, {}, {}),
            .isHovered = hovered,
            .isCodeCopied = copied};
}

// GtkStarted is a base class, so it is constructed before the slot and window members that need
// GTK.
class ThreadRowSlotTest : public ::testing::Test, protected GtkStarted {
protected:
    ThreadRowSlotTest() {
        window.set_default_size(500, 72);
        window.set_child(*slot);
    }
    ~ThreadRowSlotTest() override { window.unset_child(); }

    Calendar::Date now = kRowSlotNow;
    // The clock reads the fixture's member, so assigning to it takes effect at the next showRow().
    // The null header host is fine here, as no test shows a header.
    ThreadRowSlot* slot = Gtk::make_managed<ThreadRowSlot>(nullptr, [this] { return now; });
    Gtk::Window window;
};

TEST_F(ThreadRowSlotTest, AFreshCodeShowsItsChipWhereTheControllerLooksForItAndCopiedAfterACopy) {
    slot->showRow(rowSlotState(false, false));
    window.present();
    // The chip has no useful bounds until the window has laid it out, so the main loop runs until
    // its width is above zero.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return slot->codeChipRect() && slot->codeChipRect()->size.width > 0; }));
    EXPECT_EQ(slot->chip()->get_text(), "Copy 123 456");
    // The chip sits at the row's right, inside it.
    EXPECT_GT(slot->codeChipRect()->origin.x, slot->get_width() / 2.0);

    slot->showRow(rowSlotState(false, true));
    EXPECT_EQ(slot->chip()->get_text(), "Copied");

    // The message is now 16 minutes old: one minute at the start plus these 15.
    now = kRowSlotNow + 15min;  // the code's time is over: no chip to hit
    slot->showRow(rowSlotState(true, false));
    EXPECT_FALSE(slot->codeChipRect());
}

TEST_F(ThreadRowSlotTest, HoverLeavesWithAFadeOnlyWhenAskedAndComesBackAtOnce) {
    slot->showRow(rowSlotState(true, false));
    EXPECT_TRUE(slot->has_css_class("velmo-hovered"));
    // Same order as in use: the fade is asked for while the row is still hovered, then the
    // unhovered state arrives.
    slot->fadeHoverOut();
    slot->showRow(rowSlotState(false, false));
    EXPECT_FALSE(slot->has_css_class("velmo-hovered"));
    EXPECT_TRUE(slot->has_css_class("velmo-hover-fading"));
    slot->showRow(rowSlotState(true, false));
    EXPECT_FALSE(slot->has_css_class("velmo-hover-fading"));
}

TEST_F(ThreadRowSlotTest, ASlotReusedForAnotherKindOfRowForgetsWhatItShowed) {
    slot->showRow(rowSlotState(false, false));
    slot->showLabel({.text = "Today", .isHeader = true, .action = std::string("Archive all")}, false);
    // Changing kind clears the other kind's state, and the action label exists only while the slot
    // shows a label row.
    EXPECT_FALSE(slot->rowState());
    EXPECT_TRUE(slot->actionWord()->get_visible());
    EXPECT_EQ(slot->actionWord()->get_text(), "Archive all");
    slot->showRow(rowSlotState(false, false));
    EXPECT_FALSE(slot->labelContent());
    EXPECT_EQ(slot->actionWord(), nullptr);
}

}  // namespace
}  // namespace velmo

/*
 * Lays the participants line out in a real window, its width capped by a frame, first wide enough
 * for one line and then too narrow, and checks the arrangement, the texts and the height.
 */
#include "app/reading/thread_column.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/gtk/capped_width.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

// The participants line laid out in a width of at most `cap` points.
struct LaidOutLine {
    explicit LaidOutLine(double cap) : frame(cap, CappedWidth::Placement::leading) {
        view.setLine({{"Ada Lovelace, Charles Babbage and Mary Somerville", "12\u00a0messages", "Work", "work"}});
        frame.setChild(&view);
        frame.set_valign(Gtk::Align::START);
        window.set_default_size(900, 200);
        window.set_child(frame);
        window.present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return view.get_width() > 0; }));
    }
    ~LaidOutLine() {
        // Members are destroyed in reverse order, the frame before the view it holds, so both are
        // taken out of their parents while all of them still exist.
        window.unset_child();
        frame.setChild(nullptr);
        window.destroy();
    }

    GtkStarted started;
    Gtk::Window window;
    ParticipantsLineView view;
    CappedWidth frame;
};

TEST(ParticipantsLineView, StandsOnOneLineWhenItFitsElseTheParticipantsGoAboveTheRest) {
    int oneLineHeight = 0;
    {
        LaidOutLine wide(880);
        EXPECT_TRUE(wide.view.isOneLine());
        EXPECT_EQ(wide.view.oneLine().get_text().raw(),
                  "Ada Lovelace, Charles Babbage and Mary Somerville  \u00b7  12\u00a0messages  \u00b7  Work  \u00b7  work");
        oneLineHeight = wide.view.get_height();
    }
    LaidOutLine narrow(330);
    EXPECT_FALSE(narrow.view.isOneLine());
    EXPECT_LE(narrow.view.get_width(), 330);
    EXPECT_EQ(narrow.view.firstLine().get_text().raw(), "Ada Lovelace, Charles Babbage and Mary Somerville");
    EXPECT_EQ(narrow.view.secondLine().get_text().raw(), "12\u00a0messages  \u00b7  Work  \u00b7  work");
    // The height is compared with the wide layout's, not with a constant that would depend on the
    // font: a single line of 20 points asks for 40 or more here.
    EXPECT_GE(narrow.view.get_height(), 2 * oneLineHeight);
}

}  // namespace
}  // namespace velmo

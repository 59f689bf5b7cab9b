/*
 * Checks the parent chain on a small window that is never shown, and that messages without a
 * usable address give no lines. The warning text is made here rather than provoked from GTK.
 */
#include "app/debug/allocation_warnings.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <string>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

// GTK's own format for the warning, so the pointer is written as the toolkit writes it.
std::string snapshotWarning(Gtk::Widget& widget) {
    char* text = g_strdup_printf("Trying to snapshot %s %p without a current allocation",
                                 G_OBJECT_TYPE_NAME(widget.gobj()), static_cast<void*>(widget.gobj()));
    std::string message(text);
    g_free(text);
    return message;
}

TEST(AllocationWarnings, TheNamedWidgetIsDescribedUpToItsWindow) {
    GtkStarted gtk;
    Gtk::Window window;
    Gtk::Box box(Gtk::Orientation::VERTICAL);
    box.add_css_class("card");
    Gtk::Label label("Reply all");
    box.append(label);
    window.set_child(box);

    const auto chain = unallocatedWidgetChain(snapshotWarning(label));
    ASSERT_EQ(chain.size(), 3u);
    // `rfind` from position 0 tests for a prefix, which leaves the label's size open. The
    // `gtkmm__` part is there because gtkmm registers its own types for its widgets.
    EXPECT_EQ(chain[0].rfind("gtkmm__GtkLabel label", 0), 0u) << chain[0];
    EXPECT_NE(chain[0].find("\"Reply all\""), std::string::npos) << chain[0];
    EXPECT_EQ(chain[1].rfind("  gtkmm__GtkBox box.vertical.card 0x0", 0), 0u) << chain[1];
    EXPECT_EQ(chain[2].rfind("    gtkmm__GtkWindow window", 0), 0u) << chain[2];

    // These stop at different checks in the parser: the opening words, the 0x before the address,
    // the zero address, and digits that end early at "zz".
    const struct {
        const char* name;
        std::string message;
    } others[] = {
        {"another warning", "Allocation height too small. Tried to allocate 10x2, but GtkBox needs at least 10x4."},
        {"no address", "Trying to snapshot GtkGizmo without a current allocation"},
        {"a null address", "Trying to snapshot GtkGizmo 0x0 without a current allocation"},
        {"a cut address", "Trying to snapshot GtkGizmo 0x55zz without a current allocation"},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_TRUE(unallocatedWidgetChain(other.message).empty());
    }
    // The box is a local destroyed before the window, so it is taken out first.
    window.unset_child();
}

}  // namespace
}  // namespace velmo

#pragma once
// Test fixture: the inbox search's model (two spaces, one account) and a window of its own to
// show the search's views in, with clicks that reach a button as a click would.
#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "app/design/styled_button.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/search/search_field.hpp"
#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {

class SearchViewsTest : public InboxSearchTest {
protected:
    void TearDown() override {
        window.unset_child();
        window.destroy();
        iterateMainLoopUntil([] { return true; });
        InboxSearchTest::TearDown();
    }

    void present(Gtk::Widget& widget, int width = 480, int height = 240) {
        window.set_default_size(width, height);
        window.set_child(widget);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_mapped() && widget.get_width() > 0; }));
    }
    // The inbox's search, held as long as the model.
    [[nodiscard]] std::shared_ptr<InboxSearch> inboxSearch() const { return {model, &model->search}; }
    // A click as the button hears it, noting whether animations were off while it acted.
    void click(StyledButton& button) {
        auto watching = model->search.session.subscribe([this] { clickedAnimated |= !isAnimationDisabled(); });
        auto querying = model->query.subscribe([this] { clickedAnimated |= !isAnimationDisabled(); });
        g_signal_emit_by_name(button.button().gobj(), "clicked");
        main.runUntilIdle();
    }
    // Whether the window's focus widget is in the field's entry and has the keyboard now (not
    // while its window is in the background).
    static bool entryHasKeyboard(SearchField& field) {
        Gtk::Widget* focused = rootFocus(field.entry().get_root());
        for (Gtk::Widget* up = focused; up; up = up->get_parent()) {
            if (up == &field.entry()) return focused->has_focus();
        }
        return false;
    }
    // An open search from the n-th space of the sidebar (1: "Home"), before any result.
    void searchFromSpace(int number) {
        model->showSpace(number);
        main.runUntilIdle();
        model->search.openSearch();
        main.runUntilIdle();
    }

    GtkStarted started;
    Gtk::Window window;
    bool clickedAnimated = false;
};

}  // namespace velmo

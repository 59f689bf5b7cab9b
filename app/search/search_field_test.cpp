#include "app/search/search_field.hpp"

#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include "app/design/text_well.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

class SearchFieldTest : public SearchViewsTest {
protected:
    [[nodiscard]] bool keyboardInField() const { return session().keyboardInField; }
};

TEST_F(SearchFieldTest, ShowsTheSessionTextAndSendsOnlyAChangedText) {
    searchWithResults();
    SearchField field(inboxSearch());
    present(field);
    EXPECT_EQ(field.entry().get_text(), "invoice");

    // The entry committing the text it shows asks the source for nothing.
    const auto asked = source->lists.size();
    int edits = 0;
    auto counting = model->search.session.subscribe([&] { ++edits; });
    g_signal_emit_by_name(field.entry().gobj(), "changed");
    main.runUntilIdle();
    EXPECT_EQ(source->lists.size(), asked);
    EXPECT_EQ(edits, 0);

    field.entry().set_text("invoice paid");
    main.runUntilIdle();
    EXPECT_EQ(session().text, "invoice paid");
    EXPECT_GT(source->lists.size(), asked);

    // A text the model writes is shown, and not sent back as typed.
    model->search.escapeSearch();
    main.runUntilIdle();
    EXPECT_EQ(field.entry().get_text(), "");
    EXPECT_EQ(session().text, "");
    ASSERT_TRUE(model->search.session.get());

    // Without a session the field reads empty and its writes change nothing.
    model->search.dismissSearch();
    main.runUntilIdle();
    field.entry().set_text("late");
    EXPECT_FALSE(model->search.session.get());
    EXPECT_FALSE(field.well().showsRing());
}

TEST_F(SearchFieldTest, ThePromptNamesWhereTheSearchLooks) {
    SearchField field(inboxSearch());
    EXPECT_EQ(field.prompt(), "Search all mail");

    searchFromSpace(1);
    EXPECT_EQ(field.prompt(), "Search Home");
    EXPECT_EQ(field.entry().get_placeholder_text(), "Search Home");
    showSidebar(false, {{"s1", "House"}, {"s2", "Work"}});
    EXPECT_EQ(field.prompt(), "Search House") << "a space renamed while the search looks in it";
    model->search.setSearchScope(SearchScope::allMail());
    main.runUntilIdle();
    EXPECT_EQ(field.prompt(), "Search all mail");
    EXPECT_EQ(field.entry().get_placeholder_text(), "Search all mail");

    model->search.dismissSearch();
    showSidebar(false, {{"s1", "All mail"}});
    searchFromSpace(1);
    EXPECT_EQ(field.prompt(), "Search all mail");
}

TEST_F(SearchFieldTest, FocusAndTheSessionFollowEachOther) {
    Gtk::Box column(Gtk::Orientation::VERTICAL);
    Gtk::Button list("List");
    model->search.openSearch();
    main.runUntilIdle();
    SearchField field(inboxSearch());
    column.append(field);
    column.append(list);
    window.set_default_size(480, 200);
    window.set_child(column);
    ASSERT_TRUE(presentForInput(window, field));

    // A new search has the keyboard in its field as soon as the field appears.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    EXPECT_TRUE(keyboardInField());
    EXPECT_TRUE(field.well().showsRing());

    // A click in the list takes the keyboard out of the field.
    ASSERT_TRUE(clickCentre(list));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !keyboardInField(); }));
    EXPECT_FALSE(field.well().showsRing());

    // The search key in the list asks for the field again, even while the flag is already set.
    model->search.focusSearchField();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    EXPECT_TRUE(keyboardInField());
    list.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !keyboardInField(); }));
    model->search.keyboardEnteredSearchField();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));

    // The model moving the keyboard to the results takes it out of the field.
    model->search.keyboardLeftSearchField();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !entryHasKeyboard(field); }));

    // Another window taking the keyboard changes nothing: the field has it again on return.
    model->search.focusSearchField();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    Gtk::Window other;
    Gtk::Button otherButton("Other");
    other.set_child(otherButton);
    ASSERT_TRUE(presentForInput(other, otherButton));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !window.is_active(); }));
    EXPECT_TRUE(keyboardInField());
    EXPECT_TRUE(field.well().showsRing());
    EXPECT_FALSE(entryHasKeyboard(field));
    ASSERT_TRUE(focusForKeys(window));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    EXPECT_TRUE(keyboardInField());
    other.destroy();
}

// GTK 4.8 keeps a removed widget as its window's focus until the next frame: a button that
// removed itself on a key (a tray's, a failure's "OK") and has been let go is still the focus when
// the search key arrives, and gtkmm cannot wrap it again.
TEST_F(SearchFieldTest, TheSearchKeyRightAfterAFocusedButtonWentTakesTheField) {
    Gtk::Box column(Gtk::Orientation::VERTICAL);
    auto leaving = std::make_unique<Gtk::Button>("OK");
    SearchField field(inboxSearch());
    column.append(field);
    column.append(*leaving);
    present(column);
    ASSERT_TRUE(leaving->grab_focus());
    GtkWidget* stale = GTK_WIDGET(leaving->gobj());

    ToolkitComplaints complaints({"Gtk", "GLib-GObject", nullptr});
    column.remove(*leaving);
    leaving.reset();
    ASSERT_EQ(gtk_root_get_focus(GTK_ROOT(window.gobj())), stale) << "GTK moved the focus on at once";
    model->search.openSearch();
    main.runUntilIdle();
    EXPECT_EQ(complaints.count(), 0);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    window.unset_child();
}

}  // namespace
}  // namespace velmo

/*
 * Drives the line through a composer model with a scripted back end: reminders are yielded into a
 * stream, the main queue is run until idle, and only then is the line looked at. The first test
 * follows one reminder from pending to due to gone and clicks both buttons. The second checks the
 * role and names that assistive technologies are given.
 */
#include "app/reading/follow_up_line.hpp"

#include <gtest/gtest.h>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/composer/composer_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(FollowUpLine, TakesNoSpaceWithoutAReminderAndFollowsTheComposersReminders) {
    GtkStarted gtk;
    ComposerFixture f;
    f.model->start();
    f.main.runUntilIdle();
    // Has a composer but no thread, so it must stay hidden even when reminders arrive for another
    // line's thread.
    FollowUpLine none(std::nullopt, f.model);
    EXPECT_FALSE(none.get_visible());
    FollowUpLine line(kComposerThread, f.model);
    EXPECT_FALSE(line.get_visible());

    f.back->followUpStream.yield({ThreadFollowUp{.thread = kComposerThread, .remindAt = f.time.now() + 3h}});
    f.main.runUntilIdle();
    ASSERT_TRUE(line.get_visible());
    EXPECT_TRUE(std::string(line.text().get_text()).starts_with("Reminds you "));
    EXPECT_EQ(line.content()->changeTitle, "Change");
    EXPECT_FALSE(none.get_visible());

    // The same thread's reminder, now fired and with its mail sent at the fixture's present time,
    // which is why the sentence below ends in "today".
    f.back->followUpStream.yield(
        {ThreadFollowUp{.thread = kComposerThread, .sentAt = f.time.now(), .remindAt = f.time.now(), .hasFired = true}});
    f.main.runUntilIdle();
    EXPECT_EQ(line.text().get_text(), "No reply since today");
    EXPECT_EQ(line.content()->removeTitle, "Done");

    // "Remind again" opens the reminder tray beside itself; "Done" asks for the reminder's removal.
    const auto anchors = collectComposerAnchors(line);
    Gtk::Widget* const* reminderAnchor = anchors.anchorFor(ComposerModel::Tray::threadReminder(kComposerThread));
    ASSERT_NE(reminderAnchor, nullptr);
    EXPECT_EQ(*reminderAnchor, &line.changeButton());
    g_signal_emit_by_name(line.changeButton().button().gobj(), "clicked");
    EXPECT_EQ(f.model->tray.get(), ComposerModel::Tray::threadReminder(kComposerThread));
    g_signal_emit_by_name(line.removeButton().button().gobj(), "clicked");
    f.main.runUntilIdle();
    ASSERT_FALSE(f.back->followUpChanges.empty());
    // Removing a reminder is sent as a change whose first part is empty.
    EXPECT_EQ(f.back->followUpChanges.back().first, std::nullopt);

    // An empty list means that no thread has a reminder any more, so the line hides again.
    f.back->followUpStream.yield({});
    f.main.runUntilIdle();
    EXPECT_FALSE(line.get_visible());
}

TEST(FollowUpLineAccessibility, NamesTheRemoveButtonInFull) {
    expectInAccessibleProcess([] {
        ComposerFixture f;
        f.model->start();
        // The reminder is delivered before the line exists, so the line must fill itself while it
        // is being built, without waiting for a later change.
        f.back->followUpStream.yield(
            {ThreadFollowUp{.thread = kComposerThread, .sentAt = f.time.now(), .hasFired = true}});
        f.main.runUntilIdle();
        FollowUpLine line(kComposerThread, f.model);
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(line.gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
        // The GTK check returns null when the property matches and a description of the mismatch
        // otherwise, hence the comparison with nullptr.
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(line.removeButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Done with this reminder") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(line.changeButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Remind again") == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo

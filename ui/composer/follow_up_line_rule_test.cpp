/*
 * Checks the follow-up line against a real ComposerModel whose back end and clock come from the
 * fixture. Reminders are yielded on the back end's stream and reach the model once the main loop
 * has run, so the tests drain the loop before they look.
 */
#include "ui/composer/follow_up_line_rule.hpp"

#include <gtest/gtest.h>

#include "ui/composer/composer_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Two separate ways to nothing: no thread at all, and a thread for which the model holds no
// reminder.
TEST(FollowUpLineRule, ShowsNothingWithoutAThreadOrAReminder) {
    ComposerFixture f;
    EXPECT_FALSE(FollowUpLineRule::content(std::nullopt, *f.model));
    EXPECT_FALSE(FollowUpLineRule::content(kComposerThread, *f.model));
}

TEST(FollowUpLineRule, WordsAWaitingAndAFiredReminder) {
    ComposerFixture f;
    f.model->start();
    const ThreadFollowUp::Date remind = f.time.now() + 26h;
    f.back->followUpStream.yield({ThreadFollowUp{.thread = kComposerThread, .sentAt = f.time.now(), .remindAt = remind}});
    f.main.runUntilIdle();
    const auto waiting = FollowUpLineRule::content(kComposerThread, *f.model);
    ASSERT_TRUE(waiting);
    // Only the start and end of the sentence are checked, which leaves the wording of the time
    // between them free.
    EXPECT_TRUE(waiting->text.starts_with("Reminds you ")) << waiting->text;
    EXPECT_TRUE(waiting->text.ends_with(" if nobody replies.")) << waiting->text;
    EXPECT_EQ(waiting->changeTitle, "Change");
    EXPECT_EQ(waiting->removeTitle, "Remove");
    EXPECT_EQ(waiting->removeAccessibilityLabel, "Remove reminder");

    // The same thread is yielded again, now fired, and takes the place of the waiting reminder.
    // With sentAt at the fixture's present, the sentence reads "since today".
    f.back->followUpStream.yield(
        {ThreadFollowUp{.thread = kComposerThread, .sentAt = f.time.now(), .remindAt = remind, .hasFired = true}});
    f.main.runUntilIdle();
    const auto fired = FollowUpLineRule::content(kComposerThread, *f.model);
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired->text, "No reply since today");
    EXPECT_EQ(fired->changeTitle, "Remind again");
    EXPECT_EQ(fired->removeTitle, "Done");
    EXPECT_EQ(fired->removeAccessibilityLabel, "Done with this reminder");
}

TEST(FollowUpLineRule, ChangeOpensTheThreadsReminderTrayAndRemoveAsksTheBackEndToDropIt) {
    ComposerFixture f;
    f.model->start();
    f.back->followUpStream.yield({ThreadFollowUp{.thread = kComposerThread, .remindAt = f.time.now() + 1h}});
    f.main.runUntilIdle();
    FollowUpLineRule::openReminder(*f.model, kComposerThread);
    EXPECT_EQ(f.model->tray.get(), ComposerModel::Tray::threadReminder(kComposerThread));
    EXPECT_TRUE(f.back->followUpChanges.empty());  // the tray changes nothing by itself

    // The back end's answer is set before the drop, because the request runs while the loop is
    // drained.
    f.back->followUpAnswer = true;
    FollowUpLineRule::dropReminder(*f.model, kComposerThread);
    f.main.runUntilIdle();
    // An assertion rather than an expectation: back() on an empty vector would be undefined, so
    // the test has to stop here.
    ASSERT_FALSE(f.back->followUpChanges.empty());
    // A change without a date is how a removal reaches the back end.
    EXPECT_EQ(f.back->followUpChanges.back(),
              (std::pair<std::optional<ThreadFollowUp::Date>, ThreadID>{std::nullopt, kComposerThread}));
}

}  // namespace
}  // namespace velmo

/*
 * Runs session steps against an AppSession on the practice mailbox and checks what the models and
 * the mailbox's store hold afterwards. SetUp() builds and starts a new session for each test.
 * Steps on settings and trays are checked right after the call. Actions on threads take effect
 * later, so the drop and archive tests wait for the list to fill, perform the step and then poll
 * the store through changedThreads().
 */
#include "ui/debug/session_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct SessionStepTest : AppSessionTest {
    // Held by a shared_ptr, which the icon step relies on when it calls shared_from_this().
    std::shared_ptr<AppSession> session;

    void SetUp() override {
        LaunchOptions options;
        options.keepsOffUserData = true;
        session = make(options, environment(noStack()));
        session->model.get()->start();
    }
    InboxModel& model() { return *session->model.get(); }
    // Null when the session runs on another kind of source, so tests assert on it before they use
    // it.
    std::shared_ptr<SyntheticInboxSource> practice() {
        return std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get());
    }
    // The practice store's changed threads once every one of them is `done` (as they stand after
    // 10 s otherwise). An action first seeds its threads into the store as generated and changes
    // them after, and an overlay read may fall between the two.
    template <class Done>
    std::map<int, SyntheticInbox::Mutation> changedThreads(Done done) {
        // The steady clock keeps the limit at 10 s even if the system time is changed meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::map<int, SyntheticInbox::Mutation> changed;
        const auto settled = [&] {
            // all_of is true for an empty map, so the emptiness check is what keeps the loop from
            // ending before the action has reached the store.
            return !changed.empty() && std::ranges::all_of(changed, [&](const auto& one) { return done(one.second); });
        };
        while (!settled() && std::chrono::steady_clock::now() < deadline) {
            changed = main.run(practice()->engine()->overlay()).mutations;
            // The condition never holds, so the main loop runs on for 20 ms between two reads and
            // pending work can proceed.
            if (!settled()) (void)main.runUntil([] { return false; }, 20ms);
        }
        // After the deadline this can be empty or half changed, and the caller's own checks then
        // fail on what was really read.
        return changed;
    }
};

TEST_F(SessionStepTest, AppliesOnlyAnAppIconSettingsName) {
    ASSERT_TRUE(session->settings());
    const AppIconSetting before = session->settings()->appIcon();
    // "purple" is no setting's name, yet the verb is known: the step returns true and the icon
    // stays as it was.
    EXPECT_TRUE(performSessionStep("icon", "purple", *session));
    EXPECT_EQ(session->settings()->appIcon(), before);
    performSessionStep("icon", "stampBurgundy", *session);
    EXPECT_EQ(session->settings()->appIcon(), AppIconSetting::stampBurgundy);
}

TEST_F(SessionStepTest, OpensTheSettingsOnTheNamedSectionOrOnNone) {
    SettingsModel& settings = *session->settings();
    // The section before the first step, to show that opening on an unknown name leaves it alone.
    const SettingsModel::Section shown = settings.section().get();
    performSessionStep("settings", "nothing", *session);
    EXPECT_TRUE(settings.isOpen().get());
    EXPECT_EQ(settings.section().get(), shown);
    performSessionStep("settings", "privacy", *session);
    EXPECT_EQ(settings.section().get(), SettingsModel::Section::privacy);
}

TEST_F(SessionStepTest, FailRefusesThePracticeMailboxsNextCall) {
    const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get());
    ASSERT_TRUE(practice);
    const ThreadSummary thread = practice->mailbox().listSnapshot(ThreadQuery{}).sections.at(0).threads[0];
    // The refusal must be set up before the call it is meant to hit.
    performSessionStep("sim", "fail", *session);
    (void)main.run(practice->perform(ThreadAction::archive(), {thread.id}));
    // The failure shows up in the model only as the main loop runs, hence the wait.
    ASSERT_TRUE(main.runUntil([&] { return !model().triageModel.failures.get().empty(); }, 10s));
    EXPECT_EQ(model().triageModel.failures.get().at(0).thread, thread.id);
}

TEST_F(SessionStepTest, TogglesTheFailureTrayAndLeavesOtherWordsAlone) {
    performSessionStep("act", "nothing", *session);
    EXPECT_FALSE(model().trays.tray.get());
    performSessionStep("act", "details", *session);
    EXPECT_EQ(model().trays.tray.get(), (InboxTray{InboxTray::Failure{}}));
    // The same word again closes the tray, which shows that the step toggles it.
    performSessionStep("act", "details", *session);
    EXPECT_FALSE(model().trays.tray.get());
}

TEST_F(SessionStepTest, DropsIntoASpaceOnlyAtAPositionTheSidebarHas) {
    ASSERT_TRUE(practice());
    ASSERT_TRUE(main.runUntil([&] { return !model().sidebar->spaces.empty() && model().layout->threadCount() > 0; }, 20s));
    // Gives triage exactly one thread, as the next line asserts, so that one changed thread can be
    // expected at the end.
    model().moveSelection(true);
    ASSERT_EQ(model().triageModel.triageThreads().size(), 1u);
    // One past the last position: with four spaces this is "5".
    const std::string past = std::to_string(model().sidebar->spaces.size() + 1);
    for (const std::string& nothing : {std::string("0"), past, std::string("x"), std::string("-1")}) {
        SCOPED_TRACE(nothing);
        performSessionStep("drop", nothing, *session);
    }
    performSessionStep("drop", "1", *session);
    // Only the last step reached the mailbox: one thread changed, into the first space.
    const auto inFirstSpace = [](const SyntheticInbox::Mutation& mutation) {
        return (mutation.spaces & SyntheticInbox::spaceBit(0)) != 0;
    };
    // Waiting for the first space's bit skips a read in which the thread is seeded but not yet
    // changed.
    const auto changed = changedThreads(inFirstSpace);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.begin()->second.spaces & SyntheticInbox::spaceBit(0), SyntheticInbox::spaceBit(0));
}

TEST_F(SessionStepTest, ArchivesTheThreadRowsUnderTheFirstHeaderThatHasSome) {
    ASSERT_TRUE(practice());
    ASSERT_TRUE(main.runUntil([&] { return model().layout->threadCount() > 0; }, 20s));
    // Any word but "stack" leads to the search for the first header with threads.
    performSessionStep("archiveall", "rows", *session);
    const auto changed = changedThreads([](const SyntheticInbox::Mutation& mutation) { return mutation.isGone; });
    ASSERT_FALSE(changed.empty());
    for (const auto& [index, mutation] : changed) EXPECT_TRUE(mutation.isGone) << index;
}

TEST_F(SessionStepTest, IsNoneOfTheOtherVerbs) {
    // "Icon" is there to show that verbs are matched by case; the others are words this function
    // leaves to its caller.
    for (const char* verb : {"key", "well", "pane", "compose", "Icon"}) {
        SCOPED_TRACE(verb);
        EXPECT_FALSE(performSessionStep(verb, "x", *session));
    }
}

}  // namespace
}  // namespace velmo

/*
 * Checks which parts of a session's storage outlive it, by reading the same in-memory defaults
 * through a second session and through a plain defaults storage.
 */
#include "ui/notifications/synthetic_session_storage.hpp"

#include <gtest/gtest.h>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

// Fills both halves of the state: two ledger entries that must stay out of the defaults and one
// permission flag that must reach them.
NotificationState stateWithALedger() {
    NotificationState state;
    state.ledger.floors["a1"] = Timestamp{1'000};
    state.ledger.decided[ThreadRef{"a1", "t1"}] = Timestamp{2'000};
    state.permission.saidWhereToTurnOn = true;
    return state;
}

TEST(SyntheticSessionStorage, KeepsTheLedgerForTheSessionAndTheAnswerInTheDefaults) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    const NotificationState saved = stateWithALedger();
    {
        SyntheticSessionStorage session(defaults);
        session.saveState(saved);
        EXPECT_EQ(session.loadState(), saved);
        // The defaults hold the answer with an empty ledger, never the practice mail's ledger.
        EXPECT_EQ(DefaultsNotificationStorage(defaults).loadState(),
                  (NotificationState{.ledger = {}, .permission = saved.permission}));
    }
    // A new session over the same defaults plays the next start: the answer is there, the ledger
    // is empty.
    SyntheticSessionStorage next(defaults);
    EXPECT_EQ(next.loadState(), (NotificationState{.ledger = {}, .permission = saved.permission}));
}

TEST(SyntheticSessionStorage, KeepsTheSettingsInTheDefaults) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    NotificationSettings settings;
    settings.showsContent = false;
    SyntheticSessionStorage(defaults).saveSettings(settings);
    // Each temporary has its own memory, so the settings can only come back through the shared
    // defaults.
    EXPECT_EQ(SyntheticSessionStorage(defaults).loadSettings(), settings);
    EXPECT_EQ(DefaultsNotificationStorage(defaults).loadSettings(), settings);
}

}  // namespace
}  // namespace velmo

// The initial inbox pass against the loopback fake Gmail, with a real SQLite file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/sync_error.hpp"

namespace velmo {
namespace {

// The same path serves listing and creation, so tests count creations by asking for POST.
constexpr const char* kInitialPassLabels = "/gmail/v1/users/me/labels";

// Keeps the order in which the pass recorded its laps, which the tests compare as a whole.
std::vector<std::string> initialPassPhaseNames(const SyncReport& report) {
    std::vector<std::string> names;
    for (const SyncPhase& phase : report.phases) names.push_back(phase.name);
    return names;
}

// Adds views of the account row to the engine fixture: the sequence of phases it went through, and
// its final columns as one string.
class InitialInboxPassTest : public detail::FakeGmailEngineFixture {
protected:
    // The phases the account row went through, in order, kept on the writer's connection.
    void logPhases() {
        // SQLite shows TEMP objects just to the connection that made them, so phasesLogged has to
        // read through writerTexts.
        writeSql("CREATE TEMP TABLE initial_pass_phases (phase TEXT)");
        // The trigger fires for each update that names sync_phase, even with an unchanged value,
        // so a repeated phase would show up as an extra row.
        writeSql("CREATE TEMP TRIGGER initial_pass_phase_log AFTER UPDATE OF sync_phase ON account "
                 "BEGIN INSERT INTO initial_pass_phases VALUES (new.sync_phase); END");
    }
    std::vector<std::string> phasesLogged() { return writerTexts("SELECT phase FROM initial_pass_phases"); }
    // NULL joined with || makes the whole string NULL, so each nullable column becomes '-' first.
    // The order is history id, state, phase, synced time, thread total, inbox total.
    std::string accountColumns() {
        return texts("SELECT coalesce(history_id, '-') || ' ' || sync_state || ' ' || coalesce(sync_phase, '-') || ' ' "
                     "|| coalesce(inbox_synced_at, '-') || ' ' || coalesce(threads_total, '-') || ' ' || "
                     "coalesce(inbox_total, '-') FROM account")
            .front();
    }
};

// Walks one whole successful pass: report, phases, account row, threads, labels, spaces and
// senders.
TEST_F(InitialInboxPassTest, StoresLabelsHistoryInboxHeadSendersAndTheSnoozedLabel) {
    server.mailbox().addSample();
    server.mailbox().addLabel("Label_7", "Spaces/Work");
    const std::string historyID = server.mailbox().historyId();
    makeEngine("Ann@Example.COM");  // the profile's address in other letter case is the same mailbox
    writeSql("UPDATE account SET history_id = '17'");  // a failed earlier attempt pinned this
    logPhases();

    const SyncReport report = run(engine->initialPass(account()));

    EXPECT_EQ(report.kind, SyncReport::Kind::initial);
    // "create labels" comes last because the pass waits for the new label after storing the head.
    EXPECT_EQ(initialPassPhaseNames(report),
              (std::vector<std::string>{"labels", "profile", "list inbox", "fetch threads", "store", "create labels"}));
    EXPECT_EQ(report.labels, 13) << "ten system labels, Projects, Spaces/Work and the new Snoozed";
    EXPECT_EQ(report.threadsWritten, 3);
    EXPECT_EQ(report.messagesWritten, 4);
    EXPECT_EQ(report.failedItems, 0);
    EXPECT_EQ(report.changeRecords, 0);
    EXPECT_EQ(report.historyID, historyID) << "the report names the profile's id even when the row kept its own";

    // One entry for each step that moves the phase: setPhase writes labels, the history pin writes
    // inbox, and the head's store writes bodies.
    EXPECT_EQ(phasesLogged(), (std::vector<std::string>{"labels", "inbox", "bodies"}));
    // The pinned 17 survives the profile's newer id, while both totals are filled from the
    // answers.
    EXPECT_EQ(accountColumns(), "17 idle bodies " + std::to_string(kNow) + " 3 3");
    EXPECT_EQ(texts("SELECT id FROM thread ORDER BY id"), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(texts("SELECT name || ' ' || type || ' ' || coalesce(role, '-') FROM label "
                    "WHERE type = 'user' ORDER BY name"),
              (std::vector<std::string>{"Projects user -", "Snoozed user snoozed", "Spaces/Work user space"}));
    // The space takes its name from the part of "Spaces/Work" after the slash.
    EXPECT_EQ(texts("SELECT name FROM space"), std::vector<std::string>{"Work"});
    EXPECT_EQ(texts("SELECT email || ' ' || position FROM send_as"), std::vector<std::string>{"ann@example.com 0"});
    EXPECT_TRUE(run(engine->hasRefreshedLabels()));
}

// The labels are fetched before the profile reveals the mismatch, so an empty label table shows
// that fetching alone stores nothing.
TEST_F(InitialInboxPassTest, AnotherMailboxStopsThePassBeforeAnyWrite) {
    server.mailbox().addSample();
    makeEngine("bob@example.com");
    // The inner handler checks which error it is and rethrows, so that EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        {
            try {
                (void)run(engine->initialPass(account()));
            } catch (const SyncError& error) {
                EXPECT_EQ(error.which(), SyncError::Case::accountMismatch);
                throw;
            }
        },
        SyncError);
    EXPECT_EQ(number("SELECT count(*) FROM label"), 0);
    EXPECT_EQ(accountColumns(), "- idle labels - - -") << "only the phase moved";
    // The inbox listing follows the address check, so no thread request may have gone out.
    EXPECT_EQ(asked("GET", "/gmail/v1/users/me/threads"), 0);
}

// Both totals must be 0 and not '-': an empty inbox is a known count, not a missing one.
TEST_F(InitialInboxPassTest, AnEmptyInboxStillCountsAsSynced) {
    makeEngine();
    const SyncReport report = run(engine->initialPass(account()));
    EXPECT_EQ(report.threadsWritten, 0);
    EXPECT_EQ(accountColumns(), server.mailbox().historyId() + " idle bodies " + std::to_string(kNow) + " 0 0");
}

// Seeds the row with totals, then withholds each new one by a different route: a profile without a
// total and a count that fails. The old numbers must stay.
TEST_F(InitialInboxPassTest, MissingTotalsAndFailedThreadsLeaveWhatTheyCannotTell) {
    server.mailbox().addSample();
    makeEngine();
    writeSql("UPDATE account SET threads_total = 40, inbox_total = 30");
    server.enqueue(FakeAnswer{.path = "/gmail/v1/users/me/profile",
                              .body = R"({"emailAddress":"ann@example.com","historyId":"2000"})"});
    server.enqueue(FakeAnswer{.path = "/gmail/v1/users/me/labels/INBOX", .status = 500, .body = "{}"});
    // One of the three sample threads fails, which gives failedItems 1 and two threads written
    // while the pass still ends as idle.
    server.enqueue(FakeAnswer{.path = "/gmail/v1/users/me/threads/t2", .status = 500, .body = "{}"});

    const SyncReport report = run(engine->initialPass(account()));
    EXPECT_EQ(report.failedItems, 1);
    EXPECT_EQ(report.threadsWritten, 2);
    EXPECT_EQ(accountColumns(), "2000 idle bodies " + std::to_string(kNow) + " 40 30");
}

// One account whose Gmail may already have a label named "Snoozed".
struct InitialPassSnoozedCase {
    const char* name;
    // When false, ensureSnoozedLabel returns before it looks at any label, so no POST is sent.
    bool createsAppLabels;
    const char* existingType;  // of a label "Snoozed" in Gmail; none when empty
    bool asked;                // whether Gmail is asked to make the label
    bool created;
};

class InitialPassSnoozedTest : public InitialInboxPassTest,
                               public ::testing::WithParamInterface<InitialPassSnoozedCase> {};

// Runs each case through a full pass and checks three separate things: whether Gmail was asked,
// whether the report names the step, and whether a stored label carries the role.
TEST_P(InitialPassSnoozedTest, TheLabelIsMadeOnlyWhenNoUserLabelHasTheName) {
    const InitialPassSnoozedCase& c = GetParam();
    configuration.createsAppLabels = c.createsAppLabels;
    const std::string existingType = c.existingType;
    if (!existingType.empty()) server.mailbox().addLabel("Label_S", "Snoozed", existingType);
    makeEngine();

    const SyncReport report = run(engine->initialPass(account()));
    const std::vector<std::string> phases = initialPassPhaseNames(report);
    // Counts requests and not successes: with a system label of the name, one POST goes out
    // although nothing is created.
    EXPECT_EQ(asked("POST", kInitialPassLabels), c.asked ? 1 : 0);
    // The lap is recorded just when the side task brought back a label, so a refused creation
    // leaves "store" as the last phase.
    EXPECT_EQ(!phases.empty() && phases.back() == "create labels", c.created);
    // A user label that already had the name takes the snoozed role as well, so that case expects
    // 1 without a creation.
    EXPECT_EQ(number("SELECT count(*) FROM label WHERE role = 'snoozed'"), c.created || existingType == "user" ? 1 : 0);
}

// The last argument turns the case name into the test name, for which GoogleTest accepts letters,
// digits and underscores; that is why the names have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialPassSnoozedTest,
    ::testing::Values(InitialPassSnoozedCase{"NoneYet", true, "", true, true},
                      InitialPassSnoozedCase{"TheConfigurationMakesNone", false, "", false, false},
                      InitialPassSnoozedCase{"AUserLabelHasTheName", true, "user", false, false},
                      // Gmail refuses the name a system label holds: the pass goes on without it.
                      InitialPassSnoozedCase{"ASystemLabelOfThatNameDoesNotCount", true, "system", true, false}),
    [](const ::testing::TestParamInfo<InitialPassSnoozedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmo

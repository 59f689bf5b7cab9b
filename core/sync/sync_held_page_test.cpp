// A page of the walk of older mail held by the loopback fake across the user's archive of a thread
// and another client's change to it, the engine's passes running over HTTP beside it: one sync
// asked afterwards matches Gmail, and the page's answer, asked before the archive, never undoes it.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "core/store/timestamp.hpp"
#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/sync_engine.hpp"
#include "tools/fake-gmail/fake_gmail_mailbox.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

// The user's archive of an inbox thread reaches Gmail while a page of the walk of older mail waits
// for its answer, asked before the archive; then another client puts the thread back in the inbox.
class SyncHeldPageTest : public detail::FakeGmailEngineFixture {
protected:
    static constexpr const char* kThread = "g0000";  // the newest thread: in the inbox, in the first slice

    SyncHeldPageTest() {
        server.mailbox().addGenerated(60, 60, kNow - 60'000);
        // Compared with the time the archive was carried, which the test takes from the system clock.
        wallClock = [] { return Timestamp::now(); };
        SyncEngine::installPasses(work);
        makeEngine();
        (void)run(engine->initialPass(account()));
    }
    ~SyncHeldPageTest() override {
        server.releaseHeld();
        if (walker.joinable()) walker.join();
    }

    void modifyInGmail(const std::string& body) {
        const FakeGmailReply reply = server.mailbox().handle(FakeRequest{
            .method = "POST", .path = std::string("/gmail/v1/users/me/threads/") + kThread + "/modify", .body = body});
        ASSERT_EQ(reply.status, 200) << reply.body;
    }

    // The walk of older mail on a thread of its own, until its first page's fetch is held.
    void startWalkHeld() {
        server.enqueue(FakeAnswer{.method = "POST", .path = "/batch/gmail/v1", .afterMailbox = true, .held = true});
        walker = std::thread([this] { (void)run(engine->backfill(0, true)); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server.heldAnswers() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(server.heldAnswers(), 1) << "the first page's fetch never came";
        bool asksForTheThread = false;
        for (const FakeRequest& request : server.requests()) {
            if (request.path == "/batch/gmail/v1" && request.body &&
                request.body->find(std::string("/threads/") + kThread) != std::string::npos) {
                asksForTheThread = true;
            }
        }
        ASSERT_TRUE(asksForTheThread) << "the held fetch carries the thread";
    }

    // Archived here, then carried to Gmail: the action is done from now on.
    Timestamp archive() {
        writeSql(std::string("UPDATE thread SET in_inbox = 0 WHERE id = '") + kThread + "'");
        writeSql(std::string("DELETE FROM thread_label WHERE thread_id = '") + kThread + "' AND label_id = 'INBOX'");
        modifyInGmail(R"({"removeLabelIds": ["INBOX"]})");
        const Timestamp carried = Timestamp::now();
        writeSql("INSERT INTO pending_action (id, account_id, kind, thread_id, created_at, state, done_at) VALUES ('p1', '" +
                 std::string(kAccountID) + "', 'archive', '" + kThread + "', 1, 'done', " +
                 std::to_string(carried.milliseconds) + ")");
        return carried;
    }

    void endWalk() {
        server.releaseHeld();
        walker.join();
    }

    // "inbox labels" of the thread: as stored, and as Gmail has it.
    std::string stored() {
        std::string labels = number(std::string("SELECT in_inbox FROM thread WHERE id = '") + kThread + "'") == 1 ? "in" : "out";
        for (const std::string& label :
             texts(std::string("SELECT label_id FROM thread_label WHERE thread_id = '") + kThread + "' ORDER BY label_id")) {
            labels += " " + label;
        }
        return labels;
    }
    std::string inGmail() {
        std::set<std::string> labelIDs;
        for (const FakeGmailMessage& message : server.mailbox().messages()) {
            if (message.threadId == kThread) labelIDs.insert(message.labelIds.begin(), message.labelIds.end());
        }
        std::string labels = labelIDs.contains("INBOX") && !labelIDs.contains("TRASH") ? "in" : "out";
        for (const std::string& label : labelIDs) labels += " " + label;
        return labels;
    }

    // The archive and the other client's change around the held page, then one sync: the store
    // must hold Gmail's labels after it, and after a later change and one more sync.
    void archiveAndPutBackAroundTheHeldPage(bool answeredBetween) {
        // Changed elsewhere since the first pass, so that the walk fetches it again.
        modifyInGmail(R"({"addLabelIds": ["STARRED"], "removeLabelIds": ["UNREAD"]})");
        startWalkHeld();
        if (HasFatalFailure()) return;

        const Timestamp carried = archive();
        if (answeredBetween) {
            endWalk();
            EXPECT_EQ(stored(), inGmail()) << "the page's answer, asked before the archive, kept it";
        }
        while (Timestamp::now().milliseconds <= carried.milliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        modifyInGmail(R"({"addLabelIds": ["INBOX"]})");

        (void)run(engine->sync());
        EXPECT_EQ(stored(), inGmail()) << "after one sync";
        if (!answeredBetween) {
            endWalk();
            EXPECT_EQ(stored(), inGmail()) << "after the held page's answer, asked before the archive";
        }
        modifyInGmail(R"({"removeLabelIds": ["STARRED"], "addLabelIds": ["UNREAD"]})");
        (void)run(engine->sync());
        EXPECT_EQ(stored(), inGmail()) << "after a later change and one more sync";
    }

    std::thread walker;
};

TEST_F(SyncHeldPageTest, OneSyncAfterTheActionsMatchesGmailWhileThePageIsStillOut) {
    archiveAndPutBackAroundTheHeldPage(false);
}

TEST_F(SyncHeldPageTest, ThePagesOlderAnswerKeepsTheArchiveAndOneSyncThenMatchesGmail) {
    archiveAndPutBackAroundTheHeldPage(true);
}

}  // namespace
}  // namespace velmo

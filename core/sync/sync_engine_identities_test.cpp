// The engine's send-as refresh and space labels against the loopback fake Gmail, with a real
// SQLite file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/store/mail_label.hpp"
#include "core/store/mail_space.hpp"
#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

// Both paths must match what the engine asks for exactly, since the fake server answers by path
// and the tests count requests by it.
constexpr const char* kIdentitiesSendAs = "/gmail/v1/users/me/settings/sendAs";
constexpr const char* kIdentitiesLabels = "/gmail/v1/users/me/labels";

// Asks for the label of one space twice at once; the two ids in the order asked.
asio::awaitable<std::vector<std::string>> identitiesTwoCallers(std::shared_ptr<SyncEngine> engine, std::string spaceID) {
    // Sized to two before any task starts, so each caller writes a slot of its own. The order
    // asked is kept whichever call ends first, and the shared pointer keeps the slots alive for
    // the tasks.
    auto ids = std::make_shared<std::vector<std::string>>(2);
    std::vector<Task> callers;
    for (std::size_t index = 0; index < 2; ++index) {
        auto body = [engine, spaceID, ids, index]() -> asio::awaitable<void> {
            (*ids)[index] = co_await engine->spaceLabelID(spaceID);
        };
        // Both callers are spawned before either is joined; joining inside this loop would run
        // them one after the other and never test two at once.
        callers.push_back(Task::spawn(AsyncRuntime::shared().workers(), std::move(body)));
    }
    for (const Task& caller : callers) co_await caller.join();
    // Read only after both joins, when neither task can still be writing its slot.
    co_return *ids;
}

class SyncEngineIdentitiesTest : public detail::FakeGmailEngineFixture {
protected:
    SyncEngineIdentitiesTest() { makeEngine(); }

    // The position is the address's place in Gmail's answer, not a count of the rows, so a gap
    // shows where an entry was skipped.
    std::vector<std::string> storedSenders() {
        return texts("SELECT email || ' ' || position FROM send_as ORDER BY position");
    }
    void answerSendAs(int status, std::string body) {
        server.enqueue(FakeAnswer{.path = kIdentitiesSendAs, .status = status, .body = std::move(body)});
    }
};

TEST_F(SyncEngineIdentitiesTest, SendAsAddressesAreReadOncePerEngineAndAnEmptyListKeepsTheStoredOnes) {
    // The entries have positions 0, 1 and 2. The second differs from the first only in letter
    // case, so rows 0 and 2 remain.
    answerSendAs(200, R"({"sendAs":[{"sendAsEmail":"ann@example.com","isPrimary":true,"isDefault":true},
        {"sendAsEmail":"ANN@example.com"},{"sendAsEmail":"alias@example.com","verificationStatus":"accepted"}]})");
    run(engine->refreshSendAs(account()));
    EXPECT_EQ(storedSenders(), (std::vector<std::string>{"ann@example.com 0", "alias@example.com 2"}))
        << "the second spelling is skipped and its place left empty";

    // No answer is queued for this call: the flag set by the first refresh ends it before any
    // request.
    run(engine->refreshSendAs(account()));
    EXPECT_EQ(asked("GET", kIdentitiesSendAs), 1) << "once per engine";

    // The two ways a refresh ends without writing: a body with no addresses gives an empty list,
    // and a 500 throws inside the read and is logged. Neither reaches SendAsStore::replace.
    const struct {
        const char* name;
        int status;
        const char* body;
    } keeping[] = {{"no address", 200, "{}"}, {"a refusal", 500, "{}"}};
    for (const auto& c : keeping) {
        SCOPED_TRACE(c.name);
        makeEngine();  // a new engine asks again
        answerSendAs(c.status, c.body);
        run(engine->refreshSendAs(account()));
        EXPECT_EQ(storedSenders(), (std::vector<std::string>{"ann@example.com 0", "alias@example.com 2"}));
        // Asks the same engine again after its empty or failed attempt, which must add no request
        // to the count below.
        run(engine->refreshSendAs(account()));
    }
    EXPECT_EQ(asked("GET", kIdentitiesSendAs), 3) << "a failed attempt is not repeated by its engine";
}

TEST_F(SyncEngineIdentitiesTest, ASpaceLabelIsFoundOrMadeOnceWhoeverAsks) {
    // Only the work space gets a stored label. The trips space has a row but no label, so asking
    // for it must go on to createLabel.
    blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([](Connection& db) {
        MailRecords::insert(db, MailSpace{.id = "space-work", .name = "Work", .icon = "briefcase"});
        MailRecords::insert(db, MailSpace{.id = "space-trips", .name = "Trips", .icon = "airplane", .sortOrder = 1});
        MailRecords::insert(db, MailLabel{.accountID = std::string(kAccountID),
                                          .id = "Label_7",
                                          .name = "Spaces/Work",
                                          .type = LabelType::user,
                                          .role = LabelRole::space});
    }));

    EXPECT_EQ(run(engine->spaceLabelID("space-work")), "Label_7");
    EXPECT_EQ(asked("POST", kIdentitiesLabels), 0) << "a stored label needs no Gmail";

    // With neither a space nor a label row, the lookup comes back empty and the call throws before
    // it loads the account or asks Gmail.
    try {
        (void)run(engine->spaceLabelID("space-gone"));
        ADD_FAILURE() << "an unknown space has no label";
    } catch (const SyncError& error) {
        EXPECT_EQ(error.which(), SyncError::Case::spaceMissing);
    }

    // The creation is slow, so that a second caller arrives while the first waits for Gmail.
    server.enqueue(FakeAnswer{.method = "POST",
                              .path = kIdentitiesLabels,
                              .body = R"({"id":"Label_900","name":"Spaces/Trips","type":"user"})",
                              .delay = std::chrono::milliseconds(200)});
    // One caller holds the gate's permit through the 200 ms creation and the insert. The other
    // waits on the same gate and reads the store only after that, so its lookup finds Label_900.
    const std::vector<std::string> ids = run(identitiesTwoCallers(engine, "space-trips"));
    EXPECT_EQ(ids, (std::vector<std::string>{"Label_900", "Label_900"}));
    EXPECT_EQ(asked("POST", kIdentitiesLabels), 1) << "the second caller found the label the first made";
    // The id and name come from Gmail's answer, while the engine itself sets the type and the
    // role.
    EXPECT_EQ(texts("SELECT id || ' ' || name || ' ' || type || ' ' || role FROM label WHERE id = 'Label_900'"),
              std::vector<std::string>{"Label_900 Spaces/Trips user space"});
    // The error for the unknown space went to its caller and left no code on the account row.
    EXPECT_EQ(texts("SELECT coalesce(sync_error, '-') FROM account"), std::vector<std::string>{"-"});
}

}  // namespace
}  // namespace velmo

/*
 * Pins down which text of a thread is searched for a sign-in code and how old that text may be.
 * Each test writes its rows through the fixture's helpers, then asks LoginSecretQuery with a fixed
 * present, so that ages come out exact. A message's body text is searched first, its HTML where
 * the text is empty, and the thread's snippet where the body offers neither. The last test
 * compares the coroutine form with the synchronous one when the read fails.
 */
#include "core/queries/login_secret_query.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kLoginSecretQueryNow = 1'800'000'000'000;
const std::chrono::system_clock::time_point kNowDate{std::chrono::milliseconds(kLoginSecretQueryNow)};

LoginSecret loginSecretQueryCode(std::string value) { return LoginSecret{LoginSecret::Code{std::move(value)}}; }

class LoginSecretQueryTest : public StoreFixture {
protected:
    void SetUp() override { addAccount("a1", "me@example.com"); }

    // The thread's own date matters where it has no messages: the query then judges its age by
    // lastDate and searches the snippet.
    void addThread(const std::string& id, std::int64_t lastDate, std::optional<std::string> subject,
                   std::optional<std::string> snippet) {
        MailThread t;
        t.accountID = "a1";
        t.id = id;
        t.lastDate = Timestamp{lastDate};
        t.subject = std::move(subject);
        t.snippet = std::move(snippet);
        write([&](Connection& db) { MailRecords::insert(db, t); });
    }
    void addMessage(const std::string& threadID, const std::string& id, std::int64_t date,
                    std::optional<MessageBody> body = std::nullopt) {
        Message m;
        m.accountID = "a1";
        m.id = id;
        m.threadID = threadID;
        m.date = Timestamp{date};
        // Message and body go in with one write. The body's two keys are set here, so callers
        // supply its texts alone.
        write([&](Connection& db) {
            MailRecords::insert(db, m);
            if (body) {
                body->accountID = "a1";
                body->messageID = id;
                MailRecords::insert(db, *body);
            }
        });
    }
    static MessageBody body(std::optional<std::string> text, std::optional<std::string> html) {
        MessageBody b;
        b.text = std::move(text);
        b.html = std::move(html);
        return b;
    }
    std::optional<LoginSecret> secret(const std::string& threadID) {
        return read([&](Connection& db) { return LoginSecretQuery::secret(db, "a1", threadID, kNowDate); });
    }
};

TEST_F(LoginSecretQueryTest, TheNewestMessageIsSearchedOnlyWhileFresh) {
    struct Case {
        const char* name;
        std::int64_t ageSeconds;
        bool searched;
    };
    // Both edges of the window, in seconds: an age of 899 is searched and 900 is not, while a date
    // 300 ahead is searched and 301 is not. A negative age gives a future date: -300 becomes the
    // present plus 300,000 ms.
    const std::vector<Case> cases = {
        {"899 s old", 899, true},   {"900 s old", 900, false},
        {"300 s ahead", -300, true}, {"301 s ahead", -301, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a thread of its own, so a message from an earlier case can't become the
        // newest one of a later case.
        const std::string id = c.name;
        addThread(id, kLoginSecretQueryNow - c.ageSeconds * 1000, "Sign-in", "snippet");
        addMessage(id, id, kLoginSecretQueryNow - c.ageSeconds * 1000, body("Your verification code: 482913", std::nullopt));
        EXPECT_EQ(secret(id), c.searched ? std::optional(loginSecretQueryCode("482913")) : std::nullopt);
    }
}

TEST_F(LoginSecretQueryTest, AStaleNewestMessageHidesAnOlderCode) {
    addThread("t", kLoginSecretQueryNow - 1'000'000, "Sign-in", "snippet");
    addMessage("t", "older", kLoginSecretQueryNow - 1'000'000 - 60'000, body("Your verification code: 482913", std::nullopt));
    addMessage("t", "newer", kLoginSecretQueryNow - 1'000'000, body("Thanks", std::nullopt));
    EXPECT_EQ(secret("t"), std::nullopt);
}

TEST_F(LoginSecretQueryTest, WithoutABodyTheSnippetIsSearchedAndAnEmptyTextGivesWayToTheHTML) {
    addThread("no-body", kLoginSecretQueryNow, "Your sign-in code", "Your verification code: 482913");
    addMessage("no-body", "m1", kLoginSecretQueryNow);
    EXPECT_EQ(secret("no-body"), loginSecretQueryCode("482913"));

    addThread("html", kLoginSecretQueryNow, "Hello", "nothing here");
    // The snippet holds no code, so 551177 can come from the HTML alone, read through the tags
    // around it.
    addMessage("html", "m2", kLoginSecretQueryNow, body("", "<p>Your verification code: <b>551177</b></p>"));
    EXPECT_EQ(secret("html"), loginSecretQueryCode("551177"));

    addThread("empty-body", kLoginSecretQueryNow, "Hello", "Your verification code: 482913");
    // Two empty parts count like a missing body, which brings the snippet back into play.
    addMessage("empty-body", "m3", kLoginSecretQueryNow, body("", ""));
    EXPECT_EQ(secret("empty-body"), loginSecretQueryCode("482913"));

    // A body with text is searched as it is: the snippet does not stand in for it.
    addThread("text", kLoginSecretQueryNow, "Hello", "Your verification code: 482913");
    addMessage("text", "m4", kLoginSecretQueryNow, body("See you tomorrow", std::nullopt));
    EXPECT_EQ(secret("text"), std::nullopt);
}

TEST_F(LoginSecretQueryTest, AThreadWithoutMessagesIsJudgedByItsOwnRow) {
    // The same 900 s bound as for messages, applied to the thread row: 899,000 ms is fresh,
    // 900,000 ms is stale.
    addThread("fresh", kLoginSecretQueryNow - 899'000, "Your sign-in code", "Your verification code: 482913");
    addThread("stale", kLoginSecretQueryNow - 900'000, "Your sign-in code", "Your verification code: 482913");
    EXPECT_EQ(secret("fresh"), loginSecretQueryCode("482913"));
    EXPECT_EQ(secret("stale"), std::nullopt);
    EXPECT_EQ(secret("unknown"), std::nullopt);
}

TEST_F(LoginSecretQueryTest, TheSuspendingFormGivesAbsentForAFailedRead) {
    addThread("t", kLoginSecretQueryNow, "Your sign-in code", "Your verification code: 482913");
    const auto run = [this](std::string threadID) {
        return blockOn(AsyncRuntime::shared().workers(), LoginSecretQuery::secret(store, "a1", std::move(threadID), kNowDate));
    };
    EXPECT_EQ(run("t"), loginSecretQueryCode("482913"));
    // The read that has just found the code needs this table, so it now fails. The synchronous
    // form lets the SqliteError through, while the coroutine form turns the same failure into an
    // absent result.
    write([](Connection& db) { db.execute("DROP TABLE message_body"); });
    EXPECT_THROW(secret("t"), SqliteError);
    EXPECT_EQ(run("t"), std::nullopt);
}

}  // namespace
}  // namespace velmo

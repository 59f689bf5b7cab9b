/*
 * Checks what the mailbox interface does by itself, using a fake mailbox that overrides just the
 * required operations. The fake writes each call and its priority into a list, and the tests
 * compare that list to see which operation a short form or a default really reached. Failures are
 * scripted as exception pointers before the call, thrown inside the fake's coroutines, and travel
 * through the interface's code back to the test. Every call runs to its end on the shared workers
 * before the test looks at the list. Each test, and each table case, starts from a fresh mailbox,
 * so entries do not carry over.
 */
#include "core/gmail/gmail_api.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/gmail/detail/gmail_test_support.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"

namespace velmo {
namespace {

// Only the ID is filled in; it is all the tests need to tell which call a thread came from.
GmailThread threadCalled(std::string id) {
    GmailThread thread;
    thread.id = std::move(id);
    return thread;
}

// A mailbox that provides only what every GmailAPI must, so the interface's own defaults
// answer the rest. It notes each operation with the priority it was asked at; thread changes
// and attachments fail as the test scripts them.
class MinimalGmail : public GmailAPI {
public:
    // In call order, and without a lock: the tests read it only after gmailApiRun has come back.
    std::vector<std::pair<std::string, GmailPriority>> asked;
    // An ID that is not in the map succeeds. Exception pointers let a test script any error type,
    // not just GmailError.
    std::map<std::string, std::exception_ptr> modifyFailures;  // by thread ID
    // Null means that the fetch succeeds.
    std::exception_ptr attachmentFailure;

    asio::awaitable<GmailProfile> profile(GmailPriority priority) override {
        note("profile", priority);
        co_return GmailProfile{};
    }
    asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority priority) override {
        note("labels", priority);
        co_return std::vector<GmailLabel>{};
    }
    asio::awaitable<GmailLabel> createLabel(std::string name, GmailPriority priority) override {
        note("createLabel", priority);
        GmailLabel label;
        label.id = "Label_9";
        label.name = std::move(name);
        co_return label;
    }
    asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) override {
        note("label", priority);
        GmailLabel label;
        label.id = std::move(id);
        co_return label;
    }
    asio::awaitable<GmailThreadPage> listThreads(GmailListQuery, GmailPriority priority) override {
        note("listThreads", priority);
        co_return GmailThreadPage{};
    }
    asio::awaitable<GmailThread> thread(std::string id, GmailThreadFormat, GmailPriority priority) override {
        note("thread", priority);
        co_return threadCalled(std::move(id));
    }
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string>, GmailThreadFormat,
                                                                    GmailPriority priority) override {
        note("threads", priority);
        co_return std::vector<GmailOutcome<GmailThread>>{};
    }
    // The ID goes into the note, so a test can see which threads were reached and in what order.
    // The note is written before the scripted failure is looked up, so a failing call is listed
    // too; the tests that count calls rely on this order.
    asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string>, std::vector<std::string>,
                                              GmailPriority priority) override {
        note("modifyThread " + id, priority);
        if (const auto failure = modifyFailures.find(id); failure != modifyFailures.end()) {
            // Thrown inside the coroutine, so it surfaces where modifyThreads awaits this call,
            // within its try block.
            std::rethrow_exception(failure->second);
        }
        co_return threadCalled(std::move(id));
    }
    asio::awaitable<GmailThread> trashThread(std::string id, GmailPriority priority) override {
        note("trashThread", priority);
        co_return threadCalled(std::move(id));
    }
    asio::awaitable<GmailMessagePage> listMessages(GmailListQuery, GmailPriority priority) override {
        note("listMessages", priority);
        co_return GmailMessagePage{};
    }
    asio::awaitable<GmailMessage> message(std::string id, GmailMessageFormat, GmailPriority priority) override {
        note("message", priority);
        GmailMessage message;
        message.id = std::move(id);
        co_return message;
    }
    asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(std::vector<std::string>, GmailMessageFormat,
                                                                      GmailPriority priority) override {
        note("messages", priority);
        co_return std::vector<GmailOutcome<GmailMessage>>{};
    }
    asio::awaitable<GmailMessageRef> send(std::string, std::optional<std::string>, GmailPriority priority) override {
        note("send", priority);
        GmailMessageRef sent;
        sent.id = "m9";
        co_return sent;
    }
    // Like modifyThread, it notes the call first and fails afterwards.
    asio::awaitable<std::string> attachment(std::string, std::string, GmailPriority priority) override {
        note("attachment", priority);
        if (attachmentFailure) std::rethrow_exception(attachmentFailure);
        co_return std::string("bytes");
    }
    asio::awaitable<GmailHistoryPage> history(std::string, std::optional<std::string>,
                                              GmailPriority priority) override {
        note("history", priority);
        co_return GmailHistoryPage{};
    }
    asio::awaitable<GmailWatchResponse> watch(std::string, std::vector<std::string>, GmailPriority priority) override {
        note("watch", priority);
        co_return GmailWatchResponse{};
    }

    // The interface's attachment fetch with progress stays visible beside the plain one.
    using GmailAPI::attachment;

private:
    void note(std::string operation, GmailPriority priority) { asked.emplace_back(std::move(operation), priority); }
};

// The same with untrashThread of its own, to show which priority its short form passes.
class UntrashingGmail final : public MinimalGmail {
public:
    // Writes to the list directly because note is private to the base class.
    asio::awaitable<GmailThread> untrashThread(std::string id, GmailPriority priority) override {
        asked.emplace_back("untrashThread", priority);
        co_return threadCalled(std::move(id));
    }
};

// Blocks the test thread until the operation has finished. The tests count on a failure of the
// operation being thrown from here, which is how gmailFailure and their own catch blocks get to
// see it.
template <class T>
T gmailApiRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

// Taking a GmailError by value fixes the stored type, so a later rethrow is caught as GmailError.
std::exception_ptr thrown(GmailError error) { return std::make_exception_ptr(std::move(error)); }

using detail::gmailFailure;

// Each row calls one short form and names the single entry it must leave. Comparing the whole list
// also shows that the form asked for nothing else.
TEST(GmailAPI, FormsWithoutAPriorityReadAtSyncAndChangeAtUserInitiated) {
    using Form = std::function<void(GmailAPI&)>;
    // Short names keep the table rows below on one line.
    const auto sync = GmailPriority::sync;
    const auto user = GmailPriority::userInitiated;
    // The forms take a GmailAPI reference for a reason: the overrides in MinimalGmail hide the
    // interface's short forms of the same name, and a call through the base class still finds
    // them.
    const struct {
        std::string operation;
        Form form;
        GmailPriority expected;
    } cases[] = {
        {"profile", [](GmailAPI& api) { (void)gmailApiRun(api.profile()); }, sync},
        {"labels", [](GmailAPI& api) { (void)gmailApiRun(api.labels()); }, sync},
        {"createLabel", [](GmailAPI& api) { (void)gmailApiRun(api.createLabel("Trips")); }, sync},
        {"listThreads", [](GmailAPI& api) { (void)gmailApiRun(api.listThreads({})); }, sync},
        {"thread", [](GmailAPI& api) { (void)gmailApiRun(api.thread("t1", GmailThreadFormat::full)); }, sync},
        {"threads", [](GmailAPI& api) { (void)gmailApiRun(api.threads({"t1"}, GmailThreadFormat::minimal)); }, sync},
        {"listMessages", [](GmailAPI& api) { (void)gmailApiRun(api.listMessages({})); }, sync},
        {"message", [](GmailAPI& api) { (void)gmailApiRun(api.message("m1", GmailMessageFormat::raw)); }, sync},
        {"messages", [](GmailAPI& api) { (void)gmailApiRun(api.messages({"m1"}, GmailMessageFormat::full)); }, sync},
        {"history", [](GmailAPI& api) { (void)gmailApiRun(api.history("77", std::nullopt)); }, sync},
        {"watch", [](GmailAPI& api) { (void)gmailApiRun(api.watch("projects/p/topics/t", {})); }, sync},
        {"modifyThread t1", [](GmailAPI& api) { (void)gmailApiRun(api.modifyThread("t1", {"STARRED"}, {})); }, user},
        {"trashThread", [](GmailAPI& api) { (void)gmailApiRun(api.trashThread("t1")); }, user},
        {"untrashThread", [](GmailAPI& api) { (void)gmailApiRun(api.untrashThread("t1")); }, user},
        {"send", [](GmailAPI& api) { (void)gmailApiRun(api.send("raw", std::nullopt)); }, user},
        {"attachment", [](GmailAPI& api) { (void)gmailApiRun(api.attachment("m1", "a1")); }, user},
    };
    for (const auto& c : cases) {
        // MinimalGmail would not do here: its untrashThread is the interface's default, which
        // throws before anything is noted.
        UntrashingGmail gmail;
        c.form(gmail);
        EXPECT_EQ(gmail.asked, (std::vector<std::pair<std::string, GmailPriority>>{{c.operation, c.expected}}));
    }
}

// The first two rows call the defaults directly, while the untrashThread row gets to its default
// through the short form.
TEST(GmailAPI, OperationsLeftOutFailAsNotImplemented) {
    const struct {
        std::string text;
        std::function<void(GmailAPI&)> call;
    } cases[] = {
        {"renameLabel is not implemented by this GmailAPI",
         [](GmailAPI& api) { (void)gmailApiRun(api.renameLabel("Label_1", "Trips", GmailPriority::userInitiated)); }},
        {"deleteLabel is not implemented by this GmailAPI",
         [](GmailAPI& api) { gmailApiRun(api.deleteLabel("Label_1", GmailPriority::userInitiated)); }},
        {"untrashThread is not implemented by this GmailAPI",
         [](GmailAPI& api) { (void)gmailApiRun(api.untrashThread("t1")); }},
    };
    for (const auto& c : cases) {
        MinimalGmail gmail;
        const auto failure = gmailFailure([&] { c.call(gmail); });
        // Stops the test before the empty optional would be dereferenced on the next line.
        ASSERT_TRUE(failure) << c.text;
        EXPECT_EQ(*failure, GmailError::invalidResponse(c.text));
        // The defaults throw by themselves and do not fall back on another operation, so the list
        // stays empty.
        EXPECT_TRUE(gmail.asked.empty());
    }
}

// The result alone could also come from a mailbox without entries; the empty list of calls shows
// that nothing was asked.
TEST(GmailAPI, SendAsByDefaultIsEmptyWithoutAsking) {
    MinimalGmail gmail;
    EXPECT_TRUE(gmailApiRun(gmail.sendAs(GmailPriority::sync)).empty());
    EXPECT_TRUE(gmail.asked.empty());
}

TEST(GmailAPI, AttachmentProgressByDefaultReportsOnceWhenTheBytesAreThere) {
    MinimalGmail gmail;
    std::vector<double> reports;
    const auto record = [&reports](double fraction) { reports.push_back(fraction); };
    // The size of 300 has no effect on the default. The single report is 1.0 whatever the size,
    // and it comes after the plain fetch has returned.
    EXPECT_EQ(gmailApiRun(gmail.attachment("m1", "a1", 300, GmailPriority::background, record)), "bytes");
    EXPECT_EQ(reports, std::vector<double>{1.0});
    // The one entry is the plain fetch, at the background priority the caller gave, so the default
    // passes the priority on unchanged.
    EXPECT_EQ(gmail.asked,
              (std::vector<std::pair<std::string, GmailPriority>>{{"attachment", GmailPriority::background}}));

    // The first fetch left its 1.0 in the list; without clearing it, the check for no reports
    // below would fail.
    reports.clear();
    gmail.attachmentFailure = thrown(GmailError::notFound());
    EXPECT_EQ(gmailFailure([&] { (void)gmailApiRun(gmail.attachment("m1", "a1", std::nullopt, GmailPriority::sync, record)); }),
              GmailError::notFound());
    EXPECT_TRUE(reports.empty());
}

// Puts the failing item between two that succeed, so the test sees both that the earlier result is
// kept and that the later item is still asked for.
TEST(GmailAPI, ModifyThreadsByDefaultKeepsGoingPastFailuresOfOneItem) {
    // One error of each kind that modifyThreads has to turn into an outcome, meaning those for
    // which concernsOneCall must be true.
    const GmailError itemFailures[] = {
        GmailError::rateLimited(std::nullopt),
        GmailError::server(503),
        GmailError::api(400, "invalidArgument", std::nullopt),
        GmailError::invalidResponse("decode GmailThread"),
        GmailError::historyTooOld(),
        GmailError::notFound(),
    };
    for (const auto& failure : itemFailures) {
        MinimalGmail gmail;
        gmail.modifyFailures["t2"] = thrown(failure);
        // The third item has nothing to add or remove and must still be asked for and given an
        // outcome.
        const auto outcomes = gmailApiRun(gmail.modifyThreads({{"t1", {"STARRED"}, {}}, {"t2", {}, {"INBOX"}}, {"t3", {}, {}}},
                                                      GmailPriority::userInitiated));
        // Guards the indexing below, which would run past the end of a shorter list.
        ASSERT_EQ(outcomes.size(), 3u) << failure.what();
        // std::get throws if the outcome holds the other alternative, so these lines check the
        // kind of each outcome as well as its content.
        EXPECT_EQ(std::get<GmailThread>(outcomes[0]).id, "t1");
        EXPECT_EQ(std::get<GmailError>(outcomes[1]), failure);
        EXPECT_EQ(std::get<GmailThread>(outcomes[2]).id, "t3");
        EXPECT_EQ(gmail.asked, (std::vector<std::pair<std::string, GmailPriority>>{
                                   {"modifyThread t1", GmailPriority::userInitiated},
                                   {"modifyThread t2", GmailPriority::userInitiated},
                                   {"modifyThread t3", GmailPriority::userInitiated}}));
    }
}

// The counterpart of the test above: here the second thread's failure must come out of
// modifyThreads itself, unchanged, and the third thread must not be asked for.
TEST(GmailAPI, ModifyThreadsByDefaultStopsAtAFailureOfTheWholeExchange) {
    using Matcher = std::function<bool(const std::exception_ptr&)>;
    // Exception pointers compare by identity, not by content, so a matcher rethrows the error and
    // inspects what it catches. The inner lambda copies `expected` because it outlives this call.
    const auto gmailError = [](GmailError expected) -> Matcher {
        return [expected](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const GmailError& thrownError) {
                return thrownError == expected;
            } catch (...) {
                // Any other error is simply not the one this matcher looks for.
                return false;
            }
        };
    };
    const Matcher cancellation = [](const std::exception_ptr& error) { return isCancellation(error); };
    const Matcher logicError = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::logic_error& thrownError) {
            // Made a std::string first, since comparing two C strings with == would compare their
            // addresses.
            return std::string(thrownError.what()) == "broken";
        } catch (...) {
            // Any other error is simply not the one this matcher looks for.
            return false;
        }
    };
    // The first four rows are GmailErrors that the default catches and throws on. The logic_error
    // is of another type, so it passes that handler by.
    const struct {
        const char* name;
        std::exception_ptr failure;
        Matcher matches;
    } cases[] = {
        {"offline", thrown(GmailError::offline()), gmailError(GmailError::offline())},
        {"transport", thrown(GmailError::transport(UrlError::Code::timedOut)),
         gmailError(GmailError::transport(UrlError::Code::timedOut))},
        {"token", thrown(GmailError::tokenUnavailable("KeychainError")),
         gmailError(GmailError::tokenUnavailable("KeychainError"))},
        {"sign-in", thrown(GmailError::needsReauth()), gmailError(GmailError::needsReauth())},
        {"cancelled", cancellationError(), cancellation},
        {"another error type", std::make_exception_ptr(std::logic_error("broken")), logicError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MinimalGmail gmail;
        gmail.modifyFailures["t2"] = c.failure;
        // Stays null if nothing is thrown, and the assertion after the call then reports it.
        std::exception_ptr caught;
        try {
            (void)gmailApiRun(gmail.modifyThreads({{"t1", {}, {}}, {"t2", {}, {}}, {"t3", {}, {}}}, GmailPriority::sync));
        } catch (...) {
            // Catches every type, because two of the rows script something other than a GmailError
            // through this same path.
            caught = std::current_exception();
        }
        ASSERT_TRUE(caught) << "no failure";
        EXPECT_TRUE(c.matches(caught));
        // Two calls are t1, which succeeded, and t2, which failed. The outcome of t1 is lost with
        // the throw, so the caller gets the error alone.
        EXPECT_EQ(gmail.asked.size(), 2u) << "the third thread was asked for";
    }
}

// With no items the loop body does not run, so the result is an empty list and not an error.
TEST(GmailAPI, ModifyThreadsByDefaultOfNothingAsksNothing) {
    MinimalGmail gmail;
    EXPECT_TRUE(gmailApiRun(gmail.modifyThreads({}, GmailPriority::sync)).empty());
    EXPECT_TRUE(gmail.asked.empty());
}

TEST(GmailThreadModify, EqualAndHashedByAllThreeFields) {
    const GmailThreadModify base{"t1", {"A", "B"}, {}};
    const std::hash<GmailThreadModify> hash;
    EXPECT_EQ(base, (GmailThreadModify{"t1", {"A", "B"}, {}}));
    EXPECT_EQ(hash(base), hash(GmailThreadModify{"t1", {"A", "B"}, {}}));
    // Each one differs from the base in a single way: another thread, the same IDs in another
    // order, one ID moved to the remove list, and both moved there. The last two hold the same IDs
    // in the same sequence and are told apart by the list lengths in the hash.
    const GmailThreadModify others[] = {
        {"t2", {"A", "B"}, {}},
        {"t1", {"B", "A"}, {}},
        {"t1", {"A"}, {"B"}},
        {"t1", {}, {"A", "B"}},
    };
    for (const auto& other : others) {
        EXPECT_NE(base, other);
        // Unequal values may share a hash in general; this expects it not to happen for these
        // four.
        EXPECT_NE(hash(base), hash(other));
    }
}

}  // namespace
}  // namespace velmo

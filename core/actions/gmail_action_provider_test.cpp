#include "core/actions/gmail_action_provider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

using Labels = std::vector<std::string>;

GmailThread providerThread(std::string id) {
    return {.id = std::move(id), .historyId = std::nullopt, .snippet = std::nullopt, .messages = std::nullopt};
}

GmailThreadRef providerThreadRef(std::string id) {
    return {.id = std::move(id), .snippet = std::nullopt, .historyId = std::nullopt};
}

std::string listed(const Labels& labels) {
    std::string out = "[";
    for (std::size_t i = 0; i < labels.size(); ++i) out += (i == 0 ? "" : ",") + labels[i];
    return out + "]";
}

std::string describedQuery(const GmailListQuery& query) {
    return listed(query.labelIDs) + " q=" + query.query.value_or("none") +
           " max=" + std::to_string(query.maxResults.value_or(0)) + " page=" + query.pageToken.value_or("none") +
           (query.includeSpamTrash ? " spamTrash" : "");
}

// A Gmail that writes one line per call and answers from a script: an error queued for an
// operation's name is thrown by its next call; otherwise the scripted answer comes back.
class ProviderRecordingGmail final : public GmailAPI {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::deque<std::exception_ptr>> failures;
    std::deque<GmailThreadPage> threadPages;
    GmailMessagePage messagePage;
    GmailMessageRef sendAnswer{.id = "M9", .threadId = "T9", .labelIds = std::nullopt};
    GmailLabel labelAnswer{.id = "L1", .name = "Old", .type = "user", .messageListVisibility = std::nullopt,
                           .labelListVisibility = std::nullopt, .threadsTotal = std::nullopt};
    std::vector<std::optional<GmailError>> modifyOutcomes;  // absent: that item succeeds

    void failNext(const std::string& operation, std::exception_ptr error) { failures[operation].push_back(error); }

    asio::awaitable<GmailProfile> profile(GmailPriority) override { co_return refuse<GmailProfile>("profile"); }
    asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority) override {
        co_return refuse<std::vector<GmailLabel>>("labels");
    }
    asio::awaitable<GmailLabel> createLabel(std::string, GmailPriority) override {
        co_return refuse<GmailLabel>("createLabel");
    }
    asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) override {
        enter("label", "label " + id, priority);
        co_return labelAnswer;
    }
    asio::awaitable<GmailLabel> renameLabel(std::string id, std::string name, GmailPriority priority) override {
        enter("renameLabel", "renameLabel " + id + " " + name, priority);
        co_return labelAnswer;
    }
    asio::awaitable<void> deleteLabel(std::string id, GmailPriority priority) override {
        enter("deleteLabel", "deleteLabel " + id, priority);
        co_return;
    }
    asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query, GmailPriority priority) override {
        enter("listThreads", "listThreads " + describedQuery(query), priority);
        GmailThreadPage page = threadPages.front();
        threadPages.pop_front();
        co_return page;
    }
    asio::awaitable<GmailThread> thread(std::string, GmailThreadFormat, GmailPriority) override {
        co_return refuse<GmailThread>("thread");
    }
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string>, GmailThreadFormat,
                                                                    GmailPriority) override {
        co_return refuse<std::vector<GmailOutcome<GmailThread>>>("threads");
    }
    asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string> add,
                                              std::vector<std::string> remove, GmailPriority priority) override {
        enter("modifyThread", "modify " + id + " +" + listed(add) + " -" + listed(remove), priority);
        co_return providerThread(id);
    }
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> modifyThreads(std::vector<GmailThreadModify> items,
                                                                          GmailPriority priority) override {
        std::string line = "modifyThreads";
        for (const GmailThreadModify& item : items) {
            line += " " + item.threadID + " +" + listed(item.add) + " -" + listed(item.remove);
        }
        enter("modifyThreads", line, priority);
        std::vector<GmailOutcome<GmailThread>> outcomes;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i < modifyOutcomes.size() && modifyOutcomes[i]) {
                outcomes.emplace_back(*modifyOutcomes[i]);
            } else {
                outcomes.emplace_back(providerThread(items[i].threadID));
            }
        }
        co_return outcomes;
    }
    asio::awaitable<GmailThread> trashThread(std::string id, GmailPriority priority) override {
        enter("trashThread", "trash " + id, priority);
        co_return providerThread(id);
    }
    asio::awaitable<GmailThread> untrashThread(std::string id, GmailPriority priority) override {
        enter("untrashThread", "untrash " + id, priority);
        co_return providerThread(id);
    }
    asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query, GmailPriority priority) override {
        enter("listMessages", "listMessages " + describedQuery(query), priority);
        co_return messagePage;
    }
    asio::awaitable<GmailMessage> message(std::string, GmailMessageFormat, GmailPriority) override {
        co_return refuse<GmailMessage>("message");
    }
    asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(std::vector<std::string>, GmailMessageFormat,
                                                                      GmailPriority) override {
        co_return refuse<std::vector<GmailOutcome<GmailMessage>>>("messages");
    }
    asio::awaitable<GmailMessageRef> send(std::string raw, std::optional<std::string> threadID,
                                          GmailPriority priority) override {
        enter("send", "send " + raw + " thread=" + threadID.value_or("none"), priority);
        co_return sendAnswer;
    }
    asio::awaitable<std::string> attachment(std::string, std::string, GmailPriority) override {
        co_return refuse<std::string>("attachment");
    }
    asio::awaitable<GmailHistoryPage> history(std::string, std::optional<std::string>, GmailPriority) override {
        co_return refuse<GmailHistoryPage>("history");
    }
    asio::awaitable<GmailWatchResponse> watch(std::string, std::vector<std::string>, GmailPriority) override {
        co_return refuse<GmailWatchResponse>("watch");
    }

private:
    // Every call of the provider is one a person waits on; any other priority shows in the line.
    void enter(const std::string& operation, std::string line, GmailPriority priority) {
        if (priority != GmailPriority::userInitiated) line += " (not userInitiated)";
        calls.push_back(std::move(line));
        auto& queued = failures[operation];
        if (queued.empty()) return;
        const std::exception_ptr error = queued.front();
        queued.pop_front();
        std::rethrow_exception(error);
    }
    template <class T>
    [[noreturn]] T refuse(const std::string& operation) {
        throw std::logic_error("the provider has no business calling " + operation);
    }
};

struct ProviderUnderTest {
    std::shared_ptr<ProviderRecordingGmail> gmail = std::make_shared<ProviderRecordingGmail>();
    GmailActionProvider provider{gmail};
};

template <class T>
T runProviderCall(asio::awaitable<T> call) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(call));
}

void runProviderCall(asio::awaitable<void> call) { blockOn(AsyncRuntime::shared().workers(), std::move(call)); }

// The ActionFailure the call ends with; none when it succeeds.
std::optional<ActionFailure> providerFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const ActionFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

std::exception_ptr gmailError(GmailError error) { return std::make_exception_ptr(std::move(error)); }

TEST(GmailActionProvider, MapsEachThreadActionToItsGmailCalls) {
    using A = MailAction;
    const std::optional<Labels> absent;
    const struct {
        const char* name;
        MailAction action;
        ActionContext context;
        std::vector<std::string> calls;
    } cases[] = {
        {"archive without inbox labels", {A::Archive{}}, {}, {"modify T1 +[] -[INBOX]"}},
        {"archive removes inbox, then each inbox label once",
         {A::Archive{}}, {.inboxLabelIDs = Labels{"L", "INBOX", "L"}}, {"modify T1 +[] -[INBOX,L]"}},
        {"move to inbox adds the recorded labels as they are",
         {A::MoveToInbox{}}, {.inboxLabelIDs = Labels{"L", "L"}}, {"modify T1 +[L,L] -[]"}},
        {"move to inbox without recorded labels", {A::MoveToInbox{}}, {}, {"modify T1 +[INBOX] -[]"}},
        {"trash", {A::Trash{}}, {}, {"trash T1"}},
        {"restore from trash only", {A::RestoreFromTrash{.toInbox = false}}, {.inboxLabelIDs = Labels{"L"}}, {"untrash T1"}},
        {"restore into the inbox ignores the recorded labels",
         {A::RestoreFromTrash{.toInbox = true}}, {.inboxLabelIDs = Labels{"L"}}, {"untrash T1", "modify T1 +[INBOX] -[]"}},
        {"mark read", {A::MarkRead{}}, {}, {"modify T1 +[] -[UNREAD]"}},
        {"mark unread", {A::MarkUnread{}}, {}, {"modify T1 +[UNREAD] -[]"}},
        {"add label", {A::AddLabel{"Label_7"}}, {}, {"modify T1 +[Label_7] -[]"}},
        {"remove label", {A::RemoveLabel{"Label_7"}}, {}, {"modify T1 +[] -[Label_7]"}},
        {"snooze moves to the snooze label",
         {A::Snooze{Timestamp{5}}}, {.snoozeLabelID = "S", .inboxLabelIDs = Labels{"L"}}, {"modify T1 +[S] -[INBOX,L]"}},
        {"unsnooze without a snooze label",
         {A::Unsnooze{}}, {.inboxLabelIDs = Labels{"INBOX", "L"}}, {"modify T1 +[INBOX,L] -[]"}},
        {"unsnooze with a snooze label", {A::Unsnooze{}}, {.snoozeLabelID = "S"}, {"modify T1 +[INBOX] -[S]"}},
        {"unsubscribe only archives", {A::Unsubscribe{}}, {.inboxLabelIDs = absent}, {"modify T1 +[] -[INBOX]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        runProviderCall(test.provider.perform(c.action, "T1", c.context));
        EXPECT_EQ(test.gmail->calls, c.calls);
    }
}

TEST(GmailActionProvider, RefusesWithoutCallingWhatItCannotCarryOut) {
    ProviderUnderTest snooze;
    EXPECT_EQ(providerFailure([&] {
                  runProviderCall(snooze.provider.perform({MailAction::Snooze{Timestamp{5}}}, "T1", {}));
              }),
              ActionFailure::permanent());
    EXPECT_TRUE(snooze.gmail->calls.empty());

    ProviderUnderTest merge;
    EXPECT_EQ(providerFailure([&] {
                  runProviderCall(merge.provider.applyLabelChange({LabelChange::Merge{"L1", "L2"}}));
              }),
              ActionFailure::permanent());
    EXPECT_TRUE(merge.gmail->calls.empty());
}

TEST(GmailActionProvider, AFailedUntrashEndsTheRestoreBeforeTheInboxCall) {
    ProviderUnderTest test;
    test.gmail->failNext("untrashThread", gmailError(GmailError::offline()));
    EXPECT_EQ(providerFailure([&] {
                  runProviderCall(test.provider.perform({MailAction::RestoreFromTrash{.toInbox = true}}, "T1", {}));
              }),
              ActionFailure::offline());
    EXPECT_EQ(test.gmail->calls, std::vector<std::string>{"untrash T1"});
}

TEST(GmailActionProvider, TranslatesGmailErrorsForTheQueue) {
    using std::chrono::seconds;
    const struct {
        const char* name;
        GmailError error;
        ActionFailure expected;
    } cases[] = {
        {"throttled with a wait", GmailError::rateLimited(seconds(30)), ActionFailure::retryable(seconds(30))},
        {"throttled without a wait", GmailError::rateLimited(std::nullopt), ActionFailure::retryable()},
        {"server", GmailError::server(503), ActionFailure::retryable()},
        {"transport", GmailError::transport(UrlError::Code::timedOut), ActionFailure::retryable()},
        {"bad answer", GmailError::invalidResponse("decode GmailThread"), ActionFailure::retryable()},
        {"token", GmailError::tokenUnavailable("KeychainError"), ActionFailure::retryable()},
        {"refusal", GmailError::api(400, "invalidArgument", "Invalid label"), ActionFailure::permanent()},
        {"refusal without reason", GmailError::api(403, std::nullopt, std::nullopt), ActionFailure::permanent()},
        // A used-up daily quota renews: the change waits for it instead of being rolled back.
        {"daily limit", GmailError::api(403, "dailyLimitExceeded", "quota"), ActionFailure::retryable(std::chrono::hours(1))},
        {"quota", GmailError::api(429, "quotaExceeded", "quota"), ActionFailure::retryable(std::chrono::hours(1))},
        {"history", GmailError::historyTooOld(), ActionFailure::permanent()},
        {"sign-in", GmailError::needsReauth(), ActionFailure::needsReauth()},
        {"missing thread", GmailError::notFound(), ActionFailure::gone()},
        {"offline", GmailError::offline(), ActionFailure::offline()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        test.gmail->failNext("modifyThread", gmailError(c.error));
        EXPECT_EQ(providerFailure([&] { runProviderCall(test.provider.perform({MailAction::MarkRead{}}, "T1", {})); }),
                  c.expected);
    }
}

TEST(GmailActionProvider, PassesOtherErrorsThroughUnchanged) {
    ProviderUnderTest test;
    test.gmail->failNext("trashThread", std::make_exception_ptr(std::runtime_error("disk on fire")));
    EXPECT_THROW(runProviderCall(test.provider.perform({MailAction::Trash{}}, "T1", {})), std::runtime_error);
}

TEST(GmailActionProvider, SendsMailAndKeepsItsOwnThreadWhenGmailNamesNone) {
    ProviderUnderTest test;
    const SentMail sent = runProviderCall(test.provider.send({.data = "raw-1", .threadID = "T1", .messageID = "m@x"}));
    EXPECT_EQ(sent, (SentMail{.id = "M9", .threadID = "T9"}));

    test.gmail->sendAnswer.threadId = std::nullopt;
    EXPECT_EQ(runProviderCall(test.provider.send({.data = "raw-2", .threadID = "T1", .messageID = "m@x"})),
              (SentMail{.id = "M9", .threadID = "T1"}));
    runProviderCall(test.provider.sendRaw("raw-3"));
    EXPECT_EQ(test.gmail->calls,
              (std::vector<std::string>{"send raw-1 thread=T1", "send raw-2 thread=T1", "send raw-3 thread=none"}));
}

TEST(GmailActionProvider, FindsASentMessageByItsBareMessageID) {
    ProviderUnderTest test;
    test.gmail->messagePage.messages = std::vector<GmailMessageRef>{{.id = "M1", .threadId = std::nullopt, .labelIds = {}},
                                                                    {.id = "M2", .threadId = "T2", .labelIds = {}}};
    EXPECT_EQ(runProviderCall(test.provider.findSent("  <A1B2C3> ")), (SentMail{.id = "M1", .threadID = std::nullopt}));
    EXPECT_EQ(test.gmail->calls, std::vector<std::string>{"listMessages [] q=rfc822msgid:A1B2C3 max=1 page=none spamTrash"});

    test.gmail->calls.clear();
    EXPECT_EQ(runProviderCall(test.provider.findSent("<>")), std::nullopt);
    EXPECT_EQ(runProviderCall(test.provider.findSent("  ")), std::nullopt);
    EXPECT_TRUE(test.gmail->calls.empty());

    test.gmail->messagePage.messages = std::vector<GmailMessageRef>{};
    EXPECT_EQ(runProviderCall(test.provider.findSent("A1B2C3")), std::nullopt);
    test.gmail->messagePage.messages = std::nullopt;
    EXPECT_EQ(runProviderCall(test.provider.findSent("A1B2C3")), std::nullopt);
}

TEST(GmailActionProvider, RenamesAndRelabels) {
    ProviderUnderTest test;
    runProviderCall(test.provider.applyLabelChange({LabelChange::Rename{"L1", "New name"}}));
    runProviderCall(test.provider.applyLabelChange({LabelChange::Relabel{{{"T1", {"A"}, {"B"}}, {"T2", {}, {"B"}}}}}));
    runProviderCall(test.provider.applyLabelChange({LabelChange::Relabel{}}));
    EXPECT_EQ(test.gmail->calls, (std::vector<std::string>{"renameLabel L1 New name",
                                                           "modifyThreads T1 +[A] -[B] T2 +[] -[B]", "modifyThreads"}));
}

TEST(GmailActionProvider, ARelabelPassesOverVanishedThreadsAndStopsAtTheFirstOtherFailure) {
    const LabelChange change{LabelChange::Relabel{{{"T1", {"A"}, {}}, {"T2", {"A"}, {}}, {"T3", {"A"}, {}}}}};
    const struct {
        const char* name;
        std::vector<std::optional<GmailError>> outcomes;
        std::optional<ActionFailure> expected;
    } cases[] = {
        {"a vanished thread", {std::nullopt, GmailError::notFound(), std::nullopt}, std::nullopt},
        {"throttled, then refused",
         {std::nullopt, GmailError::rateLimited(std::nullopt), GmailError::api(400, std::nullopt, std::nullopt)},
         ActionFailure::retryable()},
        {"refused first", {GmailError::api(400, std::nullopt, std::nullopt), GmailError::notFound()},
         ActionFailure::permanent()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        test.gmail->modifyOutcomes = c.outcomes;
        EXPECT_EQ(providerFailure([&] { runProviderCall(test.provider.applyLabelChange(change)); }), c.expected);
        EXPECT_EQ(test.gmail->calls.size(), 1u);
    }
}

TEST(GmailActionProvider, DeletesOnlyALabelWithoutThreads) {
    const struct {
        const char* name;
        std::optional<GmailError> fetchFailure;
        std::optional<std::int64_t> threadsTotal;
        std::optional<GmailError> deleteFailure;
        std::optional<ActionFailure> expected;
        std::vector<std::string> calls;
    } cases[] = {
        {"already gone at the fetch", GmailError::notFound(), std::nullopt, std::nullopt, std::nullopt, {"label L1"}},
        {"a 404 refusal at the fetch", GmailError::api(404, "notFound", "Not Found"), std::nullopt, std::nullopt,
         std::nullopt, {"label L1"}},
        {"no count", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {"label L1", "deleteLabel L1"}},
        {"empty", std::nullopt, 0, std::nullopt, std::nullopt, {"label L1", "deleteLabel L1"}},
        {"still has threads", std::nullopt, 3, std::nullopt, ActionFailure::permanent(), {"label L1"}},
        {"gone at the delete", std::nullopt, 0, GmailError::notFound(), std::nullopt, {"label L1", "deleteLabel L1"}},
        {"a 404 refusal at the delete is a refusal", std::nullopt, 0, GmailError::api(404, std::nullopt, std::nullopt),
         ActionFailure::permanent(), {"label L1", "deleteLabel L1"}},
        {"the fetch fails otherwise", GmailError::server(500), std::nullopt, std::nullopt, ActionFailure::retryable(),
         {"label L1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderUnderTest test;
        test.gmail->labelAnswer.threadsTotal = c.threadsTotal;
        if (c.fetchFailure) test.gmail->failNext("label", gmailError(*c.fetchFailure));
        if (c.deleteFailure) test.gmail->failNext("deleteLabel", gmailError(*c.deleteFailure));
        EXPECT_EQ(providerFailure([&] { runProviderCall(test.provider.applyLabelChange({LabelChange::Delete{"L1"}})); }),
                  c.expected);
        EXPECT_EQ(test.gmail->calls, c.calls);
    }
}

TEST(GmailActionProvider, ListsTheThreadsOfEveryPage) {
    ProviderUnderTest test;
    test.gmail->threadPages = {
        {.threads = std::vector<GmailThreadRef>{providerThreadRef("T1"), providerThreadRef("T2")}, .nextPageToken = "p2", .resultSizeEstimate = std::nullopt},
        {.threads = std::nullopt, .nextPageToken = "p3", .resultSizeEstimate = std::nullopt},
        {.threads = std::vector<GmailThreadRef>{providerThreadRef("T3"), providerThreadRef("T1")}, .nextPageToken = std::nullopt, .resultSizeEstimate = std::nullopt},
    };
    EXPECT_EQ(runProviderCall(test.provider.threadIDs({"A", "B"})), (std::vector<std::string>{"T1", "T2", "T3", "T1"}));
    EXPECT_EQ(test.gmail->calls, (std::vector<std::string>{"listThreads [A,B] q=none max=500 page=none spamTrash",
                                                           "listThreads [A,B] q=none max=500 page=p2 spamTrash",
                                                           "listThreads [A,B] q=none max=500 page=p3 spamTrash"}));
}

// A provider with only the required operations: what every provider gets unless it says otherwise.
class ProviderWithoutExtras final : public MailActionProvider {
public:
    asio::awaitable<void> perform(MailAction, std::string, ActionContext) override { co_return; }
    asio::awaitable<void> sendRaw(std::string) override { co_return; }
    asio::awaitable<SentMail> send(RawMail) override { co_return SentMail{}; }
};

TEST(MailActionProvider, DefaultsFindNothingAndRefuseLabelChanges) {
    ProviderWithoutExtras provider;
    EXPECT_EQ(runProviderCall(provider.findSent("m@x")), std::nullopt);
    EXPECT_TRUE(runProviderCall(provider.threadIDs({"L1"})).empty());
    EXPECT_EQ(providerFailure([&] { runProviderCall(provider.applyLabelChange({LabelChange::Delete{"L1"}})); }),
              ActionFailure::permanent());
}

TEST(ActionFailure, EqualityAndHashFollowTheCaseAndTheWait) {
    using std::chrono::seconds;
    const std::hash<ActionFailure> hash;
    EXPECT_EQ(ActionFailure::retryable(), ActionFailure::retryable(std::nullopt));
    EXPECT_NE(ActionFailure::retryable(seconds(1)), ActionFailure::retryable());
    EXPECT_NE(ActionFailure::retryable(seconds(1)), ActionFailure::retryable(seconds(2)));
    EXPECT_NE(ActionFailure::gone(), ActionFailure::permanent());
    EXPECT_EQ(hash(ActionFailure::retryable(seconds(1))), hash(ActionFailure::retryable(seconds(1))));
    EXPECT_NE(hash(ActionFailure::retryable(seconds(1))), hash(ActionFailure::retryable()));
}

}  // namespace
}  // namespace velmo

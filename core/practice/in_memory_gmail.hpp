#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_call.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class GmailError;
class GmailTokenProvider;
template <class T>
class Resumer;

// A Gmail mailbox held in memory, for fake accounts that run the sync engine, the action queue
// and the sending path without a network. It keeps labels, threads, messages and their history,
// and a harness steers it: outages, holds, delays, refused bodies, new mail and changes made as
// if on another device. Every request first passes the gate (`enter`), which writes the call log.
//
// The state work builds the JSON objects of the Gmail REST resources (ids and history ids as
// decimal text, counts as numbers), which the request side serialises and reads back through the
// live client's record decoding, so a fake account exercises the live decoding path.
//
// The object is a handle: copies and `withTokenProvider` share one mailbox under one lock.
// Nothing waits, sleeps or resumes a waiter while the lock is held.
//
// Where it answers unlike Gmail: every operation ignores its priority; a thread is taken from
// the request alone, never from In-Reply-To or References; a sent message gets only "SENT", also
// when it is addressed to the account itself, where Gmail would put it in the inbox as well;
// `send` reads the raw message's headers without MIME decoding; a message asked for in format
// "raw" comes without raw content; history expires only when the harness forgets it, and
// `history` answers in one page.
class InMemoryGmail final : public GmailAPI {
public:
    struct File {
        std::string filename;
        std::string mimeType;
        std::string data;                      // the bytes
        std::optional<std::string> contentID;  // set for inline parts, without angle brackets
        bool operator==(const File&) const = default;
    };

    struct Message {
        std::string id;
        std::string threadID;
        std::vector<std::string> labelIDs;  // order kept
        std::int64_t date = 0;              // milliseconds since 1970
        std::string from;                   // "Name <address>"
        std::string to;
        std::string subject;
        std::string snippet;
        std::optional<std::string> text;
        std::optional<std::string> html;
        std::optional<std::string> listUnsubscribe;
        // Set after construction, when at all.
        std::optional<std::string> messageID{};  // RFC 5322 Message-ID without angle brackets
        std::optional<std::string> deliveredTo{};
        std::optional<std::string> dispositionNotificationTo{};  // the read-receipt address
        std::vector<File> files{};
        bool operator==(const Message&) const = default;
    };

    struct StoredLabel {
        std::string id;
        std::string name;
        std::string type;  // "system" or "user"
        bool operator==(const StoredLabel&) const = default;
    };

    // The recorded changes; each names the message, its thread and the labels concerned.
    struct MessageAdded {
        std::string messageID;
        std::string threadID;
        std::vector<std::string> labelIDs;  // the message's labels when it was stored
        bool operator==(const MessageAdded&) const = default;
    };
    struct LabelsAdded {
        std::string messageID;
        std::string threadID;
        std::vector<std::string> labelIDs;  // the ones added
        std::vector<std::string> current;   // the message's labels after the change
        bool operator==(const LabelsAdded&) const = default;
    };
    struct LabelsRemoved {
        std::string messageID;
        std::string threadID;
        std::vector<std::string> labelIDs;  // the ones removed
        std::vector<std::string> current;
        bool operator==(const LabelsRemoved&) const = default;
    };
    struct MessageDeleted {
        std::string messageID;
        std::string threadID;
        bool operator==(const MessageDeleted&) const = default;
    };
    using Event = std::variant<MessageAdded, LabelsAdded, LabelsRemoved, MessageDeleted>;

    struct HistoryEntry {
        std::uint64_t id = 0;
        Event event;
        bool operator==(const HistoryEntry&) const = default;
    };

    // The failure every request meets while it is set.
    class Outage {
    public:
        enum class Case { refused, needsReauth, offline, server };

        // Gmail refusing with this reason word: a throttling reason fails as rateLimited, any
        // other as a 403 carrying the reason.
        static Outage refused(std::string reason) { return Outage(Case::refused, std::move(reason)); }
        static Outage needsReauth() { return Outage(Case::needsReauth, {}); }
        static Outage offline() { return Outage(Case::offline, {}); }
        static Outage server() { return Outage(Case::server, {}); }

        [[nodiscard]] Case which() const noexcept { return which_; }
        [[nodiscard]] const std::string& reason() const noexcept { return reason_; }
        // What the gate throws while this outage lasts.
        [[nodiscard]] GmailError error() const;

        bool operator==(const Outage&) const = default;

    private:
        Outage(Case which, std::string reason) : which_(which), reason_(std::move(reason)) {}
        Case which_;
        std::string reason_;  // empty for every case but refused
    };

    // The items of one listing page: [start, end), and the token of the next page when there is one.
    struct PageSlice {
        std::size_t start = 0;
        std::size_t end = 0;
        std::optional<std::string> nextPageToken;
        bool operator==(const PageSlice&) const = default;
    };

    // The mailbox as one value. Its operations are the work of the requests on it; they run
    // under the lock through `withState` and never wait.
    struct State {
        std::map<std::string, Message> messages;
        std::map<std::string, std::vector<std::string>> threads;  // message ids in insertion order
        std::map<std::string, std::uint64_t> threadHistory;       // history id of the thread's last change
        std::vector<StoredLabel> labels = systemLabels();          // in creation order
        std::vector<HistoryEntry> history;                         // ascending ids
        std::uint64_t historyID = 1000;                            // the id of the last change
        std::uint64_t historyKeptFrom = 0;  // the oldest start id `history` still answers
        std::int64_t nextLabel = 1;
        std::optional<Outage> outage;
        bool isHeld = false;
        std::optional<Duration> latency;
        std::optional<Duration> bodyLatency;
        bool refusesBodies = false;
        // Text and HTML parts of more bytes than this come by attachment id only, as Gmail sends
        // large parts; none sends every part inline.
        std::optional<std::size_t> inlineBodyLimit;
        // Requests waiting for the hold to end, in arrival order.
        std::vector<std::shared_ptr<Resumer<bool>>> waiters;
        std::vector<std::string> calls;  // one line per admitted request, and per item of a batched modify
        // Hears each line as it joins `calls`, under the lock: it must not call the mailbox.
        std::function<void(const std::string&)> callListener;
        std::vector<std::string> sent;   // raw messages as sent
        // Hears each raw message accepted, with its number from 1, outside the lock.
        std::function<void(const std::string& raw, std::size_t number)> sentListener;
        std::vector<GmailSendAs> sendAs;

        // Adds a line to `calls` and tells the listener.
        void record(std::string call);
        // Stores the message under the next history id, recording an `added` event when asked.
        void insert(Message message, bool recordHistory);
        // Removes the message for good, recording a `deleted` event; a thread left without
        // messages is gone. False for an unknown id.
        bool deleteMessage(const std::string& messageID);
        // Adds and removes labels on every stored message of the thread, recording per message
        // the addition and then the removal, each only when it changed something. An unknown
        // thread changes nothing.
        void changeLabels(const std::string& threadID, const std::vector<std::string>& add,
                          const std::vector<std::string>& remove);
        // Appends a user label with the next "Label_" number, names not checked; returns its id.
        std::string addUserLabel(std::string name);

        [[nodiscard]] nlohmann::json profileObject(std::string_view email) const;
        // Absent when the page token is invalid. `nowMillis` is the base of "newer_than:Nd".
        [[nodiscard]] std::optional<nlohmann::json> threadPageObject(const GmailListQuery& query,
                                                                     std::int64_t nowMillis) const;
        // Absent when the page token is invalid.
        [[nodiscard]] std::optional<nlohmann::json> messagePageObject(const GmailListQuery& query) const;
        // Every record after `startID`, in one page; absent when `startID` is older than
        // `historyKeptFrom`, as Gmail answers a start id whose history it no longer keeps.
        [[nodiscard]] std::optional<nlohmann::json> historyObject(std::uint64_t startID) const;
        // The thread with its messages oldest first, in `format` ("minimal", "metadata", "full");
        // absent for an unknown thread.
        [[nodiscard]] std::optional<nlohmann::json> threadObject(std::string_view threadID,
                                                                 std::string_view format) const;
        // With "threadsTotal"; absent for an unknown id.
        [[nodiscard]] std::optional<nlohmann::json> labelObject(std::string_view labelID) const;
        // Absent when a label of exactly this name exists.
        std::optional<StoredLabel> createLabel(std::string name);
        // Throws GmailError notFound for an unknown id, and api 409 "aborted" when another label
        // has the name regardless of case.
        StoredLabel renameLabel(std::string_view labelID, std::string name);
        // Removes the label and takes it off every message, recording each removal; false for
        // an unknown id.
        bool deleteLabel(std::string_view labelID);
        [[nodiscard]] std::set<std::string> labelIDsInThread(std::string_view threadID) const;
    };

    // Ids in creation order: "INBOX", "UNREAD", "IMPORTANT", "SENT", "TRASH", "SPAM", "DRAFT" and
    // the five categories, each named as its id.
    [[nodiscard]] static std::vector<StoredLabel> systemLabels();

    // The slice of `count` items that the query's page token and size ask for; absent when the
    // token is not "page-" and an index up to `count`, or the size is below one.
    [[nodiscard]] static std::optional<PageSlice> pageSlice(std::size_t count, const GmailListQuery& query);

    // The reserved domain of the Message-ID made for a message that has none.
    static constexpr std::string_view exampleDomain = "example.com";

    // The Gmail message resource of a stored message in a format ("minimal", "metadata", "full",
    // "raw"; any other text renders as "metadata"). The raw format carries no raw content. Text
    // and HTML parts of more bytes than `inlineBodyLimit` carry their attachment id
    // (`bodyAttachmentID`) and size in place of their content.
    [[nodiscard]] static nlohmann::json messageObject(const Message& message, std::string_view format,
                                                      std::optional<std::size_t> inlineBodyLimit = std::nullopt);
    // A text part with its Content-Type header and its content as unpadded base64url.
    [[nodiscard]] static nlohmann::json bodyPartObject(std::string_view mimeType, std::string_view content,
                                                       std::string_view partID);
    // The attachment id under which a message's text ("text/plain") or HTML part is fetched.
    [[nodiscard]] static std::string bodyAttachmentID(const Message& message, std::string_view mimeType);
    // The part of the file at `index` of the message's files: headers and attachment id, no bytes.
    [[nodiscard]] static nlohmann::json attachmentPartObject(const File& file, std::size_t index,
                                                             const Message& message);

    // A JSON object as the bytes of an answer body; "{}" when it cannot be serialised.
    [[nodiscard]] static std::string jsonData(const nlohmann::json& object);
    // The bytes read as Record by the live client's decoding; a failure is GmailError
    // invalidResponse naming the record.
    template <class Record>
    [[nodiscard]] static Record decodeWireRecord(std::string_view data);

    // A refused body fetch: api 403 "forbidden".
    [[nodiscard]] static const GmailError& refusedBodyError();

    // `sleep` waits on a monotonic clock; tests pass a virtual one.
    InMemoryGmail(std::string email, std::shared_ptr<GmailTokenProvider> tokenProvider, Clock now,
                  Sleep sleep = systemSleep());

    // A second handle on the same mailbox, asking this token provider.
    [[nodiscard]] InMemoryGmail withTokenProvider(std::shared_ptr<GmailTokenProvider> tokenProvider) const;

    [[nodiscard]] const std::string& email() const noexcept { return email_; }
    [[nodiscard]] const Clock& now() const noexcept { return now_; }

    // Runs `work` on the state in one critical section; `work` must not wait.
    template <class Work>
    decltype(auto) withState(Work&& work) const {
        std::lock_guard lock(shared_->mutex);
        return std::forward<Work>(work)(shared_->state);
    }

    // Control and inspection: none passes the gate or writes the call log.
    void load(std::vector<Message> messages);  // stored without events, as fixtures
    void deliver(Message message);             // new mail the next history query reports
    // A label change as if made on another device, recorded in the history.
    void modifyThreadElsewhere(const std::string& threadID, const std::vector<std::string>& add,
                               const std::vector<std::string>& remove);
    std::string addUserLabel(std::string name);
    // A message deleted for good as if on another device, recorded in the history.
    bool deleteMessageElsewhere(const std::string& messageID);
    // Gmail no longer keeps the history recorded so far: a start id older than the current
    // history id fails with historyTooOld.
    void forgetHistory();
    void setOutage(std::optional<Outage> outage);
    void hold();
    // Lets every held request go on, in the order they arrived.
    void release();
    void setLatency(std::optional<Duration> latency);
    void setBodyBehaviour(std::optional<Duration> latency, bool refuses);
    // See State::inlineBodyLimit.
    void setInlineBodyLimit(std::optional<std::size_t> bytes);
    void setSendAs(std::vector<GmailSendAs> identities);
    [[nodiscard]] std::vector<std::string> calls() const;
    // Hears every call recorded from now on, one line of `calls()` each, on the caller's thread
    // under the mailbox's lock (it must not call the mailbox); shared by every copy of the mailbox.
    void setCallListener(std::function<void(const std::string&)> listener);
    // Hears each raw message `send` accepts, with its number from 1, after it is stored.
    void setSentListener(std::function<void(const std::string& raw, std::size_t number)> listener);
    [[nodiscard]] std::vector<std::string> sent() const;
    [[nodiscard]] std::size_t threadCount() const;
    // Every label carried by one of the thread's messages; empty for an unknown thread.
    [[nodiscard]] std::set<std::string> labelIDs(std::string_view threadID) const;
    [[nodiscard]] std::map<std::string, std::string> labelNames() const;

    // The gate of every request, in order: the token, the hold, the latency, the cancellation
    // check, then the outage; a request that passes is logged with `callLogText`. Throws
    // GmailError or the cancellation error.
    [[nodiscard]] asio::awaitable<void> enter(std::string callLogText);
    // The gate of batched full bodies: the body latency; then whether bodies are refused.
    [[nodiscard]] asio::awaitable<bool> enterBody();

    // A thread's label change, then the thread in format "minimal" read from a second critical
    // section. Throws GmailError notFound for an unknown thread, invalidResponse when the thread
    // does not decode (the change stays made).
    GmailThread modify(const std::string& threadID, const std::vector<std::string>& add,
                       const std::vector<std::string>& remove);
    GmailThread trash(const std::string& threadID);    // adds "TRASH", removes "INBOX"
    GmailThread untrash(const std::string& threadID);  // removes "TRASH"; "INBOX" stays off
    // One outcome per item, in order, each logged as "modify:<id>:+[<add>]-[<remove>]" before it runs.
    std::vector<GmailOutcome<GmailThread>> modifyEach(const std::vector<GmailThreadModify>& items);

    // The operations of GmailAPI, answered from the mailbox. Each passes the gate with its
    // call-log text ("profile", "thread:<id>", "modify:<id>:+[<add>]-[<remove>]", "threads:<count>"
    // ...) before it looks at its arguments; the priority is ignored.
    using GmailAPI::attachment;
    using GmailAPI::createLabel;
    using GmailAPI::history;
    using GmailAPI::labels;
    using GmailAPI::listMessages;
    using GmailAPI::listThreads;
    using GmailAPI::message;
    using GmailAPI::messages;
    using GmailAPI::modifyThread;
    using GmailAPI::profile;
    using GmailAPI::send;
    using GmailAPI::thread;
    using GmailAPI::threads;
    using GmailAPI::trashThread;
    using GmailAPI::untrashThread;
    using GmailAPI::watch;

    asio::awaitable<GmailProfile> profile(GmailPriority priority) override;
    asio::awaitable<std::vector<GmailLabel>> labels(GmailPriority priority) override;
    asio::awaitable<GmailLabel> createLabel(std::string name, GmailPriority priority) override;
    asio::awaitable<GmailLabel> label(std::string id, GmailPriority priority) override;
    asio::awaitable<GmailLabel> renameLabel(std::string id, std::string name, GmailPriority priority) override;
    asio::awaitable<void> deleteLabel(std::string id, GmailPriority priority) override;
    // A page token other than "page-" and an index up to the count fails with api 400 "invalidArgument".
    asio::awaitable<GmailThreadPage> listThreads(GmailListQuery query, GmailPriority priority) override;
    asio::awaitable<GmailThread> thread(std::string id, GmailThreadFormat format, GmailPriority priority) override;
    // In format full, the body gate is passed once for the whole batch; refused bodies fail every entry.
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> threads(std::vector<std::string> ids,
                                                                    GmailThreadFormat format,
                                                                    GmailPriority priority) override;
    asio::awaitable<GmailThread> modifyThread(std::string id, std::vector<std::string> add,
                                              std::vector<std::string> remove, GmailPriority priority) override;
    // Passes the gate once as "modifyThreads:<count>", then logs each item as `modifyEach` does.
    asio::awaitable<std::vector<GmailOutcome<GmailThread>>> modifyThreads(std::vector<GmailThreadModify> items,
                                                                          GmailPriority priority) override;
    asio::awaitable<GmailThread> trashThread(std::string id, GmailPriority priority) override;
    asio::awaitable<GmailThread> untrashThread(std::string id, GmailPriority priority) override;
    asio::awaitable<GmailMessagePage> listMessages(GmailListQuery query, GmailPriority priority) override;
    asio::awaitable<GmailMessage> message(std::string id, GmailMessageFormat format, GmailPriority priority) override;
    asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> messages(std::vector<std::string> ids,
                                                                      GmailMessageFormat format,
                                                                      GmailPriority priority) override;
    // Stores the message as "sent-<n>" with the one label "SENT", in the given thread or a new
    // "thread-sent-<n>", recording its arrival in the history.
    asio::awaitable<GmailMessageRef> send(std::string raw, std::optional<std::string> threadID,
                                          GmailPriority priority) override;
    asio::awaitable<std::string> attachment(std::string messageID, std::string attachmentID,
                                            GmailPriority priority) override;
    // A start id that is not an unsigned 64-bit decimal fails with api 400 "invalidArgument", one
    // older than the kept history with historyTooOld.
    asio::awaitable<GmailHistoryPage> history(std::string startHistoryID, std::optional<std::string> pageToken,
                                              GmailPriority priority) override;
    // The current history id, expiring seven days from the clock's time; nothing is stored.
    asio::awaitable<GmailWatchResponse> watch(std::string topicName, std::vector<std::string> labelIDs,
                                              GmailPriority priority) override;
    // The identities `setSendAs` stored; without any, the account's address, primary and default.
    asio::awaitable<std::vector<GmailSendAs>> sendAs(GmailPriority priority) override;

    // A raw message's headers by lower-cased name, and under the empty name its body: the text
    // after the first blank line. No MIME decoding; folded continuation lines are dropped and a
    // repeated header keeps its last value. Never fails.
    [[nodiscard]] static std::map<std::string, std::string> parseRawMessage(std::string_view raw);

    // The sample mailbox of fake accounts: `count` threads "sample-0000" ... dated back from
    // `now`, with replies, files, a read-receipt request and a list header among them. The same
    // arguments always give the same messages; empty when `count` is below one.
    [[nodiscard]] static std::vector<Message> sampleMessages(std::string_view email, int count, WallTime now);
    // A service on the system clock loaded with the sample; `filed` moves every message out of
    // the inbox under the user label "Filed".
    [[nodiscard]] static InMemoryGmail sampleMailbox(std::string email, int count, WallTime now, bool filed = false);
    // The sample as Gmail filters would have sorted it under "[1. Respond]", "[2. FYI]", "[News]"
    // and "Travel"; only the travel threads stay in the inbox.
    [[nodiscard]] static InMemoryGmail filteredSampleMailbox(std::string email, int count, WallTime now);
    // New mail number `number` (from one), a thread of its own, for `deliver`.
    [[nodiscard]] static Message arrival(std::string_view email, int number, WallTime now);
    // A PDF named after the title, a CSV table and a text agenda.
    [[nodiscard]] static std::vector<File> fixtureFiles(std::string_view title);
    // A PDF 1.4 file of one letter-sized page showing the title's printable ASCII in Helvetica.
    [[nodiscard]] static std::string onePagePDF(std::string_view title);

private:
    struct Shared {
        std::mutex mutex;
        State state;
    };

    // "modify:<id>:+[<add>]-[<remove>]", the call-log line of one thread's change.
    static std::string modifyLogText(const std::string& threadID, const std::vector<std::string>& add,
                                     const std::vector<std::string>& remove);
    // The record of the JSON object a critical section rendered; notFound when there was none.
    template <class Record>
    static Record decodeFound(const std::optional<std::string>& data);
    std::int64_t nowMillis() const;

    InMemoryGmail(std::string email, std::shared_ptr<GmailTokenProvider> tokenProvider, Clock now, Sleep sleep,
                  std::shared_ptr<Shared> shared);

    asio::awaitable<void> waitWhileHeld();

    std::string email_;
    std::shared_ptr<GmailTokenProvider> tokenProvider_;
    Clock now_;
    Sleep sleep_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace velmo

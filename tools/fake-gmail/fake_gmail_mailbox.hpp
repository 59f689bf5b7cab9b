#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// A request as the fake received it. Header names keep their spelling; lookups ignore case.
struct FakeRequest {
    std::string method{};
    std::string target{};  // path and query exactly as sent, still percent-encoded
    std::string path{};  // decoded, without the query
    std::vector<std::pair<std::string, std::string>> query{};  // decoded, in the order sent
    std::vector<std::pair<std::string, std::string>> headers{};
    // Absent when the request framed no body (neither Content-Length nor chunked).
    std::optional<std::string> body{};

    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> queryValues(std::string_view name) const;
};

struct FakeGmailAttachment {
    std::string id{};
    std::string filename{};
    std::string mimeType{};
    std::string data{};  // the bytes
    // When set, an inline part known by this Content-ID (without angle brackets), as an HTML body
    // refers to its pictures.
    std::optional<std::string> contentId{};
};

struct FakeGmailMessage {
    std::string id{};
    std::string threadId{};
    std::vector<std::string> labelIds{};
    std::vector<std::pair<std::string, std::string>> headers{};  // From, To, Subject, Date ...
    std::string text{};                                         // the text/plain body
    std::int64_t internalDate = 0;                              // milliseconds since 1970
    std::vector<FakeGmailAttachment> attachments{};
    // When set, the full form sends the text by this attachment id in place of its content, as
    // Gmail sends a large body, and the attachments call answers it with the text.
    std::optional<std::string> textAttachmentId{};
    // When set, the body is the text and this HTML as alternatives.
    std::optional<std::string> html{};
    // A message read from a file, or one the send paths took: its own bytes, which the raw form
    // sends, and Gmail's tree of its parts (the "payload" JSON), which the full form sends in place
    // of one built from the fields above. Its attachments answer the tree's attachment ids.
    std::optional<std::string> mime{};
    std::optional<std::string> payload{};
};

// What the mailbox answers: a status and a JSON body (empty for 204).
struct FakeGmailReply {
    int status = 200;
    std::string body{};
};

// A small Gmail mailbox behind the REST paths the client uses: profile, labels, threads,
// messages (minimal, metadata, full, raw), attachments, send and multipart upload, history,
// watch and send-as. A sent mail is kept as Gmail keeps it: its parts, its attachments by id and a
// snippet of its text part, read by tools/eml_to_gmail_payload.py (so Python 3 is needed to send). Searches know the label terms, "newer_than:" (by this machine's clock),
// "rfc822msgid:" and words of the subject, sender and text. Fields masks are not applied: whole records come back. Every change
// (a new message, a label added or removed) is a history record with the next history id.
class FakeGmailMailbox {
public:
    explicit FakeGmailMailbox(std::string emailAddress = "ann@example.com");

    // Three inbox threads (one with a reply, one with an attachment), a sent message and a
    // user label "Projects".
    void addSample();
    // A large mailbox for whole-sync runs: `threadCount` threads "g0000", "g0001", ... holding
    // `messageCount` messages "g0000-1", ... in all, spread evenly, the first threads taking one
    // more each until the count is met (fewer messages than threads is refused with
    // std::invalid_argument). Thread 0 is the newest, its last message at `newestMillis`; messages
    // are a minute apart. Every fifth thread is in the inbox, every seventh unread, every eleventh
    // carries the user label "Generated" (id "Label_generated", added with the first thread); the
    // categories alternate, and a reply from the account closes every third thread of three
    // messages or more. The same arguments always give the same mailbox.
    void addGenerated(int threadCount, int messageCount, std::int64_t newestMillis);
    void addLabel(std::string id, std::string name, std::string type = "user");
    void addMessage(FakeGmailMessage message);

    [[nodiscard]] std::string emailAddress() const;
    [[nodiscard]] std::string historyId() const;
    [[nodiscard]] std::optional<FakeGmailMessage> message(std::string_view id) const;
    // The thread ids and their message counts; the whole mailbox as it stands.
    [[nodiscard]] std::map<std::string, int> threadSizes() const;
    // Every message, in the order added, and the label names by id.
    [[nodiscard]] std::vector<FakeGmailMessage> messages() const;
    [[nodiscard]] std::map<std::string, std::string> labelNames() const;
    // The bytes of each mail the send paths took, in the order taken, as the client wrote them.
    [[nodiscard]] std::vector<std::string> sentMails() const;
    // Gmail keeps history for a limited time; after this, listing from an earlier id answers 404.
    void forgetHistory();

    [[nodiscard]] FakeGmailReply handle(const FakeRequest& request);

private:
    struct Label {
        std::string id;
        std::string name;
        std::string type;
    };
    struct StoredMessage {
        FakeGmailMessage message;
        std::int64_t historyId = 0;
    };
    struct HistoryRecord {
        std::int64_t id = 0;
        std::string kind;  // messagesAdded, labelsAdded, labelsRemoved
        std::string messageId;
        std::vector<std::string> labelIds;
    };

    FakeGmailReply route(const FakeRequest& request);
    void addMessageLocked(FakeGmailMessage message);
    std::int64_t changeLabelsLocked(StoredMessage& stored, const std::vector<std::string>& add,
                                    const std::vector<std::string>& remove);
    [[nodiscard]] const Label* labelById(std::string_view id) const;
    [[nodiscard]] std::vector<std::string> threadIdsNewestFirst() const;
    [[nodiscard]] std::vector<const StoredMessage*> threadMessages(std::string_view threadId) const;

    mutable std::mutex mutex_;
    std::string emailAddress_;
    std::vector<Label> labels_;
    std::vector<StoredMessage> messages_;  // in the order added
    // The places in `messages_` of each thread's messages, so a thread is found without a scan.
    std::map<std::string, std::vector<std::size_t>, std::less<>> threadIndex_;
    std::vector<HistoryRecord> history_;
    std::vector<std::string> sent_;
    std::int64_t historyId_ = 1000;
    std::int64_t oldestHistoryId_ = 1000;
    int nextId_ = 1;
};

}  // namespace velmo

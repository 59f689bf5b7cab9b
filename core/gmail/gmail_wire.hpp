#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// Gmail's JSON answers as plain values. Keys are the field names exactly; keys a record does
// not list are ignored; an optional field is absent when its key is missing or null. Nothing
// is coerced: text where a number is due, or a number where text is due, fails the answer.
// History ids stay the decimal text Gmail sends; base64url content stays text until a reader
// asks for bytes.

// Why an answer did not decode. It stays inside the Gmail client, which reports every such
// failure as an invalid response naming the record, so nothing here is user-facing.
class GmailDecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    // `codingPath` names the failing value from the top of the answer, "messages[1].internalDate".
    GmailDecodingError(Kind kind, std::string codingPath, std::string description);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] const std::string& codingPath() const noexcept { return codingPath_; }
    [[nodiscard]] const std::string& description() const noexcept { return description_; }

private:
    Kind kind_;
    std::string codingPath_;
    std::string description_;
};

struct GmailProfile {
    std::string emailAddress;
    std::optional<std::int64_t> messagesTotal;
    std::optional<std::int64_t> threadsTotal;
    std::string historyId;
    bool operator==(const GmailProfile&) const = default;
};

struct GmailLabel {
    std::string id;
    std::string name;
    std::optional<std::string> type;
    std::optional<std::string> messageListVisibility;
    std::optional<std::string> labelListVisibility;
    std::optional<std::int64_t> threadsTotal;

    // Gmail's own labels say "system", exactly; anything else is a user label.
    [[nodiscard]] bool isSystem() const noexcept { return type == "system"; }
    bool operator==(const GmailLabel&) const = default;
};

// Deliberately without equality: nothing compares whole label lists.
struct GmailLabelList {
    std::optional<std::vector<GmailLabel>> labels;
};

struct GmailHeader {
    std::string name;
    std::string value;
    bool operator==(const GmailHeader&) const = default;
};

struct GmailPartBody {
    std::optional<std::string> attachmentId;
    std::optional<std::int64_t> size;
    std::optional<std::string> data;  // base64url

    // Absent when there is no data or it is not base64url; converted anew on every call.
    [[nodiscard]] std::optional<std::string> decodedData() const;
    bool operator==(const GmailPartBody&) const = default;
};

struct GmailMessagePart {
    std::optional<std::string> partId;
    std::optional<std::string> mimeType;
    std::optional<std::string> filename;
    std::optional<std::vector<GmailHeader>> headers;
    std::optional<GmailPartBody> body;
    std::optional<std::vector<GmailMessagePart>> parts;

    // The value of the first header with this name, compared without regard to ASCII case.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    bool operator==(const GmailMessagePart&) const = default;
};

struct GmailMessage {
    std::string id;
    std::optional<std::string> threadId;
    std::optional<std::vector<std::string>> labelIds;
    std::optional<std::string> snippet;
    std::optional<std::string> historyId;
    std::optional<std::int64_t> internalDate;  // milliseconds since 1970-01-01 00:00 UTC
    std::optional<std::int64_t> sizeEstimate;
    std::optional<GmailMessagePart> payload;
    std::optional<std::string> raw;  // base64url of the whole RFC 822 message
    bool operator==(const GmailMessage&) const = default;
};

struct GmailThread {
    std::string id;
    std::optional<std::string> historyId;
    std::optional<std::string> snippet;
    std::optional<std::vector<GmailMessage>> messages;
    bool operator==(const GmailThread&) const = default;
};

struct GmailThreadRef {
    std::string id;
    std::optional<std::string> snippet;
    std::optional<std::string> historyId;
    bool operator==(const GmailThreadRef&) const = default;
};

struct GmailThreadPage {
    std::optional<std::vector<GmailThreadRef>> threads;
    std::optional<std::string> nextPageToken;
    std::optional<std::int64_t> resultSizeEstimate;
    bool operator==(const GmailThreadPage&) const = default;
};

struct GmailMessageRef {
    std::string id;
    std::optional<std::string> threadId;
    std::optional<std::vector<std::string>> labelIds;
    bool operator==(const GmailMessageRef&) const = default;
};

struct GmailMessagePage {
    std::optional<std::vector<GmailMessageRef>> messages;
    std::optional<std::string> nextPageToken;
    std::optional<std::int64_t> resultSizeEstimate;
    bool operator==(const GmailMessagePage&) const = default;
};

struct GmailHistoryMessage {
    GmailMessageRef message;
    bool operator==(const GmailHistoryMessage&) const = default;
};

struct GmailHistoryLabelChange {
    GmailMessageRef message;
    std::optional<std::vector<std::string>> labelIds;
    bool operator==(const GmailHistoryLabelChange&) const = default;
};

struct GmailHistoryRecord {
    std::string id;
    std::optional<std::vector<GmailHistoryMessage>> messagesAdded;
    std::optional<std::vector<GmailHistoryMessage>> messagesDeleted;
    std::optional<std::vector<GmailHistoryLabelChange>> labelsAdded;
    std::optional<std::vector<GmailHistoryLabelChange>> labelsRemoved;
    bool operator==(const GmailHistoryRecord&) const = default;
};

struct GmailHistoryPage {
    std::optional<std::vector<GmailHistoryRecord>> history;
    std::optional<std::string> nextPageToken;
    std::optional<std::string> historyId;
    bool operator==(const GmailHistoryPage&) const = default;
};

struct GmailWatchResponse {
    std::optional<std::string> historyId;
    std::optional<std::int64_t> expiration;  // milliseconds since 1970-01-01 00:00 UTC
    bool operator==(const GmailWatchResponse&) const = default;
};

struct GmailAttachmentBody {
    std::optional<std::int64_t> size;
    std::optional<std::string> data;  // base64url

    // Absent when there is no data or it is not base64url; converted anew on every call.
    [[nodiscard]] std::optional<std::string> decodedData() const;
    bool operator==(const GmailAttachmentBody&) const = default;
};

// One address the account may send from (Gmail's send-as settings).
struct GmailSendAs {
    std::string sendAsEmail;
    std::optional<std::string> displayName;
    std::optional<std::string> signature;
    std::optional<bool> isPrimary;
    std::optional<bool> isDefault;
    std::optional<std::string> replyToAddress;
    std::optional<std::string> verificationStatus;

    // The account's own address needs no verification; an alias may be used once Gmail accepted it.
    [[nodiscard]] bool isVerified() const noexcept { return isPrimary == true || verificationStatus == "accepted"; }
    bool operator==(const GmailSendAs&) const = default;
};

struct GmailSendAsList {
    std::optional<std::vector<GmailSendAs>> sendAs;
    bool operator==(const GmailSendAsList&) const = default;
};

// The answer of calls whose success body is ignored: any JSON value decodes into it.
struct GmailEmpty {
    bool operator==(const GmailEmpty&) const = default;
};

// Reads one record from an answer body; throws GmailDecodingError at the first failure, so a
// bad element anywhere fails the whole answer, and text that is not JSON fails as
// dataCorrupted. Defined for every record type above.
template <class Record>
[[nodiscard]] Record decodeGmailRecord(std::string_view body);

// The same from a JSON value already parsed.
template <class Record>
[[nodiscard]] Record decodeGmailValue(const nlohmann::json& value);

// The record's type name as written here ("GmailThread"), for naming a failed decoding.
template <class Record>
[[nodiscard]] std::string_view gmailRecordName() noexcept;

// Gmail sends some 64-bit integers as decimal text (`internalDate`, `expiration`): text of an
// optional sign and digits is read as its value, other text fails with "Not a 64 bit
// integer"; a JSON number is read as a whole number in range; a missing key or null is absent.
[[nodiscard]] std::optional<std::int64_t> decodeInt64StringIfPresent(const nlohmann::json& object,
                                                                     std::string_view key);

}  // namespace velmo

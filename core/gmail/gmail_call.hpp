#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gmail/gmail_cost.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

struct GmailAttachmentBody;
struct GmailEmpty;
struct GmailHistoryPage;
struct GmailLabel;
struct GmailLabelList;
struct GmailMessage;
struct GmailMessagePage;
struct GmailMessageRef;
struct GmailProfile;
struct GmailSendAsList;
struct GmailThread;
struct GmailThreadPage;
struct GmailWatchResponse;

// `delete` is a C++ keyword, so its case is spelled `delete_`; its text is still "DELETE".
enum class GmailHTTPMethod { get, post, patch, delete_ };

template <>
struct RawNames<GmailHTTPMethod> {
    static constexpr std::pair<GmailHTTPMethod, std::string_view> table[] = {
        {GmailHTTPMethod::get, "GET"},
        {GmailHTTPMethod::post, "POST"},
        {GmailHTTPMethod::patch, "PATCH"},
        {GmailHTTPMethod::delete_, "DELETE"},
    };
};

// Gmail's `format` parameter of a message fetch.
enum class GmailMessageFormat { minimal, metadata, full, raw };

template <>
struct RawNames<GmailMessageFormat> {
    static constexpr std::pair<GmailMessageFormat, std::string_view> table[] = {
        {GmailMessageFormat::minimal, "minimal"},
        {GmailMessageFormat::metadata, "metadata"},
        {GmailMessageFormat::full, "full"},
        {GmailMessageFormat::raw, "raw"},
    };
};

// Gmail's `format` parameter of a thread fetch; a thread has no raw form.
enum class GmailThreadFormat { minimal, metadata, full };

template <>
struct RawNames<GmailThreadFormat> {
    static constexpr std::pair<GmailThreadFormat, std::string_view> table[] = {
        {GmailThreadFormat::minimal, "minimal"},
        {GmailThreadFormat::metadata, "metadata"},
        {GmailThreadFormat::full, "full"},
    };
};

// One query parameter, not yet percent-encoded.
struct GmailQueryItem {
    std::string name;
    std::string value;
    bool operator==(const GmailQueryItem&) const = default;
};

// The parameters of a thread or message listing.
struct GmailListQuery {
    std::vector<std::string> labelIDs;  // one `labelIds` item each
    std::optional<std::string> query;   // Gmail search expression, sent as `q`
    std::optional<std::int64_t> maxResults;
    std::optional<std::string> pageToken;
    bool includeSpamTrash = false;

    // labelIds..., q (unless empty), maxResults, pageToken (even empty), includeSpamTrash (only when true).
    [[nodiscard]] std::vector<GmailQueryItem> queryItems() const;

    bool operator==(const GmailListQuery&) const = default;
};

// The headers asked for whenever a thread or message is fetched in metadata format.
struct GmailMetadataHeaders {
    static inline const std::vector<std::string> standard = {
        "From",
        "To",
        "Cc",
        "Subject",
        "Date",
        "Message-ID",
        "References",
        "In-Reply-To",
        "List-Unsubscribe",
        "List-Unsubscribe-Post",
        "Reply-To",
        "Delivered-To",
        "List-Id",
        "Precedence",
        "Disposition-Notification-To",
        "Authentication-Results",
    };
};

// One Gmail REST request described as a value, typed by the record its success answer decodes
// into (no answer is stored in it). GmailCalls builds them; nothing changes a call afterwards.
template <class Response>
struct GmailCall {
    using ResponseType = Response;

    GmailHTTPMethod method;
    std::string path;                        // below the base address, identifiers already encoded
    std::vector<GmailQueryItem> query;       // in sending order, not yet encoded
    std::optional<std::string> body;         // bytes
    std::optional<std::string> contentType;  // absent with a body means "application/json"
    GmailCost cost;
    bool isIdempotent = false;   // may be repeated after an ambiguous failure or a server error
    bool isHistoryList = false;  // a 404 then means the history id is too old

    // The path and query as they go on the wire: the path alone without query items, else
    // the path, "?" and the items, each encoded name "=" encoded value, joined with "&".
    [[nodiscard]] std::string target() const;

    bool operator==(const GmailCall&) const = default;
};

// The builders of every call the client makes: the one place where Gmail's paths, field
// masks, query parameters and request bodies are written down. None of them can fail.
struct GmailCalls {
    // Raw messages up to this many bytes are sent inline; larger ones by multipart upload.
    static constexpr std::size_t uploadThreshold = 2'097'152;

    static GmailCall<GmailProfile> profile();
    static GmailCall<GmailLabelList> labels();
    static GmailCall<GmailLabel> label(std::string_view id);
    static GmailCall<GmailLabel> createLabel(std::string_view name);
    static GmailCall<GmailLabel> renameLabel(std::string_view id, std::string_view name);
    static GmailCall<GmailEmpty> deleteLabel(std::string_view id);
    static GmailCall<GmailThreadPage> threads(const GmailListQuery& query);
    // Header names are sent only with the metadata format, in the order given.
    static GmailCall<GmailThread> thread(std::string_view id, GmailThreadFormat format,
                                         const std::vector<std::string>& metadataHeaders);
    static GmailCall<GmailThread> modifyThread(std::string_view id, const std::vector<std::string>& add,
                                               const std::vector<std::string>& remove);
    static GmailCall<GmailThread> trashThread(std::string_view id);
    static GmailCall<GmailThread> untrashThread(std::string_view id);
    static GmailCall<GmailMessagePage> messages(const GmailListQuery& query);
    static GmailCall<GmailMessage> message(std::string_view id, GmailMessageFormat format,
                                           const std::vector<std::string>& metadataHeaders);
    // `raw` is the whole RFC 822 message.
    static GmailCall<GmailMessageRef> send(std::string_view raw, const std::optional<std::string>& threadID);
    // Without a boundary a fresh random one is made.
    static GmailCall<GmailMessageRef> sendUpload(std::string_view raw, const std::optional<std::string>& threadID,
                                                 const std::optional<std::string>& boundary);
    static GmailCall<GmailAttachmentBody> attachment(std::string_view messageID, std::string_view attachmentID);
    // `startHistoryID` is the decimal text Gmail gave.
    static GmailCall<GmailHistoryPage> history(std::string_view startHistoryID,
                                               const std::optional<std::string>& pageToken,
                                               std::optional<std::int64_t> maxResults,
                                               const std::optional<std::string>& labelID);
    static GmailCall<GmailWatchResponse> watch(std::string_view topicName, const std::vector<std::string>& labelIDs);
    static GmailCall<GmailSendAsList> sendAsList();

    // The fields mask of a thread fetch: the thread's own fields and its messages' mask.
    [[nodiscard]] static std::string threadFields(GmailThreadFormat format);

private:
    static GmailCall<GmailThread> threadTrashAction(std::string_view id, std::string_view suffix,
                                                    std::vector<GmailQueryItem> query);
};

}  // namespace velmo

#include "core/gmail/gmail_call.hpp"

#include "platform/random/random_uuid.hpp"

#include <array>
#include <random>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_base64url.hpp"
#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using Method = GmailCost::Method;

constexpr std::string_view kUser = "/gmail/v1/users/me";

constexpr std::string_view kProfileFields = "emailAddress,messagesTotal,threadsTotal,historyId";
constexpr std::string_view kLabelListFields = "labels(id,name,type,messageListVisibility,labelListVisibility)";
constexpr std::string_view kLabelGetFields = "id,name,type,threadsTotal";
constexpr std::string_view kLabelFields = "id,name,type,messageListVisibility,labelListVisibility";
constexpr std::string_view kThreadListFields = "threads(id,snippet,historyId),nextPageToken,resultSizeEstimate";
constexpr std::string_view kThreadChangeFields = "id,historyId,messages(id,threadId,labelIds)";
constexpr std::string_view kMessageListFields = "messages(id,threadId),nextPageToken,resultSizeEstimate";
constexpr std::string_view kSentFields = "id,threadId,labelIds";
constexpr std::string_view kAttachmentFields = "size,data";
constexpr std::string_view kHistoryFields =
    "history(id,messagesAdded/message(id,threadId,labelIds),messagesDeleted/message(id,threadId),"
    "labelsAdded(message(id,threadId,labelIds),labelIds),labelsRemoved(message(id,threadId,labelIds),labelIds)),"
    "nextPageToken,historyId";
constexpr std::string_view kSendAsFields =
    "sendAs(sendAsEmail,displayName,signature,isPrimary,isDefault,replyToAddress,verificationStatus)";
constexpr std::string_view kMessageBaseFields = "id,threadId,labelIds,snippet,historyId,internalDate,sizeEstimate";

constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

constexpr std::array<bool, 256> makeUnreservedSet() {
    std::array<bool, 256> set{};
    for (const char c : kUnreserved) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// RFC 3986 section 2.3: only the unreserved characters travel as they are, so a fields
// mask goes with its commas and parentheses escaped and an id's "/" cannot split the path.
std::string gmailCallPercentEncoded(std::string_view text) {
    static constexpr std::array<bool, 256> kAllowed = makeUnreservedSet();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (kAllowed[byte]) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Request bodies: keys sorted (nlohmann's object keeps them so), no whitespace. Text that is
// not UTF-8 cannot be written as JSON; the body is then the empty object.
std::string jsonBody(const json& object) {
    try {
        return object.dump();
    } catch (const json::exception&) {
        return "{}";
    }
}

GmailQueryItem fieldsItem(std::string_view mask) { return {"fields", std::string(mask)}; }

template <class Response>
GmailCall<Response> makeCall(GmailHTTPMethod method, std::string path, std::vector<GmailQueryItem> query,
                             GmailCost cost, bool isIdempotent) {
    return GmailCall<Response>{
        .method = method,
        .path = std::move(path),
        .query = std::move(query),
        .body = std::nullopt,
        .contentType = std::nullopt,
        .cost = cost,
        .isIdempotent = isIdempotent,
        .isHistoryList = false,
    };
}

std::string userPath(std::string_view suffix) { return std::string(kUser) + std::string(suffix); }

std::string messageFields(GmailMessageFormat format) {
    std::string mask(kMessageBaseFields);
    switch (format) {
        case GmailMessageFormat::minimal: break;
        case GmailMessageFormat::metadata: mask += ",payload(mimeType,headers)"; break;
        case GmailMessageFormat::full: mask += ",payload"; break;
        case GmailMessageFormat::raw: mask += ",raw"; break;
    }
    return mask;
}

GmailMessageFormat messageFormatOf(GmailThreadFormat format) {
    switch (format) {
        case GmailThreadFormat::minimal: return GmailMessageFormat::minimal;
        case GmailThreadFormat::metadata: return GmailMessageFormat::metadata;
        case GmailThreadFormat::full: return GmailMessageFormat::full;
    }
    return GmailMessageFormat::minimal;
}

// format, then the header names for the metadata format only.
std::vector<GmailQueryItem> formatItems(std::string_view format, bool isMetadata,
                                        const std::vector<std::string>& metadataHeaders) {
    std::vector<GmailQueryItem> items{{"format", std::string(format)}};
    if (isMetadata) {
        for (const auto& name : metadataHeaders) items.push_back({"metadataHeaders", name});
    }
    return items;
}


}  // namespace

std::vector<GmailQueryItem> GmailListQuery::queryItems() const {
    std::vector<GmailQueryItem> items;
    for (const auto& id : labelIDs) items.push_back({"labelIds", id});
    if (query && !query->empty()) items.push_back({"q", *query});
    if (maxResults) items.push_back({"maxResults", std::to_string(*maxResults)});
    if (pageToken) items.push_back({"pageToken", *pageToken});
    if (includeSpamTrash) items.push_back({"includeSpamTrash", "true"});
    return items;
}

template <class Response>
std::string GmailCall<Response>::target() const {
    if (query.empty()) return path;
    std::string text = path;
    char separator = '?';
    for (const auto& item : query) {
        text += separator;
        text += gmailCallPercentEncoded(item.name);
        text += '=';
        text += gmailCallPercentEncoded(item.value);
        separator = '&';
    }
    return text;
}

GmailCall<GmailProfile> GmailCalls::profile() {
    return makeCall<GmailProfile>(GmailHTTPMethod::get, userPath("/profile"), {fieldsItem(kProfileFields)},
                                  GmailCost(Method::getProfile), true);
}

GmailCall<GmailLabelList> GmailCalls::labels() {
    return makeCall<GmailLabelList>(GmailHTTPMethod::get, userPath("/labels"), {fieldsItem(kLabelListFields)},
                                    GmailCost(Method::labelsList), true);
}

GmailCall<GmailLabel> GmailCalls::label(std::string_view id) {
    return makeCall<GmailLabel>(GmailHTTPMethod::get, userPath("/labels/") + gmailCallPercentEncoded(id),
                                {fieldsItem(kLabelGetFields)}, GmailCost(Method::labelsGet), true);
}

GmailCall<GmailLabel> GmailCalls::createLabel(std::string_view name) {
    auto call = makeCall<GmailLabel>(GmailHTTPMethod::post, userPath("/labels"), {fieldsItem(kLabelFields)},
                                     GmailCost(Method::labelsCreate), false);
    call.body = jsonBody(json{
        {"labelListVisibility", "labelShow"},
        {"messageListVisibility", "show"},
        {"name", name},
    });
    return call;
}

GmailCall<GmailLabel> GmailCalls::renameLabel(std::string_view id, std::string_view name) {
    auto call = makeCall<GmailLabel>(GmailHTTPMethod::patch, userPath("/labels/") + gmailCallPercentEncoded(id),
                                     {fieldsItem(kLabelFields)}, GmailCost(Method::labelsPatch), true);
    call.body = jsonBody(json{{"name", name}});
    return call;
}

GmailCall<GmailEmpty> GmailCalls::deleteLabel(std::string_view id) {
    return makeCall<GmailEmpty>(GmailHTTPMethod::delete_, userPath("/labels/") + gmailCallPercentEncoded(id), {},
                                GmailCost(Method::labelsDelete), true);
}

GmailCall<GmailThreadPage> GmailCalls::threads(const GmailListQuery& query) {
    auto items = query.queryItems();
    items.push_back(fieldsItem(kThreadListFields));
    return makeCall<GmailThreadPage>(GmailHTTPMethod::get, userPath("/threads"), std::move(items),
                                     GmailCost(Method::threadsList), true);
}

GmailCall<GmailThread> GmailCalls::thread(std::string_view id, GmailThreadFormat format,
                                          const std::vector<std::string>& metadataHeaders) {
    auto items = formatItems(rawValue(format), format == GmailThreadFormat::metadata, metadataHeaders);
    items.push_back(fieldsItem(threadFields(format)));
    return makeCall<GmailThread>(GmailHTTPMethod::get, userPath("/threads/") + gmailCallPercentEncoded(id), std::move(items),
                                 GmailCost(Method::threadsGet, format == GmailThreadFormat::full), true);
}

GmailCall<GmailThread> GmailCalls::modifyThread(std::string_view id, const std::vector<std::string>& add,
                                                const std::vector<std::string>& remove) {
    auto call = makeCall<GmailThread>(GmailHTTPMethod::post, userPath("/threads/") + gmailCallPercentEncoded(id) + "/modify",
                                      {fieldsItem(kThreadChangeFields)}, GmailCost(Method::threadsModify), true);
    // Both lists are always sent, as arrays even when empty.
    call.body = jsonBody(json{{"addLabelIds", json(add)}, {"removeLabelIds", json(remove)}});
    return call;
}

GmailCall<GmailThread> GmailCalls::threadTrashAction(std::string_view id, std::string_view suffix,
                                                     std::vector<GmailQueryItem> query) {
    return makeCall<GmailThread>(GmailHTTPMethod::post, userPath("/threads/") + gmailCallPercentEncoded(id) + std::string(suffix),
                                 std::move(query), GmailCost(Method::threadsTrash), true);
}

GmailCall<GmailThread> GmailCalls::trashThread(std::string_view id) {
    return threadTrashAction(id, "/trash", {fieldsItem(kThreadChangeFields)});
}

GmailCall<GmailThread> GmailCalls::untrashThread(std::string_view id) {
    return threadTrashAction(id, "/untrash", {fieldsItem(kThreadChangeFields)});
}

GmailCall<GmailMessagePage> GmailCalls::messages(const GmailListQuery& query) {
    auto items = query.queryItems();
    items.push_back(fieldsItem(kMessageListFields));
    return makeCall<GmailMessagePage>(GmailHTTPMethod::get, userPath("/messages"), std::move(items),
                                      GmailCost(Method::messagesList), true);
}

GmailCall<GmailMessage> GmailCalls::message(std::string_view id, GmailMessageFormat format,
                                            const std::vector<std::string>& metadataHeaders) {
    auto items = formatItems(rawValue(format), format == GmailMessageFormat::metadata, metadataHeaders);
    items.push_back(fieldsItem(messageFields(format)));
    const bool full = format == GmailMessageFormat::full || format == GmailMessageFormat::raw;
    return makeCall<GmailMessage>(GmailHTTPMethod::get, userPath("/messages/") + gmailCallPercentEncoded(id), std::move(items),
                                  GmailCost(Method::messagesGet, full), true);
}

GmailCall<GmailMessageRef> GmailCalls::send(std::string_view raw, const std::optional<std::string>& threadID) {
    // Sending twice would deliver twice, so a send is never repeated on its own.
    auto call = makeCall<GmailMessageRef>(GmailHTTPMethod::post, userPath("/messages/send"), {fieldsItem(kSentFields)},
                                          GmailCost(Method::messagesSend), false);
    json body{{"raw", GmailBase64URL::encode(raw)}};
    if (threadID) body["threadId"] = *threadID;
    call.body = jsonBody(body);
    return call;
}

GmailCall<GmailMessageRef> GmailCalls::sendUpload(std::string_view raw, const std::optional<std::string>& threadID,
                                                  const std::optional<std::string>& boundary) {
    const std::string separator = boundary ? *boundary : "velmo-upload-" + randomUUID();
    json metadata = json::object();
    if (threadID) metadata["threadId"] = *threadID;

    // Gmail's multipart upload: a JSON metadata part, then the message itself (RFC 2387).
    std::string body;
    body.reserve(raw.size() + 2 * separator.size() + 160);
    body += "--" + separator + "\r\n" + "Content-Type: application/json; charset=UTF-8\r\n\r\n";
    body += jsonBody(metadata);
    body += "\r\n--" + separator + "\r\n" + "Content-Type: message/rfc822\r\n\r\n";
    body += raw;
    body += "\r\n--" + separator + "--\r\n";

    auto call = makeCall<GmailMessageRef>(GmailHTTPMethod::post, "/upload" + userPath("/messages/send"),
                                          {{"uploadType", "multipart"}, fieldsItem(kSentFields)},
                                          GmailCost(Method::messagesSend), false);
    call.body = std::move(body);
    call.contentType = "multipart/related; boundary=" + separator;
    return call;
}

GmailCall<GmailAttachmentBody> GmailCalls::attachment(std::string_view messageID, std::string_view attachmentID) {
    return makeCall<GmailAttachmentBody>(
        GmailHTTPMethod::get,
        userPath("/messages/") + gmailCallPercentEncoded(messageID) + "/attachments/" + gmailCallPercentEncoded(attachmentID),
        {fieldsItem(kAttachmentFields)}, GmailCost(Method::attachmentsGet), true);
}

GmailCall<GmailHistoryPage> GmailCalls::history(std::string_view startHistoryID,
                                                const std::optional<std::string>& pageToken,
                                                std::optional<std::int64_t> maxResults,
                                                const std::optional<std::string>& labelID) {
    std::vector<GmailQueryItem> items{{"startHistoryId", std::string(startHistoryID)}};
    if (pageToken) items.push_back({"pageToken", *pageToken});
    if (maxResults) items.push_back({"maxResults", std::to_string(*maxResults)});
    if (labelID) items.push_back({"labelId", *labelID});
    items.push_back(fieldsItem(kHistoryFields));
    auto call = makeCall<GmailHistoryPage>(GmailHTTPMethod::get, userPath("/history"), std::move(items),
                                           GmailCost(Method::historyList), true);
    call.isHistoryList = true;
    return call;
}

GmailCall<GmailWatchResponse> GmailCalls::watch(std::string_view topicName, const std::vector<std::string>& labelIDs) {
    auto call = makeCall<GmailWatchResponse>(GmailHTTPMethod::post, userPath("/watch"), {}, GmailCost(Method::watch),
                                             true);
    json body{{"topicName", topicName}};
    if (!labelIDs.empty()) {
        body["labelIds"] = labelIDs;
        body["labelFilterBehavior"] = "include";
    }
    call.body = jsonBody(body);
    return call;
}

GmailCall<GmailSendAsList> GmailCalls::sendAsList() {
    return makeCall<GmailSendAsList>(GmailHTTPMethod::get, userPath("/settings/sendAs"), {fieldsItem(kSendAsFields)},
                                     GmailCost(Method::settingsSendAsList), true);
}

std::string GmailCalls::threadFields(GmailThreadFormat format) {
    return "id,historyId,messages(" + messageFields(messageFormatOf(format)) + ")";
}

template struct GmailCall<GmailProfile>;
template struct GmailCall<GmailLabelList>;
template struct GmailCall<GmailLabel>;
template struct GmailCall<GmailEmpty>;
template struct GmailCall<GmailThreadPage>;
template struct GmailCall<GmailThread>;
template struct GmailCall<GmailMessagePage>;
template struct GmailCall<GmailMessage>;
template struct GmailCall<GmailMessageRef>;
template struct GmailCall<GmailAttachmentBody>;
template struct GmailCall<GmailHistoryPage>;
template struct GmailCall<GmailWatchResponse>;
template struct GmailCall<GmailSendAsList>;

}  // namespace velmo

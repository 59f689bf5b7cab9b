/*
 * Plays the server side of Gmail's REST interface from memory: a request comes in through one
 * locked entry, is routed by its path and method, and leaves as a status with a JSON body. Labels,
 * messages and a log of changes are the shared state, and a rising history id ties them together,
 * so that a client can ask what changed since it last looked. The same stored message is rendered
 * as JSON parts, as metadata or as raw mail. Sent mail goes the other way, through a Python reader
 * that turns its bytes into a stored message. Methods whose names end in Locked expect the caller
 * to hold the mutex.
 */
#include "tools/fake-gmail/fake_gmail_mailbox.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/process/tool_session.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using nlohmann::json;

constexpr std::string_view kUserPrefix = "/gmail/v1/users/me";
constexpr std::string_view kUploadSendPath = "/upload/gmail/v1/users/me/messages/send";
constexpr std::size_t kDefaultPageSize = 100;

// Touches only A to Z, whatever the locale. Bytes of a multi-byte UTF-8 character pass unchanged,
// so names in other scripts are compared with their case as written.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

// Three bytes become four characters; a remainder of one or two bytes is padded with "=" in both
// alphabets. "Hi" is 0x48 0x69, which gives the six-bit values 18, 6 and 36, so "SGk="; "H" alone
// gives "SA==".
std::string base64(std::string_view bytes, bool urlSafe) {
    const char* alphabet = urlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                   : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as `i + 2 < size`, because `size - 2` would wrap around for input shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Each byte is made unsigned first: where char is signed, a byte from 0x80 up would
        // otherwise spread its sign over the higher bits.
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        auto n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Accepts both alphabets, with or without padding; empty when a character is foreign.
std::optional<std::string> fromBase64(std::string_view text) {
    // Padding and line breaks are skipped wherever they stand, and bits left over at the end that
    // do not fill a byte are dropped without an error.
    std::string out;
    unsigned int buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+' || c == '-') value = 62;
        else if (c == '/' || c == '_') value = 63;
        else if (c == '=' || c == '\r' || c == '\n') continue;
        else return std::nullopt;
        // Bytes already taken are not cleared from `buffer`; they move up and fall off the top,
        // and the mask below hides them. For "SGk=": after S and G it holds 1158 with 12 bits, and
        // 1158 >> 4 is 72, "H"; after k it holds 74148 with 10 bits, and the low byte of 74148 >>
        // 2 is 105, "i".
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// The whole text has to be the number: "12a", "+5", " 5" and the empty text give nothing, and so
// does a value beyond 64 bits. A minus sign is accepted, so callers that need a count or an offset
// check the sign themselves.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Gmail's error body (the JSON of its REST errors).
FakeGmailReply errorReply(int status, std::string_view statusText, std::string_view reason, std::string_view message) {
    // The explicit json::array is what makes "errors" a list; a brace list of pairs that start
    // with a string is read as an object.
    json body{{"error",
               {{"code", status},
                {"message", message},
                {"status", statusText},
                {"errors", json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}};
    return {status, body.dump()};
}

FakeGmailReply notFound() { return errorReply(404, "NOT_FOUND", "notFound", "Requested entity was not found."); }

FakeGmailReply badRequest(std::string_view message) {
    return errorReply(400, "INVALID_ARGUMENT", "invalidArgument", message);
}

FakeGmailReply ok(const json& body) { return {200, body.dump()}; }

// Empty pieces are kept and there is at least one piece, even for empty text: "/messages/m1" gives
// "", "messages" and "m1". The pieces point into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// The first header of that name wins, in any letter case.
std::optional<std::string> headerOf(const FakeGmailMessage& message, std::string_view name) {
    for (const auto& [key, value] : message.headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

std::string boundaryOf(const FakeGmailMessage& message) { return "fake-boundary-" + message.id; }

// The body part: the text alone, or the text and the HTML as alternatives.
std::string rawBodyPart(const FakeGmailMessage& message) {
    // The piece begins with its own Content-Type line and the blank line that ends a header block.
    // That lets rawText put it directly after the message's headers or directly after a boundary
    // line.
    const std::string text = "Content-Type: text/plain; charset=UTF-8\r\n\r\n" + message.text;
    if (!message.html) return text;
    const std::string boundary = "fake-alternative-" + message.id;
    return "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n" + text +
           "\r\n--" + boundary + "\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n" + *message.html + "\r\n--" +
           boundary + "--\r\n";
}

// A content id marks an attachment that the HTML refers to, hence "inline". Both the raw mail and
// the JSON parts take their disposition from here, so the two forms agree.
std::string dispositionOf(const FakeGmailAttachment& attachment) {
    return std::string(attachment.contentId ? "inline" : "attachment") + "; filename=\"" + attachment.filename + "\"";
}

// The message as RFC 5322 text: its headers, then the body part alone, or a multipart/mixed body
// with the body part and each attachment in base64.
std::string rawText(const FakeGmailMessage& message) {
    // A sent mail kept its own bytes, and these are returned as they came; building the text anew
    // could change the order of parts or the line folding.
    if (message.mime) return *message.mime;
    std::string raw;
    for (const auto& [name, value] : message.headers) raw += name + ": " + value + "\r\n";
    raw += "MIME-Version: 1.0\r\n";
    if (message.attachments.empty()) {
        raw += rawBodyPart(message);
        return raw;
    }
    const std::string boundary = boundaryOf(message);
    raw += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    raw += "--" + boundary + "\r\n" + rawBodyPart(message) + "\r\n";
    for (const auto& attachment : message.attachments) {
        raw += "--" + boundary + "\r\nContent-Type: " + attachment.mimeType + "; name=\"" + attachment.filename +
               "\"\r\nContent-Disposition: " + dispositionOf(attachment) + "\r\n";
        if (attachment.contentId) raw += "Content-ID: <" + *attachment.contentId + ">\r\n";
        // Mail uses the standard alphabet here, while the bodies in the JSON replies use the
        // URL-safe one.
        raw += "Content-Transfer-Encoding: base64\r\n\r\n" + base64(attachment.data, false) + "\r\n";
    }
    raw += "--" + boundary + "--\r\n";
    return raw;
}

// An empty `only` means every header, not none. Order and repeated headers are kept as stored.
json headersJson(const FakeGmailMessage& message, const std::vector<std::string>& only) {
    json headers = json::array();
    for (const auto& [name, value] : message.headers) {
        // The init-capture gives the lambda a plain reference of its own, because some compilers
        // refuse to capture a structured binding.
        const bool wanted = only.empty() || std::any_of(only.begin(), only.end(), [&name = name](const std::string& candidate) {
                                                return equalsIgnoringCase(candidate, name);
                                            });
        if (wanted) headers.push_back({{"name", name}, {"value", value}});
    }
    return headers;
}

json textPart(const FakeGmailMessage& message, std::string partId, json headers) {
    // A text with an attachment id is announced by id and size only, and the client has to fetch
    // it through the attachments route, as it would a file. Otherwise it travels in the part
    // itself. The size counts the decoded bytes in both cases.
    json body = message.textAttachmentId
                    ? json{{"size", message.text.size()}, {"attachmentId", *message.textAttachmentId}}
                    : json{{"size", message.text.size()}, {"data", base64(message.text, true)}};
    return {{"partId", std::move(partId)},
            {"mimeType", "text/plain"},
            {"filename", ""},
            {"headers", std::move(headers)},
            {"body", std::move(body)}};
}

// The body part in the full form: the text part, or the text and HTML parts as alternatives.
json bodyPart(const FakeGmailMessage& message, const std::string& partId, json headers) {
    if (!message.html) return textPart(message, partId, std::move(headers));
    // Child part ids extend the parent's: the root "" has the children "0" and "1", while a body
    // part "0" inside a multipart/mixed message has "0.0" and "0.1".
    const std::string prefix = partId.empty() ? "" : partId + ".";
    json parts = json::array();
    parts.push_back(textPart(message, prefix + "0",
                             json::array({{{"name", "Content-Type"}, {"value", "text/plain; charset=UTF-8"}}})));
    parts.push_back({{"partId", prefix + "1"},
                     {"mimeType", "text/html"},
                     {"filename", ""},
                     {"headers", json::array({{{"name", "Content-Type"}, {"value", "text/html; charset=UTF-8"}}})},
                     {"body", {{"size", message.html->size()}, {"data", base64(*message.html, true)}}}});
    headers.push_back({{"name", "Content-Type"}, {"value", "multipart/alternative; boundary=\"fake-alternative\""}});
    return {{"partId", partId},
            {"mimeType", "multipart/alternative"},
            {"filename", ""},
            {"headers", std::move(headers)},
            {"body", {{"size", 0}}},
            {"parts", std::move(parts)}};
}

// Chooses the tree by what the message holds. A payload stored from a sent mail is returned as it
// is; without attachments the body part is itself the root and carries the message's headers; with
// attachments a multipart/mixed root carries them, the body is part "0" and the attachments count
// from "1".
json fullPayload(const FakeGmailMessage& message) {
    if (message.payload) return json::parse(*message.payload);
    if (message.attachments.empty()) return bodyPart(message, "", headersJson(message, {}));
    json parts = json::array();
    // With HTML the header list starts empty, because bodyPart adds the multipart Content-Type
    // itself and a second one would contradict it.
    parts.push_back(bodyPart(message, "0",
                             message.html ? json::array()
                                          : json::array({{{"name", "Content-Type"}, {"value", "text/plain; charset=UTF-8"}}})));
    for (std::size_t i = 0; i < message.attachments.size(); ++i) {
        const auto& attachment = message.attachments[i];
        json headers = json::array({{{"name", "Content-Disposition"}, {"value", dispositionOf(attachment)}}});
        if (attachment.contentId) headers.push_back({{"name", "Content-ID"}, {"value", "<" + *attachment.contentId + ">"}});
        // Only the id and the size are given; the bytes come from the attachments route, which
        // looks them up by this id.
        parts.push_back({{"partId", std::to_string(i + 1)},
                         {"mimeType", attachment.mimeType},
                         {"filename", attachment.filename},
                         {"headers", std::move(headers)},
                         {"body", {{"attachmentId", attachment.id}, {"size", attachment.data.size()}}}});
    }
    return {{"partId", ""},
            {"mimeType", "multipart/mixed"},
            {"filename", ""},
            {"headers", headersJson(message, {})},
            {"body", {{"size", 0}}},
            {"parts", std::move(parts)}};
}

// Gmail's snippet: the start of the text with each run of white space as one space, cut between
// characters, and the HTML specials escaped as Gmail sends them.
std::string snippetOf(const FakeGmailMessage& message) {
    // Counts bytes before escaping, so the finished snippet can be longer: 200 ampersands become
    // 1000 bytes.
    constexpr std::size_t kSnippetBytes = 200;
    std::string spaced;
    for (const char c : message.text) {
        // A space is added only after a character that is not one, which also drops leading white
        // space. " a\r\n b " becomes "a b ", and the last space is removed after the loop.
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') spaced += c;
        else if (!spaced.empty() && spaced.back() != ' ') spaced += ' ';
    }
    if (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
    if (spaced.size() > kSnippetBytes) {
        // Steps back while the first byte to be cut off is a UTF-8 continuation byte. With a
        // two-byte character at 199 and 200 the cut moves to 199 and the whole character goes.
        // Half a character would make the JSON library throw when the reply is written.
        std::size_t cut = kSnippetBytes;
        while (cut > 0 && (static_cast<unsigned char>(spaced[cut]) & 0xC0) == 0x80) --cut;
        spaced.resize(cut);
    }
    // Escaping follows the cut, so that an entity such as "&amp;" is never split.
    std::string snippet;
    for (const char c : spaced) {
        switch (c) {
            case '&': snippet += "&amp;"; break;
            case '<': snippet += "&lt;"; break;
            case '>': snippet += "&gt;"; break;
            case '"': snippet += "&quot;"; break;
            case '\'': snippet += "&#39;"; break;
            default: snippet += c;
        }
    }
    return snippet;
}

// The reader of sent mail, started once for the process: Python's email package behind
// tools/eml_to_gmail_payload.py, the same conversion the mail corpus goes through.
ToolSession& sentMailReader() {
    // The lock covers the check and the start, so that two threads cannot start two readers. The
    // session is not replaced once it exists, which keeps the returned reference good after the
    // lock is released. After a failed start the pointer is still null, and the next call tries
    // again.
    static std::mutex mutex;
    static std::unique_ptr<ToolSession> session;
    const std::lock_guard lock(mutex);
    if (!session) {
        session = startPythonSession(sourceTreePath("tools/eml_to_gmail_payload.py"), {"--serve"});
        if (!session) throw std::runtime_error("the fake Gmail reads sent mail with Python 3, which is not installed");
    }
    return *session;
}

// What Gmail keeps of a mail it is sent: the message's headers, its tree of parts with the
// attachments by their ids, the text of its text part and its own bytes. Empty, with the reader's
// words in `problem`, when the mail cannot be read.
std::optional<FakeGmailMessage> parseRaw(std::string raw, std::string& problem) {
    ToolResult read;
    try {
        // Starting the reader happens inside the try as well, so a machine without Python gives an
        // unreadable mail with a reason instead of an exception through the request.
        read = sentMailReader().ask(raw);
    } catch (const std::exception& error) {
        problem = error.what();
        return std::nullopt;
    }
    // One check below catches three failures: a non-zero exit gives null, output that is not JSON
    // gives a discarded value, and JSON of another kind is no object either.
    const json kept = read.exitStatus == 0 ? json::parse(read.output, nullptr, false) : json();
    if (!kept.is_object()) {
        problem = read.output;
        return std::nullopt;
    }
    FakeGmailMessage message;
    // `kept` is const, and looking up a key in a const json does not create it, so the reader has
    // to supply headers, text, payload and attachments each time it succeeds.
    for (const auto& header : kept["headers"]) {
        message.headers.emplace_back(header[0].get<std::string>(), header[1].get<std::string>());
    }
    message.text = kept["text"].get<std::string>();
    // Kept as JSON text and parsed again at each read. `html` stays unset for a sent mail, so this
    // tree is the place where its HTML part is found.
    message.payload = kept["payload"].dump();
    for (const auto& attachment : kept["attachments"]) {
        // The reader hands the bytes over in base64, since JSON strings cannot carry arbitrary
        // bytes. Data that does not decode leaves an empty attachment instead of failing the mail.
        message.attachments.push_back({.id = attachment["id"].get<std::string>(),
                                       .filename = attachment["filename"].get<std::string>(),
                                       .mimeType = attachment["mimeType"].get<std::string>(),
                                       .data = fromBase64(attachment["data"].get<std::string>()).value_or("")});
    }
    // The bytes are moved only now, after the reader has had them.
    message.mime = std::move(raw);
    return message;
}

// RFC 2387 upload: the JSON metadata part, then the message part.
std::optional<std::pair<json, std::string>> parseUpload(const FakeRequest& request) {
    const auto contentType = request.header("Content-Type");
    if (!contentType || !request.body) return std::nullopt;
    const auto at = contentType->find("boundary=");
    if (at == std::string::npos) return std::nullopt;
    // Takes all that follows "boundary=", which is nine characters long, so the boundary has to be
    // the last parameter and unquoted.
    const std::string delimiter = "--" + contentType->substr(at + 9);
    std::vector<std::string> parts;
    std::string_view rest = *request.body;
    while (true) {
        const auto start = rest.find(delimiter);
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start + delimiter.size());
        // A delimiter followed by two more dashes closes the body; anything after it is ignored.
        if (rest.starts_with("--")) break;
        // The line break before a delimiter belongs to the delimiter, not to the part. Leaving it
        // out keeps the mail's bytes exactly as the client wrote them.
        const auto next = rest.find("\r\n" + delimiter);
        if (next == std::string_view::npos) break;
        std::string_view part = rest.substr(0, next);
        if (part.starts_with("\r\n")) part.remove_prefix(2);
        const auto blank = part.find("\r\n\r\n");
        // The part's own headers end at the first blank line and are dropped; only the order says
        // which part is the metadata and which the mail.
        parts.emplace_back(blank == std::string_view::npos ? std::string() : std::string(part.substr(blank + 4)));
        // `rest` stays in front of the delimiter that ended this part, so the next round finds it
        // as the start of the following one.
        rest.remove_prefix(next);
    }
    if (parts.size() != 2) return std::nullopt;
    json metadata = json::parse(parts[0], nullptr, false);
    if (metadata.is_discarded() || !metadata.is_object()) return std::nullopt;
    return std::make_pair(std::move(metadata), std::move(parts[1]));
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    return lowered(haystack).find(lowered(needle)) != std::string::npos;
}

// A page token is simply the decimal offset of the next item. No token, or an empty one, means the
// start; a token that is not a number, or is negative, gives nothing, which `page` answers with a
// 400.
std::optional<std::size_t> pageStart(const FakeRequest& request) {
    const auto tokens = request.queryValues("pageToken");
    if (tokens.empty() || tokens.front().empty()) return std::size_t{0};
    const auto offset = parseInteger(tokens.front());
    if (!offset || *offset < 0) return std::nullopt;
    return static_cast<std::size_t>(*offset);
}

// A missing, unreadable, zero or negative size falls back to the default instead of failing. There
// is no upper limit, so a caller gets as many items as it asks for.
std::size_t pageSize(const FakeRequest& request) {
    const auto values = request.queryValues("maxResults");
    if (values.empty()) return kDefaultPageSize;
    const auto size = parseInteger(values.front());
    return size && *size > 0 ? static_cast<std::size_t>(*size) : kDefaultPageSize;
}

}  // namespace

std::optional<std::string> FakeRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

// Names are compared exactly, unlike header names. A parameter may be repeated, as labelIds and
// metadataHeaders are, and the values keep the order of the request.
std::vector<std::string> FakeRequest::queryValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : query) {
        if (key == name) values.push_back(value);
    }
    return values;
}

FakeGmailMailbox::FakeGmailMailbox(std::string emailAddress) : emailAddress_(std::move(emailAddress)) {
    // For these the id doubles as the name. Their "system" type is what later makes the labels
    // route refuse to rename or delete them.
    for (const char* id : {"INBOX", "SENT", "TRASH", "SPAM", "DRAFT", "UNREAD", "STARRED", "IMPORTANT",
                           "CATEGORY_PERSONAL", "CATEGORY_UPDATES"}) {
        labels_.push_back({id, id, "system"});
    }
}

// Fills the mailbox through the public methods, each of which takes the lock itself, so it must be
// called without the lock held.
void FakeGmailMailbox::addSample() {
    addLabel("Label_1", "Projects");
    const std::string me = emailAddress();
    // `internalDate` is the moment of the Date header in milliseconds since the epoch. Sorting and
    // age searches use this number and never read the header, so the two have to be kept in step
    // by hand.
    addMessage({.id = "m1",
                .threadId = "t1",
                .labelIds = {"INBOX", "UNREAD", "CATEGORY_PERSONAL"},
                .headers = {{"From", "Bea Kim <bea@example.org>"}, {"To", me}, {"Subject", "Lunch on Friday?"},
                            {"Date", "Mon, 3 Mar 2025 09:15:00 +0000"}, {"Message-ID", "<m1@example.org>"}},
                .text = "Shall we try the new place by the river?\r\n",
                .internalDate = 1740993300000,
                .attachments = {}});
    // Shares a thread with the message before it but has no INBOX label. The thread still appears
    // in an inbox listing, because one matching message is enough.
    addMessage({.id = "m2",
                .threadId = "t1",
                .labelIds = {"SENT"},
                .headers = {{"From", me}, {"To", "Bea Kim <bea@example.org>"}, {"Subject", "Re: Lunch on Friday?"},
                            {"Date", "Mon, 3 Mar 2025 10:02:00 +0000"}, {"Message-ID", "<m2@example.com>"},
                            {"In-Reply-To", "<m1@example.org>"}, {"References", "<m1@example.org>"}},
                .text = "Yes, one o'clock works.\r\n",
                .internalDate = 1740996120000,
                .attachments = {}});
    addMessage({.id = "m3",
                .threadId = "t2",
                .labelIds = {"INBOX", "Label_1", "CATEGORY_UPDATES"},
                .headers = {{"From", "Cal Ortiz <cal@example.net>"}, {"To", me}, {"Subject", "Floor plan draft"},
                            {"Date", "Tue, 4 Mar 2025 14:30:00 +0000"}, {"Message-ID", "<m3@example.net>"}},
                .text = "The draft is attached; comments welcome.\r\n",
                .internalDate = 1741098600000,
                .attachments = {{.id = "att-1", .filename = "plan.txt", .mimeType = "text/plain",
                                 .data = "Ground floor: kitchen, hall.\nFirst floor: two rooms.\n"}}});
    addMessage({.id = "m4",
                .threadId = "t3",
                .labelIds = {"INBOX", "UNREAD", "IMPORTANT"},
                .headers = {{"From", "Dee Novak <dee@example.com>"}, {"To", me}, {"Subject", "Invoice 2025-03"},
                            {"Date", "Wed, 5 Mar 2025 08:00:00 +0000"}, {"Message-ID", "<m4@example.com>"}},
                .text = "Please find the March invoice below.\r\n",
                .internalDate = 1741161600000,
                .attachments = {}});
}

// Builds everything from the thread's index and the arguments, without chance or clock, so the
// same call on a new mailbox gives the same messages.
void FakeGmailMailbox::addGenerated(int threadCount, int messageCount, std::int64_t newestMillis) {
    static constexpr const char* kGeneratedSenders[] = {"Bea Kim <bea@example.org>", "Cal Ortiz <cal@example.net>",
                                                        "Dee Park <dee@example.com>", "News <news@list.example.org>"};
    static constexpr const char* kGeneratedCategories[] = {"CATEGORY_PERSONAL", "CATEGORY_UPDATES"};
    static constexpr std::int64_t kGeneratedGap = 60'000;
    // Each thread needs a message, or it could not exist in a mailbox that knows threads only
    // through their messages. Zero of both is allowed and adds nothing.
    if (threadCount < 0 || messageCount < threadCount || (threadCount == 0 && messageCount > 0)) {
        throw std::invalid_argument("a generated mailbox holds at least one message a thread");
    }
    const std::string me = emailAddress();
    // Taken only after emailAddress(), which takes the same lock itself. From here on the variant
    // for a held lock is used.
    std::lock_guard lock(mutex_);
    std::int64_t date = newestMillis;
    for (int thread = 0; thread < threadCount; ++thread) {
        char id[16];
        // Four digits at least, so "g0007"; the largest int needs ten, which still fits the
        // buffer.
        std::snprintf(id, sizeof id, "g%04d", thread);
        const std::string threadID = id;
        const std::string sender = kGeneratedSenders[thread % 4];
        const std::string subject = "Generated thread " + std::to_string(thread);
        std::vector<std::string> labels{kGeneratedCategories[thread % 2]};
        if (thread % 5 == 0) labels.emplace_back("INBOX");
        if (thread % 11 == 0) {
            // Thread 0 always belongs to this group, so the label is registered once in the call
            // and before the first message that carries it.
            if (thread == 0) labels_.push_back({"Label_generated", "Generated", "user"});
            labels.emplace_back("Label_generated");
        }
        // The remainder goes to the first threads, one each: 10 messages in 4 threads make 3, 3, 2
        // and 2.
        const int count = messageCount / threadCount + (thread < messageCount % threadCount ? 1 : 0);
        // Oldest first, so that history ids follow the dates; `age` 0 is the newest message.
        for (int age = count - 1; age >= 0; --age) {
            const int number = count - age;
            // In every third thread with three or more messages, the newest one is written by the
            // mailbox's owner: it swaps sender and recipient and gets SENT. It is never marked
            // unread, even where the thread's index would call for that.
            const bool reply = age == 0 && count >= 3 && thread % 3 == 0;
            std::vector<std::string> messageLabels = labels;
            if (reply) messageLabels.emplace_back("SENT");
            if (!reply && age == 0 && thread % 7 == 0) messageLabels.emplace_back("UNREAD");
            const std::string messageID = threadID + "-" + std::to_string(number);
            addMessageLocked({.id = messageID,
                              .threadId = threadID,
                              .labelIds = std::move(messageLabels),
                              .headers = {{"From", reply ? me : sender},
                                          {"To", reply ? sender : me},
                                          {"Subject", number == 1 ? subject : "Re: " + subject},
                                          {"Message-ID", "<" + messageID + "@example.org>"}},
                              .text = "Message " + messageID + " of the generated mailbox.\r\n",
                              .internalDate = date - age * kGeneratedGap,
                              .attachments = {}});
        }
        // The next thread starts one gap before this one's oldest message. With 3 messages a
        // minute apart, thread 0 lies at 0, -1 and -2 minutes and thread 1 begins at -3, so
        // threads never overlap in time. History ids follow the dates only within a thread, since
        // later threads are older yet are added later.
        date -= count * kGeneratedGap;
    }
}

std::map<std::string, int> FakeGmailMailbox::threadSizes() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, int> sizes;
    for (const auto& stored : messages_) ++sizes[stored.message.threadId];
    return sizes;
}

// Copies under the lock, since a request on another thread could grow the list while a caller
// walks through it.
std::vector<FakeGmailMessage> FakeGmailMailbox::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<FakeGmailMessage> all;
    all.reserve(messages_.size());
    for (const auto& stored : messages_) all.push_back(stored.message);
    return all;
}

std::map<std::string, std::string> FakeGmailMailbox::labelNames() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> names;
    // If an id was added twice the first name is kept, which is also the one labelById finds.
    for (const auto& label : labels_) names.emplace(label.id, label.name);
    return names;
}

// Holds the bytes of each mail handed to a send route, including those the reader then could not
// parse.
std::vector<std::string> FakeGmailMailbox::sentMails() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void FakeGmailMailbox::addLabel(std::string id, std::string name, std::string type) {
    std::lock_guard lock(mutex_);
    // Adds the label as given, without looking for one of the same id or name, and leaves no trace
    // in the history.
    labels_.push_back({std::move(id), std::move(name), std::move(type)});
}

void FakeGmailMailbox::addMessage(FakeGmailMessage message) {
    std::lock_guard lock(mutex_);
    addMessageLocked(std::move(message));
}

std::string FakeGmailMailbox::emailAddress() const {
    std::lock_guard lock(mutex_);
    return emailAddress_;
}

std::string FakeGmailMailbox::historyId() const {
    std::lock_guard lock(mutex_);
    return std::to_string(historyId_);
}

std::optional<FakeGmailMessage> FakeGmailMailbox::message(std::string_view id) const {
    std::lock_guard lock(mutex_);
    for (const auto& stored : messages_) {
        if (stored.message.id == id) return stored.message;
    }
    return std::nullopt;
}

// Lets a check play a client that was away too long. A start id below the current one is answered
// with 404 from now on, while the current id itself still works and yields the changes that
// follow.
void FakeGmailMailbox::forgetHistory() {
    std::lock_guard lock(mutex_);
    history_.clear();
    oldestHistoryId_ = historyId_;
}

// Needs the lock held by the caller. Fills in missing ids, then logs and indexes the message
// before storing it.
void FakeGmailMailbox::addMessageLocked(FakeGmailMessage message) {
    // Messages, threads and labels draw from one counter, so a message that lacks both ids gets
    // two consecutive numbers for them.
    if (message.id.empty()) message.id = "m" + std::to_string(100 + nextId_++);
    if (message.threadId.empty()) message.threadId = "t" + std::to_string(100 + nextId_++);
    const std::int64_t id = ++historyId_;
    // The log entry and the index copy from `message` and must come before the move that stores
    // it.
    history_.push_back({id, "messagesAdded", message.id, message.labelIds});
    // The size before the push is the place the message is about to take. Places are kept instead
    // of pointers because the vector may move its elements as it grows; they stay right only as
    // long as messages are neither removed nor reordered.
    threadIndex_[message.threadId].push_back(messages_.size());
    messages_.push_back({std::move(message), id});
}

// Needs the lock held. Only real changes count: adding a label already there, or removing one that
// is not, leaves no record and no new history id. Additions come first, so an id in both lists
// ends up removed.
std::int64_t FakeGmailMailbox::changeLabelsLocked(StoredMessage& stored, const std::vector<std::string>& add,
                                                  const std::vector<std::string>& remove) {
    auto& labels = stored.message.labelIds;
    std::vector<std::string> added;
    std::vector<std::string> removed;
    for (const auto& id : add) {
        if (std::find(labels.begin(), labels.end(), id) == labels.end()) {
            labels.push_back(id);
            added.push_back(id);
        }
    }
    for (const auto& id : remove) {
        const auto found = std::find(labels.begin(), labels.end(), id);
        if (found != labels.end()) {
            labels.erase(found);
            removed.push_back(id);
        }
    }
    // Each kind of change gets its own record and id. At history id 10, trashing an inbox message
    // logs "labelsAdded" as 11 and "labelsRemoved" as 12, and the message then carries 12.
    if (!added.empty()) history_.push_back({++historyId_, "labelsAdded", stored.message.id, added});
    if (!removed.empty()) history_.push_back({++historyId_, "labelsRemoved", stored.message.id, removed});
    if (!added.empty() || !removed.empty()) stored.historyId = historyId_;
    return historyId_;
}

// The pointer leads into the label list and is good only until a label is added or erased. Callers
// use it at once, under the lock.
const FakeGmailMailbox::Label* FakeGmailMailbox::labelById(std::string_view id) const {
    for (const auto& label : labels_) {
        if (label.id == id) return &label;
    }
    return nullptr;
}

std::vector<std::string> FakeGmailMailbox::threadIdsNewestFirst() const {
    std::map<std::string, std::int64_t> newest;
    for (const auto& stored : messages_) {
        auto& date = newest[stored.message.threadId];
        // A thread is as new as its newest message. A first lookup creates the entry at 0, so
        // dates before the epoch count as 0.
        date = std::max(date, stored.message.internalDate);
    }
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (const auto& [thread, date] : newest) order.emplace_back(date, thread);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        // Equal dates are ordered by id. Page tokens are offsets into a list rebuilt for each
        // request, so the order has to come out the same every time.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> ids;
    for (auto& entry : order) ids.push_back(std::move(entry.second));
    return ids;
}

// Gives the thread's messages oldest first, which makes back() the newest, and nothing for an
// unknown thread. The pointers lead into the message list and must not be kept across an added
// message.
std::vector<const FakeGmailMailbox::StoredMessage*> FakeGmailMailbox::threadMessages(std::string_view threadId) const {
    std::vector<const StoredMessage*> found;
    const auto places = threadIndex_.find(threadId);
    if (places != threadIndex_.end()) {
        for (const std::size_t place : places->second) found.push_back(&messages_[place]);
    }
    // Stable, so that messages with the same date stay in the order they were added.
    std::stable_sort(found.begin(), found.end(), [](const StoredMessage* a, const StoredMessage* b) {
        return a->message.internalDate < b->message.internalDate;
    });
    return found;
}

// One lock spans the whole request, so requests are answered one at a time and none sees another's
// half-made change. It is also held while the Python reader works on a sent mail, which makes
// other requests wait.
FakeGmailReply FakeGmailMailbox::handle(const FakeRequest& request) {
    std::lock_guard lock(mutex_);
    return route(request);
}

// The lambdas first prepare the pieces that several routes share; the dispatch below them goes by
// path, depth and method. It needs the lock held, since those pieces read and change the lists
// directly.
FakeGmailReply FakeGmailMailbox::route(const FakeRequest& request) {
    const std::string& method = request.method;
    const auto labelsList = [&] {
        json labels = json::array();
        for (const auto& label : labels_) {
            json entry{{"id", label.id}, {"name", label.name}, {"type", label.type}};
            if (label.type == "user") {
                entry["messageListVisibility"] = "show";
                entry["labelListVisibility"] = "labelShow";
            }
            labels.push_back(std::move(entry));
        }
        return labels;
    };
    const auto messageJson = [&](const StoredMessage& stored, std::string_view format,
                                 const std::vector<std::string>& metadataHeaders) {
        const auto& message = stored.message;
        // Built for every format, even those that do not return it, because the size estimate is
        // the length of the raw mail.
        const std::string raw = rawText(message);
        json out{{"id", message.id},
                 {"threadId", message.threadId},
                 {"labelIds", message.labelIds},
                 {"snippet", snippetOf(message)},
                 {"historyId", std::to_string(stored.historyId)},
                 {"internalDate", std::to_string(message.internalDate)},
                 {"sizeEstimate", raw.size()}};
        // "minimal", like any format not named here, adds nothing to the common fields.
        if (format == "metadata") {
            std::string type = !message.attachments.empty() ? "multipart/mixed"
                               : message.html                 ? "multipart/alternative"
                                                              : "text/plain";
            // For a sent mail the stored tree knows the true type; the type derived above remains
            // only where the tree names none.
            if (message.payload) type = json::parse(*message.payload).value("mimeType", type);
            out["payload"] = {{"mimeType", type},
                              {"headers", headersJson(message, metadataHeaders)}};
        } else if (format == "full") {
            out["payload"] = fullPayload(message);
        } else if (format == "raw") {
            out["raw"] = base64(raw, true);
        }
        return out;
    };
    const auto formatOf = [&] {
        const auto values = request.queryValues("format");
        return values.empty() ? std::string("full") : values.front();
    };
    const auto threadJson = [&](std::string_view threadId, std::string_view format) {
        const auto members = threadMessages(threadId);
        std::int64_t history = 0;
        json messages = json::array();
        for (const auto* stored : members) {
            // A thread's history id is the highest of its messages' ids, so it rises whenever one
            // of them changes.
            history = std::max(history, stored->historyId);
            messages.push_back(messageJson(*stored, format, request.queryValues("metadataHeaders")));
        }
        return json{{"id", std::string(threadId)}, {"historyId", std::to_string(history)}, {"messages", messages}};
    };
    // Every labelIds value and every term of the first `q` must hold for this one message; there
    // is no "or". Without any of them each message matches.
    const auto matchesQuery = [&](const FakeGmailMessage& message) {
        for (const auto& labelId : request.queryValues("labelIds")) {
            if (std::find(message.labelIds.begin(), message.labelIds.end(), labelId) == message.labelIds.end()) {
                return false;
            }
        }
        const auto q = request.queryValues("q");
        if (q.empty()) return true;
        for (const auto term : split(q.front(), ' ')) {
            // Two spaces in a row leave an empty piece, which must not count as a term.
            if (term.empty()) continue;
            if (term.starts_with("newer_than:")) {
                // Gmail's relative age, counted from this machine's clock: "7d", "2m" or "1y".
                const std::string_view age = term.substr(11);
                // The last character is the unit and the rest the count: "7d" gives 7 times
                // 86,400,000 ms. The check for an empty age keeps `size() - 1` from wrapping
                // around.
                const auto count = age.empty() ? std::nullopt : parseInteger(age.substr(0, age.size() - 1));
                constexpr std::int64_t kDay = 24LL * 3600 * 1000;
                // Months count as 31 days and years as 366, the longest they can be, so a message
                // near the edge is kept rather than missed.
                const std::int64_t unit = age.ends_with('d') ? kDay : age.ends_with('m') ? 31 * kDay : 366 * kDay;
                if (!count) return false;
                const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
                // A message exactly as old as the limit is already out.
                if (message.internalDate <= now - *count * unit) return false;
                continue;
            }
            if (term.starts_with("rfc822msgid:")) {
                // The Message-ID as written, without its angle brackets.
                const std::string header = headerOf(message, "Message-ID").value_or("");
                std::string_view own = header;
                if (own.size() >= 2 && own.starts_with('<') && own.ends_with('>')) own = own.substr(1, own.size() - 2);
                // Compared with its case, unlike labels and words. A message without the header
                // never matches, not even an empty search value.
                if (own.empty() || own != term.substr(12)) return false;
                continue;
            }
            // The three operators all test labels, by id or by name: "is:unread" finds the id
            // UNREAD, and "label:projects" finds Label_1 through its name "Projects".
            std::string_view labelName;
            if (term.starts_with("in:")) labelName = term.substr(3);
            else if (term.starts_with("label:")) labelName = term.substr(6);
            else if (term.starts_with("is:")) labelName = term.substr(3);
            if (!labelName.empty()) {
                const bool has = std::any_of(message.labelIds.begin(), message.labelIds.end(), [&](const std::string& id) {
                    const Label* label = labelById(id);
                    // The id is compared on its own because a message can carry a label that was
                    // never registered, for which there is no name to look at.
                    return equalsIgnoringCase(id, labelName) || (label != nullptr && equalsIgnoringCase(label->name, labelName));
                });
                if (!has) return false;
                continue;
            }
            // Any other term is looked for as plain text, as part of a word too, in the subject,
            // the sender and the body. Recipients are not searched, and an operator not handled
            // above is taken literally.
            const std::string haystack = headerOf(message, "Subject").value_or("") + " " +
                                         headerOf(message, "From").value_or("") + " " + message.text;
            if (!containsIgnoringCase(haystack, term)) return false;
        }
        return true;
    };
    // Cuts one page out of the full list. With 250 items and the default size the first page ends
    // with the token "100", the second with "200", and the third holds 50 and has no token. A
    // start past the end gives an empty page, not an error.
    const auto page = [&](const std::vector<json>& all, std::string_view key) -> FakeGmailReply {
        const auto start = pageStart(request);
        if (!start) return badRequest("Invalid pageToken");
        const std::size_t size = pageSize(request);
        json out{{"resultSizeEstimate", all.size()}};
        json items = json::array();
        for (std::size_t i = *start; i < all.size() && i < *start + size; ++i) items.push_back(all[i]);
        // An empty page leaves the key out altogether, so clients must cope with its absence.
        if (!items.empty()) out[std::string(key)] = std::move(items);
        if (*start + size < all.size()) out["nextPageToken"] = std::to_string(*start + size);
        return ok(out);
    };
    // Collects and checks both lists without touching a message, and returns a reply only if
    // something is wrong. The caller applies the lists after that, so one unknown label means that
    // nothing changes.
    const auto labelChanges = [&](const json& body, std::vector<std::string>& add,
                                  std::vector<std::string>& remove) -> std::optional<FakeGmailReply> {
        for (const auto& [key, target] : {std::pair{"addLabelIds", &add}, std::pair{"removeLabelIds", &remove}}) {
            if (!body.contains(key)) continue;
            if (!body[key].is_array()) return badRequest("Invalid value at '" + std::string(key) + "'");
            for (const auto& id : body[key]) {
                if (!id.is_string() || labelById(id.get<std::string>()) == nullptr) {
                    return badRequest("Invalid label: " + (id.is_string() ? id.get<std::string>() : id.dump()));
                }
                target->push_back(id.get<std::string>());
            }
        }
        return std::nullopt;
    };
    const auto sendMessage = [&](std::string raw, const json& metadata) {
        // Recorded before the mail is parsed, so that a check can also see what was sent when the
        // reader refuses it.
        sent_.push_back(raw);
        std::string problem;
        std::optional<FakeGmailMessage> read = parseRaw(std::move(raw), problem);
        if (!read) {
            std::fprintf(stderr, "fake Gmail: a sent mail could not be read: %s\n", problem.c_str());
            return badRequest("Invalid RFC822 message");
        }
        FakeGmailMessage message = std::move(*read);
        message.id = "m" + std::to_string(100 + nextId_++);
        if (metadata.contains("threadId") && metadata["threadId"].is_string()) {
            // The thread id is taken as given: an unknown one starts a thread of that name.
            // Without one addMessageLocked makes a new id.
            message.threadId = metadata["threadId"].get<std::string>();
        }
        message.labelIds = {"SENT"};
        // The moment of sending by this machine's clock, not the mail's Date header, places the
        // message in lists and searches.
        message.internalDate = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        addMessageLocked(std::move(message));
        // Read back from the list, because `message` has been moved from and its thread id may
        // have been filled in on the way.
        const auto& added = messages_.back().message;
        return ok({{"id", added.id}, {"threadId", added.threadId}, {"labelIds", added.labelIds}});
    };

    // An upload's body is multipart, not JSON.
    if (request.path == kUploadSendPath) {
        if (method != "POST") return notFound();
        if (request.queryValues("uploadType") != std::vector<std::string>{"multipart"}) return badRequest("Bad upload type");
        auto upload = parseUpload(request);
        if (!upload) return badRequest("Invalid multipart request");
        return sendMessage(std::move(upload->second), upload->first);
    }
    // A missing or empty body becomes an empty object, so the routes can ask for keys without a
    // check. Parsing comes before the path is looked at, so broken JSON is a 400 even on an
    // unknown path.
    const json body = request.body && !request.body->empty() ? json::parse(*request.body, nullptr, false) : json::object();
    if (body.is_discarded()) return badRequest("Invalid JSON payload received.");

    if (!std::string_view(request.path).starts_with(kUserPrefix)) return notFound();
    const auto segments = split(std::string_view(request.path).substr(kUserPrefix.size()), '/');
    // segments[0] is the empty text before the first "/".
    if (segments.size() < 2 || !segments[0].empty()) return notFound();
    // "/gmail/v1/users/me/threads/t1/modify" leaves "", "threads", "t1" and "modify": the
    // collection is "threads" and the depth 3. A longer user name that merely begins with "me"
    // puts text in front of the first slash and has been refused above.
    const std::string_view collection = segments[1];
    const std::size_t depth = segments.size() - 1;

    if (collection == "profile" && depth == 1 && method == "GET") {
        // Threads are not stored on their own, so their number is that of the distinct thread ids
        // among the messages.
        std::set<std::string> threads;
        for (const auto& stored : messages_) threads.insert(stored.message.threadId);
        return ok({{"emailAddress", emailAddress_},
                   {"messagesTotal", messages_.size()},
                   {"threadsTotal", threads.size()},
                   {"historyId", std::to_string(historyId_)}});
    }

    if (collection == "labels") {
        if (depth == 1 && method == "GET") return ok({{"labels", labelsList()}});
        if (depth == 1 && method == "POST") {
            if (!body.contains("name") || !body["name"].is_string()) return badRequest("Invalid label name");
            const std::string name = body["name"].get<std::string>();
            for (const auto& label : labels_) {
                // System labels take part in this check, so a new label "inbox" conflicts with
                // INBOX.
                if (equalsIgnoringCase(label.name, name)) {
                    return errorReply(409, "ALREADY_EXISTS", "duplicate", "Label name exists or conflicts");
                }
            }
            labels_.push_back({"Label_" + std::to_string(100 + nextId_++), name, "user"});
            const auto& label = labels_.back();
            return ok({{"id", label.id},
                       {"name", label.name},
                       {"type", label.type},
                       {"messageListVisibility", "show"},
                       {"labelListVisibility", "labelShow"}});
        }
        if (depth != 2) return notFound();
        const std::string id(segments[2]);
        const auto found = std::find_if(labels_.begin(), labels_.end(), [&](const Label& l) { return l.id == id; });
        if (found == labels_.end()) return notFound();
        if (method == "GET") {
            std::set<std::string> threads;
            for (const auto& stored : messages_) {
                const auto& ids = stored.message.labelIds;
                if (std::find(ids.begin(), ids.end(), id) != ids.end()) threads.insert(stored.message.threadId);
            }
            return ok({{"id", found->id}, {"name", found->name}, {"type", found->type}, {"threadsTotal", threads.size()}});
        }
        // Stands after the GET branch, so system labels can be read but not changed.
        if (found->type == "system" && (method == "PATCH" || method == "DELETE")) {
            return badRequest("Invalid label change request");
        }
        if (method == "PATCH") {
            // Only the name can change; a body without a text name still succeeds and returns the
            // label as it is. Messages refer to labels by id, so they need no update.
            if (body.contains("name") && body["name"].is_string()) found->name = body["name"].get<std::string>();
            return ok({{"id", found->id},
                       {"name", found->name},
                       {"type", found->type},
                       {"messageListVisibility", "show"},
                       {"labelListVisibility", "labelShow"}});
        }
        if (method == "DELETE") {
            // The label is first taken off every message, which logs a "labelsRemoved" record for
            // each one that had it, and only then erased. `id` is a copy and does not depend on
            // the erased entry.
            for (auto& stored : messages_) changeLabelsLocked(stored, {}, {id});
            labels_.erase(found);
            return {204, ""};
        }
        return notFound();
    }

    if (collection == "threads") {
        if (depth == 1 && method == "GET") {
            std::vector<json> all;
            for (const auto& threadId : threadIdsNewestFirst()) {
                const auto members = threadMessages(threadId);
                // A single message has to meet the whole query. A thread where one message has the
                // label and another the word is left out.
                if (std::none_of(members.begin(), members.end(),
                                 [&](const StoredMessage* stored) { return matchesQuery(stored->message); })) {
                    continue;
                }
                std::int64_t history = 0;
                for (const auto* stored : members) history = std::max(history, stored->historyId);
                all.push_back({{"id", threadId},
                               {"snippet", snippetOf(members.back()->message)},
                               {"historyId", std::to_string(history)}});
            }
            return page(all, "threads");
        }
        if (depth < 2) return notFound();
        const std::string threadId(segments[2]);
        // A thread exists only through its messages, so an empty list means that the id is
        // unknown.
        if (threadMessages(threadId).empty()) return notFound();
        if (depth == 2 && method == "GET") return ok(threadJson(threadId, formatOf()));
        if (depth == 3 && method == "POST") {
            std::vector<std::string> add;
            std::vector<std::string> remove;
            // Each action only fills the two lists, and one loop below applies them to all
            // messages of the thread. Messages that do not change get no history record.
            if (segments[3] == "modify") {
                if (auto problem = labelChanges(body, add, remove)) return *problem;
            } else if (segments[3] == "trash") {
                // Gmail moves the thread: it leaves the inbox, which a later untrash does not undo.
                add = {"TRASH"};
                remove = {"INBOX"};
            } else if (segments[3] == "untrash") {
                remove = {"TRASH"};
            } else {
                return notFound();
            }
            for (auto& stored : messages_) {
                if (stored.message.threadId == threadId) changeLabelsLocked(stored, add, remove);
            }
            // Rendered after the change, so the reply shows the new labels and history ids,
            // without any payload.
            return ok(threadJson(threadId, "minimal"));
        }
        return notFound();
    }

    if (collection == "messages") {
        if (depth == 1 && method == "GET") {
            std::vector<const StoredMessage*> ordered;
            for (const auto& stored : messages_) {
                if (matchesQuery(stored.message)) ordered.push_back(&stored);
            }
            // Newest first, and stable, so messages with the same date keep the order they were
            // added in from one page to the next.
            std::stable_sort(ordered.begin(), ordered.end(), [](const StoredMessage* a, const StoredMessage* b) {
                return a->message.internalDate > b->message.internalDate;
            });
            std::vector<json> all;
            for (const auto* stored : ordered) {
                all.push_back({{"id", stored->message.id}, {"threadId", stored->message.threadId}});
            }
            return page(all, "messages");
        }
        // Has to come before the lookup by id, which would take "send" for a message id and answer
        // 404.
        if (depth == 2 && segments[2] == "send" && method == "POST") {
            if (!body.contains("raw") || !body["raw"].is_string()) return badRequest("'raw' RFC822 payload message string or uploading message via /upload/* URL required");
            const auto raw = fromBase64(body["raw"].get<std::string>());
            if (!raw) return badRequest("Invalid value for ByteString");
            // The rest of the JSON body serves as the metadata, which is how a reply names its
            // thread.
            return sendMessage(std::move(*raw), body);
        }
        if (depth < 2) return notFound();
        const std::string messageId(segments[2]);
        const auto stored = std::find_if(messages_.begin(), messages_.end(),
                                         [&](const StoredMessage& s) { return s.message.id == messageId; });
        if (stored == messages_.end()) return notFound();
        if (depth == 2 && method == "GET") {
            return ok(messageJson(*stored, formatOf(), request.queryValues("metadataHeaders")));
        }
        if (depth == 4 && segments[3] == "attachments" && method == "GET") {
            const FakeGmailMessage& message = stored->message;
            // A text that textPart announced by id is served here. An unset id equals no text, so
            // messages without one fall through to their attachments.
            if (message.textAttachmentId == segments[4]) {
                return ok({{"size", message.text.size()}, {"data", base64(message.text, true)}});
            }
            for (const auto& attachment : message.attachments) {
                if (attachment.id == segments[4]) {
                    return ok({{"size", attachment.data.size()}, {"data", base64(attachment.data, true)}});
                }
            }
            return notFound();
        }
        return notFound();
    }

    if (collection == "history" && depth == 1 && method == "GET") {
        const auto startValues = request.queryValues("startHistoryId");
        if (startValues.empty()) return badRequest("Missing startHistoryId");
        const auto start = parseInteger(startValues.front());
        if (!start) return badRequest("Invalid startHistoryId");
        // The log no longer reaches back that far. The client gets a 404 instead of a list with a
        // gap, and has to read the mailbox anew.
        if (*start < oldestHistoryId_) return notFound();
        const auto labelFilter = request.queryValues("labelId");
        std::vector<json> all;
        for (const auto& record : history_) {
            // The start id is the last one the client knows, so only later records count: from 11,
            // records 10 and 11 are skipped and 12 is returned.
            if (record.id <= *start) continue;
            const auto stored = std::find_if(messages_.begin(), messages_.end(),
                                             [&](const StoredMessage& s) { return s.message.id == record.messageId; });
            if (stored == messages_.end()) continue;
            // These are the message's labels now, not at the time of the record. The filter uses
            // them too, so a message that has since lost the label yields no records, earlier ones
            // included.
            const auto& labels = stored->message.labelIds;
            if (!labelFilter.empty() && std::find(labels.begin(), labels.end(), labelFilter.front()) == labels.end()) {
                continue;
            }
            const json ref{{"id", stored->message.id}, {"threadId", stored->message.threadId}, {"labelIds", labels}};
            json entry{{"id", std::to_string(record.id)}};
            if (record.kind == "messagesAdded") {
                entry["messagesAdded"] = json::array({{{"message", ref}}});
            } else {
                // The kind is itself the key, "labelsAdded" or "labelsRemoved", and the entry
                // names the labels that changed next to the message's current ones.
                entry[record.kind] = json::array({{{"message", ref}, {"labelIds", record.labelIds}}});
            }
            all.push_back(std::move(entry));
        }
        // The page is built as for any list and then adjusted: the estimate goes and the mailbox's
        // current history id is added, even when there are no changes, so the client knows where
        // to start next time. An error reply passes through as it is.
        FakeGmailReply reply = page(all, "history");
        if (reply.status == 200) {
            json out = json::parse(reply.body);
            out.erase("resultSizeEstimate");
            out["historyId"] = std::to_string(historyId_);
            reply.body = out.dump();
        }
        return reply;
    }

    // Keeps no state: it checks that a topic is named and answers with the current history id and
    // an end one week, 604,800,000 ms, from now.
    if (collection == "watch" && depth == 1 && method == "POST") {
        if (!body.contains("topicName") || !body["topicName"].is_string()) return badRequest("Invalid topicName");
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        constexpr std::int64_t kWeek = 7LL * 24 * 3600 * 1000;
        return ok({{"historyId", std::to_string(historyId_)}, {"expiration", std::to_string(now + kWeek)}});
    }

    if (collection == "settings" && depth == 2 && segments[2] == "sendAs" && method == "GET") {
        // The account's own address is the one identity offered, both primary and default, with no
        // display name or signature.
        return ok({{"sendAs", json::array({{{"sendAsEmail", emailAddress_},
                                            {"displayName", ""},
                                            {"signature", ""},
                                            {"isPrimary", true},
                                            {"isDefault", true},
                                            {"verificationStatus", "accepted"}}})}});
    }

    // Reached by an unknown collection and also by a known one with a method or depth it does not
    // serve, so a wrong method gives 404 here, not 405.
    return notFound();
}

}  // namespace velmo

/*
 * Turns a stored message into the JSON of a Gmail message resource, using nothing but its
 * arguments. `messageObject` drives the rest: it writes the fields common to every format,
 * collects the message's headers, builds a tree of body and file parts, and then attaches the
 * whole tree or only its top type and headers. The part builders know nothing of the tree around
 * them, so `messageObject` sets the root's part id and headers once the shape is known.
 */
#include <nlohmann/json.hpp>

#include "core/gmail/gmail_base64url.hpp"
#include "core/practice/in_memory_gmail.hpp"

namespace velmo {
namespace {

using nlohmann::json;

// Reported for every message whatever its content, so it says nothing about the real size.
constexpr std::int64_t kSizeEstimate = 2048;

json inMemoryGmailMessageHeader(std::string_view name, std::string_view value) {
    return {{"name", name}, {"value", value}};
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// No Date and no Content-Type: readers take the date from "internalDate".
json messageHeaders(const InMemoryGmail::Message& message) {
    const std::string messageID =
        message.messageID ? *message.messageID : message.id + "@" + std::string(InMemoryGmail::exampleDomain);
    json headers = json::array({inMemoryGmailMessageHeader("From", message.from), inMemoryGmailMessageHeader("To", message.to),
                                inMemoryGmailMessageHeader("Subject", message.subject), inMemoryGmailMessageHeader("Message-ID", "<" + messageID + ">")});
    if (message.listUnsubscribe) headers.push_back(inMemoryGmailMessageHeader("List-Unsubscribe", *message.listUnsubscribe));
    if (message.deliveredTo) headers.push_back(inMemoryGmailMessageHeader("Delivered-To", *message.deliveredTo));
    if (message.dispositionNotificationTo) {
        headers.push_back(inMemoryGmailMessageHeader("Disposition-Notification-To", *message.dispositionNotificationTo));
    }
    return headers;
}

// The empty part id suits a root; a container placed inside another has to be renumbered by the
// caller.
json containerPart(std::string_view mimeType, json parts) {
    return {{"partId", ""}, {"mimeType", mimeType}, {"filename", ""}, {"parts", std::move(parts)}};
}

}  // namespace

json InMemoryGmail::bodyPartObject(std::string_view mimeType, std::string_view content, std::string_view partID) {
    // The size counts the bytes before encoding: "Hi" gives size 2 and data "SGk".
    return {{"partId", partID},
            {"mimeType", mimeType},
            {"filename", ""},
            {"headers", json::array({inMemoryGmailMessageHeader("Content-Type", std::string(mimeType) + "; charset=" + inQuotes("UTF-8"))})},
            {"body", {{"size", content.size()}, {"data", GmailBase64URL::encode(content)}}}};
}

std::string InMemoryGmail::bodyAttachmentID(const Message& message, std::string_view mimeType) {
    // Built from the message id and type alone, so the same id can be worked out again for a
    // fetch. Any type other than exactly "text/html" yields the "-plain" form.
    return "body-" + message.id + (mimeType == "text/html" ? "-html" : "-plain");
}

json InMemoryGmail::attachmentPartObject(const File& file, std::size_t index, const Message& message) {
    json headers = json::array(
        {inMemoryGmailMessageHeader("Content-Type", file.mimeType + "; name=" + inQuotes(file.filename)),
         inMemoryGmailMessageHeader("Content-Disposition",
                std::string(file.contentID ? "inline" : "attachment") + "; filename=" + inQuotes(file.filename))});
    if (file.contentID) headers.push_back(inMemoryGmailMessageHeader("Content-ID", "<" + *file.contentID + ">"));
    // Part numbers start at 1 because "0" is the body, while attachment ids keep the zero-based
    // index: the first file of "m1" is part "1" with id "file-m1-0". Reordering a message's files
    // therefore changes their ids.
    return {{"partId", std::to_string(index + 1)},
            {"mimeType", file.mimeType},
            {"filename", file.filename},
            {"headers", std::move(headers)},
            {"body",
             {{"size", file.data.size()}, {"attachmentId", "file-" + message.id + "-" + std::to_string(index)}}}};
}

// Part ids are flat, not dotted as Gmail numbers nested parts: the alternatives are "0" and "1"
// also inside the mixed part "0", so the HTML alternative and the first attachment share "1".
json InMemoryGmail::messageObject(const Message& message, std::string_view format,
                                  std::optional<std::size_t> inlineBodyLimit) {
    json object = {{"id", message.id},
                   {"threadId", message.threadID},
                   {"labelIds", message.labelIDs},
                   {"snippet", message.snippet},
                   {"internalDate", std::to_string(message.date)},
                   {"sizeEstimate", kSizeEstimate}};
    if (format == "minimal") return object;

    json headers = messageHeaders(message);
    const auto bodyPart = [&message, inlineBodyLimit](std::string_view mimeType, std::string_view content,
                                                      std::string_view partID) {
        json part = bodyPartObject(mimeType, content, partID);
        // A part of exactly the limit stays inline; a limit of 0 still leaves an empty part
        // inline. Replacing the whole body object drops the encoded data.
        if (inlineBodyLimit && content.size() > *inlineBodyLimit) {
            part["body"] = {{"size", content.size()}, {"attachmentId", bodyAttachmentID(message, mimeType)}};
        }
        return part;
    };
    json tree;
    if (message.html && message.text) {
        tree = containerPart("multipart/alternative", json::array({bodyPart("text/plain", *message.text, "0"),
                                                                   bodyPart("text/html", *message.html, "1")}));
    } else if (message.html) {
        tree = bodyPart("text/html", *message.html, "0");
    } else {
        // With neither text nor HTML, an empty plain part stands in, so the payload has a type in
        // every case.
        tree = bodyPart("text/plain", message.text.value_or(""), "0");
    }
    if (!message.files.empty()) {
        // Must come before the move below, which leaves `tree` without its content until it is
        // reassigned as the mixed container.
        tree["partId"] = "0";
        json parts = json::array({std::move(tree)});
        for (std::size_t i = 0; i < message.files.size(); ++i) {
            parts.push_back(attachmentPartObject(message.files[i], i, message));
        }
        tree = containerPart("multipart/mixed", std::move(parts));
    }
    if (format == "full") {
        // On a single-part message this replaces the part's own Content-Type header; the type
        // remains in "mimeType".
        tree["headers"] = std::move(headers);
        object["payload"] = std::move(tree);
    } else {
        // The tree is needed here too, since its top type depends on the alternatives and files.
        object["payload"] = {{"mimeType", tree["mimeType"]}, {"headers", std::move(headers)}};
    }
    return object;
}

}  // namespace velmo

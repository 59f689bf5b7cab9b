#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

struct MIMEPart;

// One attachment or inline resource of a received message. Bytes are held in std::string.
struct ParsedAttachment {
    std::optional<std::string> partID{};
    std::optional<std::string> filename{};      // encoded words decoded; absent when none or empty
    std::string mimeType{};                     // never empty: "application/octet-stream" when not given
    std::optional<std::int64_t> size{};         // the stated size, else the byte count of data
    std::optional<std::string> contentID{};     // without its angle brackets; absent when empty
    bool isInline = false;                      // the HTML refers to it by "cid:"
    std::optional<std::string> data{};
    std::optional<std::string> remoteID{};

    bool operator==(const ParsedAttachment&) const = default;
};

// A plain-text or HTML body part whose content the provider sent only by reference. The body
// is incomplete until the content is fetched with remoteID, put in the part's data, and the tree
// read again.
struct PendingBodyPart {
    std::optional<std::string> partID{};
    std::string remoteID{};
    std::string mimeType{};              // "text/plain" or "text/html"
    std::optional<std::int64_t> size{};  // as the provider states it
    std::optional<std::string> charset{};  // of the Content-Type, for decoding the fetched bytes

    bool operator==(const PendingBodyPart&) const = default;
};

// The plain text, the HTML and the attachments of a received message, taken from its part tree.
// A message forwarded inside it shows after the message's own text: as an attachment when it can
// be fetched whole, otherwise as its text, HTML and attachments.
struct ParsedBody {
    std::optional<std::string> text{};
    std::optional<std::string> html{};
    std::vector<ParsedAttachment> attachments{};  // in the order the walk meets them
    std::vector<PendingBodyPart> pendingParts{};  // body content still to fetch, in walk order

    ParsedBody() = default;
    // Never fails: a tree without a usable part gives no text, no HTML and no attachments.
    explicit ParsedBody(const MIMEPart& part) noexcept;

    // Puts fetched content in place: `contents` pairs with `pendingParts` by position, and a
    // part without content stays pending. Plain text joins the text (replacing a text that was
    // only read from the HTML), HTML joins the HTML. Never fails.
    void completePendingParts(const std::vector<std::optional<std::string>>& contents) noexcept;

    bool operator==(const ParsedBody&) const = default;
};

}  // namespace velmo

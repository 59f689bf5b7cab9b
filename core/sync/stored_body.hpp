#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "core/content/parsed_body.hpp"

namespace velmo {

// One message body the engine loaded, for the writer to store.
struct StoredBody {
    std::string messageID{};
    std::optional<std::string> subject{};  // when the loader knows it; else the thread's is indexed
    ParsedBody body{};
    // An attachment's position in `body.attachments` (from 0) to the file the loader saved for it.
    std::map<std::size_t, std::string> paths{};

    bool operator==(const StoredBody&) const = default;
};

// The id of an attachment's row: its Gmail attachment id, else "part-" and its part id, else
// "part-" and its position in the body's attachments.
[[nodiscard]] inline std::string storedAttachmentID(const ParsedAttachment& attachment, std::size_t position) {
    return attachment.remoteID ? *attachment.remoteID : "part-" + attachment.partID.value_or(std::to_string(position));
}

}  // namespace velmo

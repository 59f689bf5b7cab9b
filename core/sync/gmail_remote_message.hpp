#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/sync/remote_message.hpp"

namespace velmo {

struct GmailMessage;

// A message fetched in Gmail's "metadata" or "full" format as the sync engine writes it: the
// thread id is the message's own, else `threadID`, and without either there is no message. Only
// the header fields readers need are kept; the body is parsed when the payload carries content.
// Never fails otherwise.
[[nodiscard]] std::optional<RemoteMessage> remoteMessageFromGmail(const GmailMessage& gmail,
                                                                  const std::optional<std::string>& threadID);

// Gmail escapes its snippets as HTML. Only the five entities it writes are replaced, "&amp;"
// last, so an escaped entity such as "&amp;lt;" ends as the text "&lt;" rather than "<".
[[nodiscard]] std::string unescapeSnippet(std::string_view snippet);

}  // namespace velmo

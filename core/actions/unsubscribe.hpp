#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/unsubscribe_method.hpp"

namespace velmo {

struct Message;

// Choosing how to leave a mailing list from a message's headers (RFC 2369, RFC 8058), and the
// mail that asks a list to let the user go. Pure functions, usable from any thread.
namespace Unsubscribe {

inline constexpr std::string_view listUnsubscribeHeader = "List-Unsubscribe";
inline constexpr std::string_view listUnsubscribePostHeader = "List-Unsubscribe-Post";
inline constexpr std::string_view authenticationResultsHeader = "Authentication-Results";

// The method of the newest message that offers one (equal dates keep the given order); absent
// when none does.
[[nodiscard]] std::optional<UnsubscribeMethod> method(const std::vector<Message>& messages);

// The method one message offers, from its header fields (names compared without regard to
// letter case) and its sender's address.
[[nodiscard]] std::optional<UnsubscribeMethod> method(const std::map<std::string, std::string>& headers,
                                                      std::string_view senderEmail);

// The header parser. One-click is offered only for a message that asks for it with
// "List-Unsubscribe-Post: List-Unsubscribe=One-Click" and whose sender signed it
// (`senderSigned`, see isSignedBySender), and only with an https target that has a host;
// otherwise the first usable mailto target, whatever the order of the targets.
[[nodiscard]] std::optional<UnsubscribeMethod> method(const std::optional<std::string>& listUnsubscribe,
                                                      const std::optional<std::string>& listUnsubscribePost,
                                                      bool senderSigned);

// Whether Gmail's own Authentication-Results field (authserv-id "mx.google.com", RFC 8601) reports
// "dkim=pass" for the domain of the sender's address or a parent domain of it. RFC 8058 section 4
// lets a client post only for mail whose DKIM signature vouches for the list headers: a message
// without it could name any URL, including one inside the user's own network.
[[nodiscard]] bool isSignedBySender(const std::optional<std::string>& authenticationResults,
                                    std::string_view senderEmail);

// The mail method of one "mailto:" target (RFC 6068): the first address of its path, which must
// be one plain addr-spec that is ASCII once a non-ASCII domain takes its IDNA form; the subject item with control characters removed ("unsubscribe" when there
// is none or nothing is left); the body item unchanged. Absent for anything else.
[[nodiscard]] std::optional<UnsubscribeMethod::Mail> mailto(std::string_view target);

// The complete RFC 5322 text of an unsubscribe mail, CR LF line ends, the subject folded or in
// encoded words as MIMEEncoding::textHeader writes it, the body in base64.
// `messageID` is the whole Message-ID value, angle brackets included: the queue asks Gmail for it
// before a later try, so the mail never goes out twice.
[[nodiscard]] std::string mail(std::string_view from, std::string_view to, std::string_view subject,
                               std::string_view body, std::string_view messageID);

}  // namespace Unsubscribe
}  // namespace velmo

#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/outgoing_mail.hpp"
#include "core/sending/parent_mail.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class TimeZone;

// How a reply or forward is filled from the message it answers: recipients, subject, quote,
// forwarded block and threading headers, and the swap of the signature at the end of a body.
// Pure; nothing here fails. Addresses compare lower-cased and keep the spelling first given.
namespace ReplyRules {

struct Recipients {
    std::vector<MailAddress> to{};
    std::vector<MailAddress> cc{};
    bool operator==(const Recipients&) const = default;
};

struct Threading {
    std::optional<std::string> inReplyTo{};
    std::vector<std::string> references{};
    bool operator==(const Threading&) const = default;
};

// Own mail is answered to its own recipients, other mail to its Reply-To or sender; the user's
// own addresses are left out unless nobody else remains (a note to self goes back to the user).
Recipients recipients(const ParentMail& parent, bool all, const std::set<std::string>& ownAddresses);

// "Re: " (or "Fwd: ") before the subject trimmed of spaces and tabs, unless the text before its
// first colon is already a reply (forward) prefix in any letter case.
std::string replySubject(std::string_view subject);
std::string forwardSubject(std::string_view subject);

std::string forwardedBlock(const ParentMail& parent, const TimeZone& timeZone);
// Absent when the parent's text is blank.
std::optional<QuotedMail> quote(const ParentMail& parent, const TimeZone& timeZone);
// "On Sun, 5 Jan 2025 at 9:07, Ann <ann@example.com> wrote:"
std::string attribution(const ParentMail& parent, const TimeZone& timeZone);
// In-Reply-To and References of an answer (RFC 5322 section 3.6.4); none without a Message-ID.
Threading threading(const ParentMail& parent);

// The signature block a new body starts with: empty, or "\n\n-- \n" and the trimmed signature.
std::string openingText(const std::optional<std::string>& signature);
// Swaps the last "-- \n"+old signature block for the new one, or appends the new one when the
// body has no signature line of its own.
std::string replacingSignature(std::string_view body, const std::optional<std::string>& oldSignature,
                               const std::optional<std::string>& newSignature);

// "Name <address>", or the address alone when the name is absent, empty or the address itself.
std::string displayAddress(const MailAddress& address);
// "Sun, 5 Jan 2025 at 9:07" in the time zone.
std::string mailDate(Timestamp date, const TimeZone& timeZone);
// The bracketed tokens of a header value that are printable ASCII throughout, "<>" excepted.
std::vector<std::string> messageIDs(const std::optional<std::string>& headerValue);
// Keeps, in order, each address whose lower-cased text is not empty, not one of `ownAddresses`
// (lower-cased) and not yet in `seen`, and adds what it keeps to `seen`.
std::vector<MailAddress> uniqueRecipients(const std::vector<MailAddress>& addresses,
                                          const std::set<std::string>& ownAddresses, std::set<std::string>& seen);

}  // namespace ReplyRules

}  // namespace velmo

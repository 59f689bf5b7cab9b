#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sending/send_friction.hpp"

namespace velmo {

struct Draft;
struct SendLimits;

// The checks run before a draft leaves, for things the user most likely did not mean. Pure: no
// store, network or clock.
struct SendChecks {
    // A reply to more recipients than this gets a warning.
    static constexpr int manyRecipients = 10;

    // Findings in this order: recipients (none, or each invalid address in To, Cc, Bcc order),
    // size, subject, a mentioned but missing attachment, a reply to many. `attachmentBytes` are
    // the sizes of the draft's files; a file that cannot be measured is left out or counted as 0
    // by the caller. `sentTextBytes`, when given, is the size of the body as the send queue
    // writes it (the draft's text with a reply's quote below), which the size check measures in
    // place of the draft's text.
    [[nodiscard]] static std::vector<SendFriction> friction(const Draft& draft,
                                                            const std::vector<std::int64_t>& attachmentBytes,
                                                            const SendLimits& limits,
                                                            std::optional<std::int64_t> sentTextBytes = std::nullopt);

    // The text as given: one "@" with a non-empty local part, a domain with an inner ".", no
    // white space, ",", ";", "<" or ">" anywhere, and an address the mail builder can write as one
    // addr-spec (MIMEEncoding::addrSpec), so a check that passes never ends in a build that fails.
    [[nodiscard]] static bool isPlausibleAddress(std::string_view address);

    // The first attachment word (English or German) of the user's own lines, as typed.
    [[nodiscard]] static std::optional<std::string> attachmentMention(std::string_view text);

    // The lines the user wrote: up to a signature separator ("-- " or "--") or a forwarded
    // message's first line, without quoted lines (">" after any leading spaces).
    [[nodiscard]] static std::vector<std::string> ownLines(std::string_view text);
};

}  // namespace velmo

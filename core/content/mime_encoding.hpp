#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct MailAddress;
class TimeZone;

// The pieces outgoing mail is written from. Field functions return a whole field, name
// included, without a final line break; folded lines are joined by "\r\n" and a space.
// Lengths are UTF-8 bytes. Every value that reaches a header line is cleaned first, so no
// input can add a line or a field. Lines stay within 78 bytes (76 when they hold encoded words,
// RFC 2047 section 2) unless one token cannot be split, and never pass 998 bytes. Text that
// holds "=?" is written encoded, as readers would otherwise decode it (RFC 2047 section 7).
struct MIMEEncoding {
    // Tab, LF and CR become a space; other control characters (C0, DEL, C1) are dropped;
    // invalid UTF-8 becomes U+FFFD; surrounding spaces and tabs are trimmed.
    static std::string sanitizeHeaderValue(std::string_view value) noexcept;
    static bool containsNonASCII(std::string_view text) noexcept;
    // RFC 2047 words of at most 64 characters, split between characters: "=?UTF-8?B?" words of
    // at most 39 bytes, every one but the last a multiple of three bytes (no "=" padding, which
    // readers that join adjacent words stop at); a "=?UTF-8?Q?" word where no such split exists,
    // which may split a character of many scalars between them.
    static std::vector<std::string> encodedWords(std::string_view text) noexcept;
    // Folds before a token that would overfill the line; the first token too, when it then fits
    // where it did not on the name's line.
    static std::string foldHeader(std::string_view name, const std::vector<std::string>& tokens) noexcept;
    // RFC 5322 section 2.1.1: a line of at most 998 bytes.
    static bool fitsOneLine(std::string_view field) noexcept;
    // The email cleaned (whitespace, "<", ">" and "," removed) when it is one RFC 5322 addr-spec:
    // dot-atom local part of at most 64 bytes (a non-ASCII one kept in UTF-8, RFC 6532), "@",
    // dot-atom domain (a non-ASCII one in its IDNA form, or in UTF-8 beside a UTF-8 local part),
    // at most 254 bytes with the domain in IDNA form, no "=?". Empty for
    // anything else: group or comment syntax, a second address, and the quoted local parts and
    // domain literals this writer does not send.
    static std::optional<std::string> addrSpec(std::string_view email) noexcept;
    // Empty when the email is not an addr-spec. The name's ASCII words stay themselves, quoted
    // where they hold specials, and each run of its words that hold non-ASCII, "=?" or more than a
    // line's 998 bytes becomes encoded words holding the run's spaces. A name that fits a folded
    // line, or one encoded word, is one token; a longer one is several, split at its spaces where
    // it has them. A name with runs of spaces is quoted when it fits a line and is all plain
    // ASCII, and encoded words otherwise. A word without specials too long to stand in quotes
    // stays bare, outside the quotes of its neighbours.
    static std::vector<std::string> addressTokens(const MailAddress& address) noexcept;
    // Addresses that give no tokens are left out.
    static std::string addressHeader(std::string_view name, const std::vector<MailAddress>& addresses) noexcept;
    // Encoded words when the value holds non-ASCII, "=?" or a word too long for a line.
    static std::string textHeader(std::string_view name, std::string_view value) noexcept;
    // Values too long for any line are left out.
    static std::string tokenListHeader(std::string_view name, const std::vector<std::string>& values) noexcept;
    static std::string parameterHeader(std::string_view name, std::string_view value,
                                       const std::vector<std::string>& parameters) noexcept;
    // `name="file.txt"` for a short ASCII name; otherwise the RFC 2231 form, `name*=UTF-8''...`,
    // split into `name*0*=`, `name*1*=`... when it does not fit one line.
    static std::vector<std::string> filenameParameters(std::string_view parameterName,
                                                       std::string_view filename) noexcept;
    // RFC 5322 section 3.3, such as "Mon, 5 Jan 2026 09:03:07 +0100".
    static std::string dateHeaderValue(std::chrono::system_clock::time_point date, const TimeZone& timeZone) noexcept;
    // RFC 2045 section 6.7; every input line ends in "\r\n".
    static std::string quotedPrintable(const std::vector<std::string>& lines) noexcept;
    // RFC 2045 section 6.8: base64 in lines of 76 characters, each ended by "\r\n"; no bytes
    // give no lines.
    static std::string base64Lines(std::string_view bytes) noexcept;
};

}  // namespace velmo

/*
 * Works out what an answer or a forwarded mail takes from its parent: recipients, subject, quoted
 * text, threading ids and the signature block of the draft. The functions keep no state between
 * calls; the one thing handed along is the set of seen addresses, through which uniqueRecipients
 * drops duplicates across To and Cc. openingText and replacingSignature write the same block, the
 * delimiter line followed by the trimmed signature, and replacingSignature finds an old signature
 * by that exact text. A change to the block's form must therefore be made in both.
 */
#include "core/sending/reply_rules.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "core/content/time_zone.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::ReplyRules {
namespace {

// Compared with the lower-cased text before the subject's first colon, so entries are lower case
// and have no colon.
constexpr std::array<std::string_view, 4> kReplyPrefixes = {"re", "aw", "antw", "sv"};
constexpr std::array<std::string_view, 3> kForwardPrefixes = {"fwd", "fw", "wg"};
// Indexed by weekday::c_encoding(), which gives 0 for Sunday, so Sunday has to stay first.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The space after the dashes is part of the delimiter; hasSignatureLine looks for the same line
// without its newline.
constexpr std::string_view kSignatureDelimiter = "-- \n";

std::string trimmed(std::string_view text) { return std::string(trimWhitespaceAndNewlines(text)); }

// Adds the prefix unless the subject already starts with one of `prefixes`. "AW: Plan" stays as it
// is in a reply, while forwarding "Re: Plan" gives "Fwd: Re: Plan", since each list knows only its
// own kind. Only the first colon is looked at, so "Plan: Re: x" still gets a prefix.
template <std::size_t N>
std::string prefixedSubject(std::string_view subject, const std::array<std::string_view, N>& prefixes,
                            std::string_view prefix) {
    const std::string_view kept = trimSpacesAndTabs(subject);
    if (const auto colon = kept.find(':'); colon != std::string_view::npos) {
        const std::string head = lowercased(kept.substr(0, colon));
        if (std::find(prefixes.begin(), prefixes.end(), head) != prefixes.end()) return std::string(kept);
    }
    // An empty subject becomes the bare prefix, without a trailing space.
    if (kept.empty()) return std::string(prefix);
    return std::string(prefix) + " " + std::string(kept);
}

std::string joinedDisplays(const std::vector<MailAddress>& addresses) {
    std::string text;
    for (const MailAddress& address : addresses) {
        if (!text.empty()) text += ", ";
        text += displayAddress(address);
    }
    return text;
}

// RFC 5322 section 3.6.4: a msg-id is printable ASCII. Any other byte would be rewritten when the
// answer's header is cleaned (invalid UTF-8 as U+FFFD), and the id would then match nothing.
bool isPrintableASCII(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they fail the
    // first comparison, as large ones the second. Spaces fail too.
    return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// The line breaks a signature may end at: LF, VT, FF, CR, NEL, LS and PS, in their UTF-8 forms.
constexpr std::array<std::string_view, 7> kLineBreaks = {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8",
                                                         "\xE2\x80\xA9"};

bool startsWithLineBreak(std::string_view text) {
    return std::any_of(kLineBreaks.begin(), kLineBreaks.end(),
                       [text](std::string_view lineBreak) { return text.starts_with(lineBreak); });
}

// Where the run of line breaks that ends at `end` begins.
std::size_t lineBreaksBefore(std::string_view text, std::size_t end) {
    // Takes one line break off the end per round and starts again, because breaks of different
    // kinds and lengths can be mixed; CR LF takes two rounds. For "Hi\n\n" and an end of 4 the
    // result is 2.
    for (bool found = true; found;) {
        found = false;
        for (const std::string_view lineBreak : kLineBreaks) {
            if (text.substr(0, end).ends_with(lineBreak)) {
                end -= lineBreak.size();
                found = true;
                break;
            }
        }
    }
    return end;
}

bool hasSignatureLine(std::string_view body) {
    for (std::size_t start = 0;;) {
        const std::size_t end = body.find('\n', start);
        // The line must be exactly "-- "; without the space, or with a CR after it, it does not
        // count. A last line without a newline is checked as well.
        if (body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "-- ") {
            return true;
        }
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace

std::string displayAddress(const MailAddress& address) {
    if (address.name && !address.name->empty() && *address.name != address.email) {
        return *address.name + " <" + address.email + ">";
    }
    return address.email;
}

// Keeps the first occurrence of each address, in order and as spelled. `ownAddresses` must already
// be lower-cased, since it is searched with a lower-cased key. `seen` is read and extended:
// passing the same set for To and then Cc leaves a person named in both only in To.
std::vector<MailAddress> uniqueRecipients(const std::vector<MailAddress>& addresses,
                                          const std::set<std::string>& ownAddresses, std::set<std::string>& seen) {
    std::vector<MailAddress> kept;
    for (const MailAddress& address : addresses) {
        std::string key = lowercased(address.email);
        if (key.empty() || ownAddresses.contains(key) || seen.contains(key)) continue;
        seen.insert(std::move(key));
        kept.push_back(address);
    }
    return kept;
}

// With `all`, a mail from ann to the user and bo, with ann and cy in Cc, gives To ann and bo and
// Cc cy. The order of the uniqueRecipients calls decides this, as the first list to name an
// address keeps it.
Recipients recipients(const ParentMail& parent, bool all, const std::set<std::string>& ownAddresses) {
    std::set<std::string> own;
    for (const std::string& address : ownAddresses) own.insert(lowercased(address));

    // Reply-To takes the place of From when present; with neither, the target stays empty.
    std::vector<MailAddress> target = parent.replyTo;
    if (target.empty() && parent.from) target = {*parent.from};

    std::set<std::string> seen;
    Recipients result;
    if (parent.from && own.contains(lowercased(parent.from->email))) {
        // The user answers their own mail: it goes to the same people again.
        result.to = uniqueRecipients(parent.to, own, seen);
        if (all) result.cc = uniqueRecipients(parent.cc, own, seen);
    } else {
        result.to = uniqueRecipients(target, own, seen);
        if (all) {
            const std::vector<MailAddress> others = uniqueRecipients(parent.to, own, seen);
            result.to.insert(result.to.end(), others.begin(), others.end());
            result.cc = uniqueRecipients(parent.cc, own, seen);
        }
    }
    if (result.to.empty() && result.cc.empty()) {
        // Nobody but the user: a note to self goes back to the user.
        std::set<std::string> seenAgain;
        // Passing no own addresses lets the user's address through this time. If the parent has
        // neither Reply-To nor From, the result is still empty.
        result.to = uniqueRecipients(target, {}, seenAgain);
    }
    return result;
}

std::string replySubject(std::string_view subject) { return prefixedSubject(subject, kReplyPrefixes, "Re:"); }

std::string forwardSubject(std::string_view subject) { return prefixedSubject(subject, kForwardPrefixes, "Fwd:"); }

// Writes dates such as "Fri, 5 Jan 2024 at 9:05": local time on a 24-hour clock, with only the
// minutes padded. The names are fixed English and do not follow a locale.
std::string mailDate(Timestamp date, const TimeZone& timeZone) {
    using namespace std::chrono;
    // Years 1 to 9999: beyond them the calendar gives no components, and those missing count as
    // Sunday, 1 January 1970 at 0:00.
    constexpr std::int64_t kEarliest = -62'135'596'800'000, kLatest = 253'402'300'799'999;
    const auto inCalendar = [](std::int64_t count) { return count >= kEarliest && count <= kLatest; };
    unsigned weekdayIndex = 0, day = 1, month = 1, hour = 0, minute = 0;
    int year = 1970;
    // The zone is asked for its offset only when the date is in range. The sum is checked again
    // below, because the offset can push a date close to a limit past it.
    const std::int64_t local =
        inCalendar(date.milliseconds)
            ? date.milliseconds + duration_cast<milliseconds>(timeZone.offsetAt(date.date())).count()
            : date.milliseconds;
    if (inCalendar(date.milliseconds) && inCalendar(local)) {
        const sys_time<milliseconds> localTime{milliseconds(local)};
        // floor rounds towards the past, which matters before 1970: one minute before the epoch
        // falls on 31 December 1969 at 23:59, where truncation would give 1 January.
        const sys_days localDay = floor<days>(localTime);
        const year_month_day ymd{localDay};
        const hh_mm_ss time{floor<minutes>(localTime - localDay)};
        weekdayIndex = weekday{localDay}.c_encoding();
        day = static_cast<unsigned>(ymd.day());
        month = static_cast<unsigned>(ymd.month());
        year = static_cast<int>(ymd.year());
        hour = static_cast<unsigned>(time.hours().count());
        minute = static_cast<unsigned>(time.minutes().count());
    }
    return std::string(kWeekdays[weekdayIndex]) + ", " + std::to_string(day) + " " + std::string(kMonths[month - 1]) +
           " " + std::to_string(year) + " at " + std::to_string(hour) + ":" + (minute < 10 ? "0" : "") +
           std::to_string(minute);
}

std::string attribution(const ParentMail& parent, const TimeZone& timeZone) {
    return "On " + mailDate(parent.date, timeZone) + ", " + (parent.from ? displayAddress(*parent.from) : "someone") +
           " wrote:";
}

std::optional<QuotedMail> quote(const ParentMail& parent, const TimeZone& timeZone) {
    std::string text = trimmed(parent.text);
    // A parent with nothing but white space gives no quote at all, so no attribution line stands
    // above an empty text.
    if (text.empty()) return std::nullopt;
    return QuotedMail{.attribution = attribution(parent, timeZone), .text = std::move(text)};
}

std::string forwardedBlock(const ParentMail& parent, const TimeZone& timeZone) {
    std::vector<std::string> lines = {"---------- Forwarded message ---------"};
    // From, To and Cc lines appear only when the parent has them; Date and Subject are always
    // written, even for an empty subject.
    if (parent.from) lines.push_back("From: " + displayAddress(*parent.from));
    lines.push_back("Date: " + mailDate(parent.date, timeZone));
    lines.push_back("Subject: " + parent.subject);
    if (!parent.to.empty()) lines.push_back("To: " + joinedDisplays(parent.to));
    if (!parent.cc.empty()) lines.push_back("Cc: " + joinedDisplays(parent.cc));
    // The empty element becomes the blank line between the header lines and the text.
    lines.emplace_back();
    lines.push_back(trimmed(parent.text));

    std::string block = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) block += "\n" + lines[i];
    return block;
}

// Collects each <...> token with its brackets and ignores whatever stands between tokens. An
// opening bracket that is never closed ends the search, and the ids found before it are kept.
std::vector<std::string> messageIDs(const std::optional<std::string>& headerValue) {
    std::vector<std::string> tokens;
    if (!headerValue) return tokens;
    const std::string_view value = *headerValue;
    for (std::size_t position = 0;;) {
        const std::size_t open = value.find('<', position);
        if (open == std::string_view::npos) break;
        const std::size_t close = value.find('>', open);
        if (close == std::string_view::npos) break;
        const std::string_view token = value.substr(open, close - open + 1);
        // A size above 2 rules out the empty pair "<>". A rejected token is skipped and the search
        // goes on after it.
        if (token.size() > 2 && isPrintableASCII(token)) tokens.emplace_back(token);
        position = close + 1;
    }
    return tokens;
}

Threading threading(const ParentMail& parent) {
    const std::vector<std::string> ids = messageIDs(parent.messageID);
    // Without a usable id of the parent there is nothing to refer to, so its older references are
    // not carried over either.
    if (ids.empty()) return {};
    const std::string& first = ids.front();
    std::vector<std::string> references = messageIDs(parent.references);
    if (references.empty()) references = messageIDs(parent.inReplyTo);
    // Erasing before appending leaves the parent's id in the list once and last: <a> <p> <b> with
    // parent <p> becomes <a> <b> <p>. `first` refers into `ids`, not `references`, so it stays
    // valid here.
    std::erase(references, first);
    references.push_back(first);
    return Threading{.inReplyTo = first, .references = std::move(references)};
}

std::string openingText(const std::optional<std::string>& signature) {
    const std::string text = trimmed(signature.value_or(""));
    // Without a signature the draft starts empty; otherwise two newlines leave room to write above
    // the delimiter.
    if (text.empty()) return {};
    return "\n\n" + std::string(kSignatureDelimiter) + text;
}

// Swaps, removes or adds the signature while the user may already have written in the body. An old
// block that is found is replaced or cut out in place; otherwise a new one goes at the end, unless
// the body has a signature line already.
std::string replacingSignature(std::string_view body, const std::optional<std::string>& oldSignature,
                               const std::optional<std::string>& newSignature) {
    const std::string oldText = trimmed(oldSignature.value_or(""));
    const std::string newText = trimmed(newSignature.value_or(""));
    // Both are trimmed first, so signatures that differ only in surrounding white space leave the
    // body untouched.
    if (oldText == newText) return std::string(body);

    if (!oldText.empty()) {
        const std::string block = std::string(kSignatureDelimiter) + oldText;
        // The last occurrence is the one replaced; an earlier copy of the same block stays in the
        // text.
        if (const std::size_t match = body.rfind(block); match != std::string_view::npos) {
            // With the old signature "Ann", a body ending in "-- \nAnnette" matches only in part.
            // The next character is then not a line break, and the body is returned unchanged.
            const std::size_t end = match + block.size();
            // More text on the signature's last line means this is not the block we wrote.
            if (end < body.size() && !startsWithLineBreak(body.substr(end))) return std::string(body);
            if (!newText.empty()) {
                return std::string(body.substr(0, match)) + std::string(kSignatureDelimiter) + newText +
                       std::string(body.substr(end));
            }
            // Removal also takes the line breaks in front of the block: "Hi\n\n-- \nAnn" becomes
            // "Hi". Text after the block is kept.
            return std::string(body.substr(0, lineBreaksBefore(body, match))) + std::string(body.substr(end));
        }
    }
    // A signature line of the user's own making stays the only one.
    if (hasSignatureLine(body)) return std::string(body);
    if (newText.empty()) return std::string(body);
    const std::string_view content = trimWhitespaceAndNewlines(body);
    // A blank body gives the same text as openingText, whatever white space it held before.
    if (content.empty()) return "\n\n" + std::string(kSignatureDelimiter) + newText;
    // `content` is a view into `body`, so the distance between their starts is the leading white
    // space. For "\nHi \n" the end is 1 + 2 = 3: the leading newline stays, and the trailing white
    // space gives way to the two newlines.
    const std::size_t contentEnd = static_cast<std::size_t>(content.data() - body.data()) + content.size();
    return std::string(body.substr(0, contentEnd)) + "\n\n" + std::string(kSignatureDelimiter) + newText;
}

}  // namespace velmo::ReplyRules

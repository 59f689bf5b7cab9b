/*
 * Builds the title, subtitle and body of the notifications from mail data, keeping no state.
 * Display names of addresses, subjects and body text are collapsed first, while space names and
 * bare addresses go in as stored. The small builders stack up: senderName feeds recipientsLine,
 * which hands its list to namesLine, and the notices about outgoing mail put that line in a title
 * or subtitle above a clipped subject. With content hidden, the texts hold at most fixed words, a
 * count, a space name or a clock time.
 */
#include "core/notifications/notification_wording.hpp"

#include <algorithm>
#include <cstddef>

#include "core/notifications/notifiable_thread.hpp"
#include "core/notifications/notification_policy.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/number_formatter.hpp"
#include "platform/text/grapheme_clusters.hpp"

namespace velmo::NotificationWording {

namespace {

constexpr std::string_view kNewMail = "New mail";
constexpr std::string_view kNoSubject = "No subject";
constexpr std::string_view kNoReplyYet = "No reply yet";
constexpr std::string_view kScheduledMailSent = "Scheduled mail sent";
constexpr std::string_view kEllipsis = "…";

// The collapsed text, or none when nothing is left of it.
std::optional<std::string> collapsedContent(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string collapsed = singleSpaced(*text);
    // Text of nothing but white space counts as missing, so callers go straight to their fallback.
    if (collapsed.empty()) return std::nullopt;
    return collapsed;
}

std::string wholeCount(std::int64_t count, const Locale& locale) {
    // Notification texts are few per pass, so a formatter made per count costs nothing that shows.
    return NumberFormatter::integer(locale).string(count);
}

std::string subjectBody(std::string_view subject) {
    // With a text limit above zero, an empty result means the subject was blank, since a subject
    // that was cut still has its ellipsis.
    std::string body = clipped(subject, NotificationPolicy::textLimit);
    return body.empty() ? std::string(kNoSubject) : body;
}

}  // namespace

std::optional<std::string> senderName(const std::optional<MailAddress>& address) {
    if (!address) return std::nullopt;
    if (auto name = collapsedContent(address->name)) return name;
    // The address is not collapsed, and the result is set even if the address is empty. Only a
    // missing address gives none.
    return address->email;
}

std::string clipped(std::string_view text, std::optional<int> limit) {
    std::string collapsed = singleSpaced(text);
    // Counted after collapsing, so surplus white space doesn't use up the limit. A negative limit
    // is raised to 0 before the conversion to an unsigned type, where -5 would become a huge
    // number and let long text through.
    if (!limit || graphemeCount(collapsed) <= static_cast<std::size_t>(std::max(*limit, 0))) return collapsed;
    // Only non-empty text gets here. Without this return, a limit of 0 would make the length below
    // -1, which as an unsigned number asks for an enormous prefix.
    if (*limit <= 0) return {};
    // One character is kept back for the ellipsis: 141 letters with a limit of 140 keep 139. The
    // cut falls between grapheme clusters, so a joined emoji is kept or dropped whole.
    std::string piece = collapsed.substr(0, graphemePrefixLength(collapsed, static_cast<std::size_t>(*limit - 1)));
    // Collapsed text has no two spaces in a row, so removing one is enough.
    if (!piece.empty() && piece.back() == ' ') piece.pop_back();
    piece += kEllipsis;
    return piece;
}

NotificationText threadText(const NotifiableThread& thread, const NotificationGroup& group, bool showsContent,
                            bool usesSummary) {
    if (!showsContent) {
        const NotificationSpace* space = group.space();
        return NotificationText{
            .title = std::string(kNewMail), .subtitle = std::nullopt, .body = space ? space->name : std::string()};
    }
    std::optional<std::string> summary = usesSummary ? collapsedContent(thread.summaryLine) : std::nullopt;
    // One arm is a temporary, so the conditional yields a string by value; binding it to the const
    // reference keeps it alive until the function ends.
    const std::string& bodySource = summary ? *summary : thread.preview.value_or(std::string());
    return NotificationText{.title = senderName(thread.sender).value_or(std::string(kNewMail)),
                            .subtitle = collapsedContent(thread.subject).value_or(std::string(kNoSubject)),
                            .body = clipped(bodySource, NotificationPolicy::textLimit)};
}

std::string newThreadsLine(std::int64_t count, const std::optional<NotificationSpace>& space, const Locale& locale) {
    std::string line = wholeCount(count, locale);
    // Only exactly 1 takes the singular; 0 reads "0 new threads".
    line += count == 1 ? " new thread" : " new threads";
    if (space) {
        line += " in ";
        line += space->name;
    }
    return line;
}

NotificationText summaryText(std::int64_t count, const std::optional<NotificationSpace>& space,
                             const std::vector<std::string>& names, bool showsContent, const Locale& locale) {
    // Hiding content drops the names but not the count or the space name, which move from the
    // title to the body.
    if (!showsContent) return NotificationText{.title = std::string(kNewMail), .body = newThreadsLine(count, space, locale)};
    return NotificationText{.title = newThreadsLine(count, space, locale), .body = namesLine(names, locale)};
}

std::string namesLine(const std::vector<std::string>& names, const Locale& locale) {
    switch (names.size()) {
        case 0: return {};
        case 1: return names[0];
        case 2: return names[0] + " and " + names[1];
        case 3: return names[0] + ", " + names[1] + " and 1 other";
        // Four names or more, so the subtraction can't wrap around and the plural fits: 1,236
        // names leave 1,234 others.
        default:
            return names[0] + ", " + names[1] + " and " +
                   wholeCount(static_cast<std::int64_t>(names.size() - 2), locale) + " others";
    }
}

std::string recipientsLine(const std::vector<MailAddress>& recipients, const Locale& locale) {
    std::vector<std::string> names;
    names.reserve(recipients.size());
    // The optional can be dereferenced because senderName is given an address here and gives none
    // only without one.
    for (const MailAddress& recipient : recipients) names.push_back(*senderName(recipient));
    return namesLine(names, locale);
}

std::string clockTime(Timestamp time, const Calendar& calendar) {
    const Calendar::Components components = calendar.components(time.date());
    const int minute = components.minute.value_or(0);
    std::string text = std::to_string(components.hour.value_or(0));
    // Pads by hand, since 5 minutes would otherwise read "0:5". The locale plays no part.
    text += minute < 10 ? ":0" : ":";
    text += std::to_string(minute);
    return text;
}

NotificationText scheduledSentText(const std::vector<MailAddress>& recipients, std::string_view subject,
                                   std::optional<Timestamp> lateAt, const Calendar& calendar, bool showsContent,
                                   const Locale& locale) {
    NotificationText text{.title = std::string(kScheduledMailSent), .subtitle = std::nullopt, .body = {}};
    // Set before the content check, so that a hidden notification still tells the time.
    if (lateAt) text.title = "Sent late, at " + clockTime(*lateAt, calendar);
    if (!showsContent) return text;
    // The clock time already fills a late mail's title, so the recipients go below it; on time
    // they replace the title. Without recipients the title set above stays.
    if (std::string line = recipientsLine(recipients, locale); !line.empty()) {
        if (lateAt) text.subtitle = "To " + line;
        else text.title = "Sent to " + line;
    }
    text.body = subjectBody(subject);
    return text;
}

NotificationText sendFailureText(const std::vector<MailAddress>& recipients, std::string_view subject,
                                 bool showsContent, const Locale& locale) {
    NotificationText text{.title = "Couldn\u2019t send. Try again", .subtitle = std::nullopt, .body = {}};
    if (!showsContent) return text;
    if (std::string line = recipientsLine(recipients, locale); !line.empty()) text.subtitle = "To " + line;
    text.body = subjectBody(subject);
    return text;
}

NotificationText noReplyText(const std::vector<MailAddress>& recipients, std::string_view subject, bool showsContent,
                             const Locale& locale) {
    NotificationText text{.title = std::string(kNoReplyYet), .subtitle = std::nullopt, .body = {}};
    if (!showsContent) return text;
    // The recipients replace the title here, where a failed send keeps its title and names them in
    // the subtitle.
    if (std::string line = recipientsLine(recipients, locale); !line.empty()) text.title = "No reply from " + line;
    text.body = subjectBody(subject);
    return text;
}

}  // namespace velmo::NotificationWording

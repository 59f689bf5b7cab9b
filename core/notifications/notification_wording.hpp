#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notifications/notification_group.hpp"
#include "core/notifications/notification_space.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"
#include "platform/format/locale.hpp"

namespace velmo {

class Calendar;
struct NotifiableThread;

// The lines of one notification.
struct NotificationText {
    std::string title{};
    std::optional<std::string> subtitle{};
    std::string body{};

    bool operator==(const NotificationText&) const = default;
};

// Every title, subtitle and body of the notifications: of a thread, of a summary and of the
// notices about outgoing mail. The words are English; only counts follow the locale, which
// defaults to the user's current one. Free text is collapsed first: cut at every Unicode
// White_Space character, line breaks included, and joined with single spaces. Characters are
// user-perceived characters (grapheme clusters). Every operation is pure.
namespace NotificationWording {

// The collapsed display name of the address, else its address as stored; none without one.
[[nodiscard]] std::optional<std::string> senderName(const std::optional<MailAddress>& address);
// The collapsed text; past `limit` characters, its first limit - 1 characters without a space at
// their end, then "…". A limit of 0 or less leaves no room even for "…": the empty text.
[[nodiscard]] std::string clipped(std::string_view text, std::optional<int> limit);
// A single thread: with content, the sender ("New mail" without one), the subject ("No subject")
// and the summary line when asked for and usable, else the preview, clipped to the text limit.
// Without content, "New mail" and the group's space name (nothing for all mail).
[[nodiscard]] NotificationText threadText(const NotifiableThread& thread, const NotificationGroup& group,
                                          bool showsContent, bool usesSummary);
// A summary of `count` new threads: with content, the new-threads line over the names line;
// without, "New mail" over the new-threads line. Never a subtitle.
[[nodiscard]] NotificationText summaryText(std::int64_t count, const std::optional<NotificationSpace>& space,
                                           const std::vector<std::string>& names, bool showsContent,
                                           const Locale& locale = Locale::current());
// "1 new thread", "1,234 new threads", "2 new threads in Work".
[[nodiscard]] std::string newThreadsLine(std::int64_t count, const std::optional<NotificationSpace>& space,
                                         const Locale& locale = Locale::current());
// At most two names written out: "A", "A and B", "A, B and 1 other", "A, B and 3 others".
[[nodiscard]] std::string namesLine(const std::vector<std::string>& names, const Locale& locale = Locale::current());
// Each recipient's collapsed name, else address, in order and with repeats, as a names line.
[[nodiscard]] std::string recipientsLine(const std::vector<MailAddress>& recipients,
                                         const Locale& locale = Locale::current());
// The hour without a leading zero and two-digit minutes in the calendar's zone: "9:15", "0:05".
[[nodiscard]] std::string clockTime(Timestamp time, const Calendar& calendar);
// A scheduled mail that went out. On time: "Sent to " and the recipients ("Scheduled mail sent"
// without any, or without content) over the clipped subject. Late: "Sent late, at " and its clock
// time, which shows even without content, over "To " and the recipients and the clipped subject.
[[nodiscard]] NotificationText scheduledSentText(const std::vector<MailAddress>& recipients, std::string_view subject,
                                                 std::optional<Timestamp> lateAt, const Calendar& calendar,
                                                 bool showsContent, const Locale& locale = Locale::current());
// "Couldn’t send. Try again", "To " and the recipients, and the clipped subject.
[[nodiscard]] NotificationText sendFailureText(const std::vector<MailAddress>& recipients, std::string_view subject,
                                               bool showsContent, const Locale& locale = Locale::current());
// "No reply from " and the recipients ("No reply yet" without any), and the clipped subject.
[[nodiscard]] NotificationText noReplyText(const std::vector<MailAddress>& recipients, std::string_view subject,
                                           bool showsContent, const Locale& locale = Locale::current());

}  // namespace NotificationWording

}  // namespace velmo

#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <set>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/reading/thread_message.hpp"
#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// Every text of the reading pane that depends on the clock, the calendar, the locale or the
// user's own addresses, fixed to one moment: sender and recipient lines, message dates, counts,
// file sizes, the message map's lines, body notices and the pane's title. The pane makes one
// whenever its views ask; the locale's formatters are made once per locale and zone in the
// process and shared, so making a wording is cheap. Every operation is pure.
class ThreadWording {
public:
    using Date = std::chrono::system_clock::time_point;

    static constexpr std::string_view showQuotedText = "Show quoted text";
    static constexpr std::string_view hideQuotedText = "Hide quoted text";
    static constexpr std::string_view imagesBlocked = "Images are blocked.";
    static constexpr std::string_view loadImages = "Load images";
    static constexpr std::string_view downloadAll = "Download all";
    static constexpr std::string_view tryAgain = "Try again";
    // A document message whose page could not be shown.
    static constexpr std::string_view cannotShowMessage = "Couldn\u2019t show this message.";

    // One expanded recipient line: "To", "Cc" or "Bcc" and its people written out.
    struct RecipientGroup {
        std::string label;
        std::string text;
        bool operator==(const RecipientGroup&) const = default;
    };
    // The same line with each person on their own.
    struct RecipientList {
        std::string label;
        std::vector<Participant> people;
        bool operator==(const RecipientList&) const = default;
    };
    // One line of the message map.
    struct MapLine {
        std::string title;
        std::string detail;
        bool operator==(const MapLine&) const = default;
    };

    // The addresses are kept lower-cased.
    ThreadWording(Date now, Calendar calendar, Locale locale, const std::set<std::string>& myAddresses);

    [[nodiscard]] Date now() const noexcept { return now_; }
    [[nodiscard]] const Calendar& calendar() const noexcept { return calendar_; }
    [[nodiscard]] const Locale& locale() const noexcept { return locale_; }
    [[nodiscard]] const std::set<std::string>& myAddresses() const noexcept { return myAddresses_; }

    // "Reply to " the newest sender who is not the user (the short name in a conversation, the
    // full name or address in a document); "Reply" when there is none.
    [[nodiscard]] std::string replyLabel(const std::vector<ThreadMessage>& messages) const;
    // Up to six names in the locale's and-list, "me" after them; beyond six "A, …, F, me and 2 more".
    [[nodiscard]] std::string participantsLine(const ThreadSummary& thread) const;
    // The sender's name, else address; "Unknown sender" without one.
    [[nodiscard]] std::string senderName(const MessageSummary& message) const;
    // The address shown beside the sender's name; nothing when the name already is the address.
    [[nodiscard]] std::optional<std::string> senderAddress(const MessageSummary& message) const;
    // "To: " and up to three of To, Cc and Bcc ("me" for the user), "and 2 more" for the rest.
    [[nodiscard]] std::string recipientsLine(const MessageSummary& message) const;
    [[nodiscard]] bool hasRecipients(const MessageSummary& message) const noexcept;
    // The non-empty lists among To, Cc and Bcc, in that order.
    [[nodiscard]] std::vector<RecipientGroup> recipientGroups(const MessageSummary& message) const;
    [[nodiscard]] std::vector<RecipientList> recipientLists(const MessageSummary& message) const;
    // "Name <address>", or the address alone without a name.
    [[nodiscard]] static std::string nameAndAddress(std::string_view name, std::string_view email);

    // The time today, "Yesterday, " and the time, else day and month (and year when it is not
    // now's year), then the time. A date after today is dated, never read as today.
    [[nodiscard]] std::string messageDate(Date date) const;
    // Day and month written out (with the year when it is not now's), no time.
    [[nodiscard]] std::string longDate(Date date) const;
    // "1 earlier message", "3 earlier messages".
    [[nodiscard]] std::string earlierMessages(std::int64_t count) const;
    // "1 message", "12 messages".
    [[nodiscard]] std::string messages(std::int64_t count) const;
    // "2 MB", "Zero kB" for none; nothing when the size is not known.
    [[nodiscard]] std::optional<std::string> fileSize(std::optional<std::int64_t> bytes) const;

    // A run of consecutive messages of the thread, `total` its message count. One message: its
    // sender and date over its preview; more: "Messages 3 to 5 of 9" over the first's sender and date.
    [[nodiscard]] MapLine mapLine(std::span<const ThreadMessage> run, std::int64_t total) const;
    // The same line aloud, with the first message's long date and "Unread" when any is unread.
    [[nodiscard]] std::string mapLineAccessibility(std::span<const ThreadMessage> run, std::int64_t total) const;

    // What stands where a message's body is missing.
    [[nodiscard]] static std::string_view bodyNotice(MessageBodyState state, bool isOffline) noexcept;
    // The subject without its reply prefixes ("Re:", "AW:", "Antw:", "SV:", any case, repeated);
    // forward prefixes stay. "No subject" when nothing remains.
    [[nodiscard]] static std::string displaySubject(std::string_view subject);

private:
    struct Formats;

    [[nodiscard]] static std::shared_ptr<const Formats> formatsFor(const Calendar& calendar, const Locale& locale);

    [[nodiscard]] std::string listed(const std::vector<std::string>& names) const;
    [[nodiscard]] std::string joinedWithMore(const std::vector<std::string>& names, std::int64_t more) const;
    [[nodiscard]] bool isThisYear(Date date) const noexcept;

    Date now_;
    Calendar calendar_;
    Locale locale_;
    std::set<std::string> myAddresses_;
    std::shared_ptr<const Formats> formats_;
};

}  // namespace velmo

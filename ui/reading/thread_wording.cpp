/*
 * Writes the texts of the reading pane: names, recipients, dates, file sizes, map lines, body
 * notices and subjects. A wording is fixed to one moment, calendar, locale and set of own
 * addresses, and its methods only read them. Words such as "Yesterday" are therefore measured from
 * the time it was made, and a later day needs a new wording. The costly formatters come from a
 * cache that all wordings of the process share.
 */
#include "ui/reading/thread_wording.hpp"

#include <map>
#include <mutex>
#include <utility>

#include "platform/format/byte_count_formatter.hpp"
#include "platform/format/date_formatter.hpp"
#include "platform/format/list_formatter.hpp"
#include "platform/format/number_formatter.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {

// Skeletons name the fields only; the locale orders them and chooses its separators. "j" is the
// hour with the locale's day period where it uses one.
struct ThreadWording::Formats {
    // The order is the one in which `formatsFor` fills the fields by position. The first five have
    // the same type, so a swap would compile and only show in the text.
    DateFormatter time;
    DateFormatter dayMonth;
    DateFormatter dayMonthYear;
    DateFormatter longDayMonth;
    DateFormatter longDayMonthYear;
    NumberFormatter integer;
    ListFormatter list;
    ByteCountFormatter bytes;
};

namespace {

constexpr std::size_t kParticipantsShown = 6;
// Counts over To, Cc and Bcc together, and the user takes one of the places.
constexpr std::size_t kRecipientsShown = 3;

// Plain commas in every locale and no final "and", unlike `listed`, which follows the locale. No
// parts give an empty text.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) text += ", ";
        text += parts[index];
    }
    return text;
}

// The reply prefixes of the languages mail most often arrives in; each is ASCII, so comparing
// the text's first bytes without case is the same as lower-casing the whole text first.
bool startsWithPrefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t index = 0; index < prefix.size(); ++index) {
        char c = text[index];
        // Only the text is folded, so a prefix must be written in lower case. Bytes of non-ASCII
        // letters lie outside A to Z and stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[index]) return false;
    }
    return true;
}

}  // namespace

// A wording is made whenever the pane's views ask for one, and finding a skeleton's pattern costs
// far more than writing a date; a process sees a handful of locales and zones.
std::shared_ptr<const ThreadWording::Formats> ThreadWording::formatsFor(const Calendar& calendar, const Locale& locale) {
    // Guards `made`, which is shared by all threads. Entries are never removed, so the map grows
    // with each new pair of locale and time zone.
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const Formats>, std::less<>> made;
    // Locale and time zone alone decide the entry: calendars with the same zone share formatters
    // within a locale.
    std::string key = locale.identifier() + ' ' + calendar.timeZoneID();
    {
        std::lock_guard guard(lock);
        if (const auto found = made.find(key); found != made.end()) return found->second;
    }
    // Made outside the lock, so a slow build does not hold up threads whose formats are already
    // there. Two threads may therefore build the same entry at once.
    auto formats = std::make_shared<const Formats>(Formats{
        DateFormatter("jm", locale, calendar),
        DateFormatter("MMMd", locale, calendar),
        DateFormatter("yMMMd", locale, calendar),
        DateFormatter("MMMMd", locale, calendar),
        DateFormatter("yMMMMd", locale, calendar),
        NumberFormatter::integer(locale),
        ListFormatter::conjunction(locale),
        ByteCountFormatter(locale, ByteCountFormatter::Zero::kilobytes),
    });
    std::lock_guard guard(lock);
    // If another thread filed the key meanwhile, emplace keeps that entry and returns it, and the
    // one built here is dropped. All callers thus share one object.
    return made.emplace(std::move(key), std::move(formats)).first->second;
}

ThreadWording::ThreadWording(Date now, Calendar calendar, Locale locale, const std::set<std::string>& myAddresses)
    : now_(now),
      calendar_(std::move(calendar)),
      locale_(std::move(locale)),
      formats_(formatsFor(calendar_, locale_)) {
    // Stored in lower case because `recipientsLine` lower-cases an address before looking it up.
    for (const auto& address : myAddresses) myAddresses_.insert(lowercased(address));
}

std::string ThreadWording::listed(const std::vector<std::string>& names) const { return formats_->list.string(names); }

// The number is written as the locale writes it, the rest is fixed English: two names and 3 more
// give "A, B and 3 more".
std::string ThreadWording::joinedWithMore(const std::vector<std::string>& names, std::int64_t more) const {
    return joined(names) + " and " + formats_->integer.string(more) + " more";
}

std::string ThreadWording::replyLabel(const std::vector<ThreadMessage>& messages) const {
    // Walks from the newest message back, so the label names the last person other than the user
    // who wrote.
    for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
        if (message->isFromMe()) continue;
        const auto& from = message->summary.from;
        // Stops at a message without a sender and does not fall back to an older one, whose name
        // would point to the wrong person.
        if (!from) return "Reply";
        const std::string name = message->mode == MessageMode::document ? from->displayName() : from->shortName();
        return "Reply to " + name;
    }
    return "Reply";
}

std::string ThreadWording::participantsLine(const ThreadSummary& thread) const {
    const auto total = thread.participants.size();
    std::vector<std::string> names;
    for (std::size_t index = 0; index < total && index < kParticipantsShown; ++index) {
        names.push_back(thread.participants[index].displayName());
    }
    // Added after the cap, so the line can hold seven names. Eight participants and the user give
    // six names, "me" and "2 more". With no participants at all the line is just "me".
    if (thread.includesMe) {
        names.emplace_back("me");
    } else if (names.empty()) {
        return "Unknown sender";
    }
    // The user is never counted among the more.
    if (total > kParticipantsShown) return joinedWithMore(names, static_cast<std::int64_t>(total - kParticipantsShown));
    return listed(names);
}

std::string ThreadWording::senderName(const MessageSummary& message) const {
    return message.from ? message.from->displayName() : "Unknown sender";
}

std::optional<std::string> ThreadWording::senderAddress(const MessageSummary& message) const {
    // A sender without a name gets no separate address line.
    if (!message.from || message.from->name.empty()) return std::nullopt;
    return message.from->email;
}

std::string ThreadWording::recipientsLine(const MessageSummary& message) const {
    const auto total = message.recipientCount();
    if (total == 0) return "To: nobody listed";
    std::vector<std::string> names;
    for (const auto* list : {&message.to, &message.cc, &message.bcc}) {
        for (const auto& person : *list) {
            // Leaves only the inner loop; the following lists are still entered, but stop at their
            // first person.
            if (names.size() == kRecipientsShown) break;
            names.push_back(myAddresses_.contains(lowercased(person.email)) ? "me" : person.displayName());
        }
    }
    // Five recipients give three names "and 2 more". The subtraction cannot wrap, as it runs only
    // when fewer names than recipients were written.
    if (names.size() < total) return "To: " + joinedWithMore(names, static_cast<std::int64_t>(total - names.size()));
    return "To: " + listed(names);
}

bool ThreadWording::hasRecipients(const MessageSummary& message) const noexcept { return message.recipientCount() > 0; }

std::vector<ThreadWording::RecipientGroup> ThreadWording::recipientGroups(const MessageSummary& message) const {
    std::vector<RecipientGroup> groups;
    // The loop keeps the returned vector alive, and the non-const reference lets the label be
    // moved out of it.
    for (auto& list : recipientLists(message)) {
        std::vector<std::string> written;
        written.reserve(list.people.size());
        for (const auto& person : list.people) written.push_back(nameAndAddress(person.name, person.email));
        groups.push_back({std::move(list.label), joined(written)});
    }
    return groups;
}

std::vector<ThreadWording::RecipientList> ThreadWording::recipientLists(const MessageSummary& message) const {
    std::vector<RecipientList> lists;
    const std::pair<const char*, const std::vector<Participant>*> labelled[] = {
        {"To", &message.to}, {"Cc", &message.cc}, {"Bcc", &message.bcc}};
    for (const auto& [label, people] : labelled) {
        // Copies the people, so the lists do not depend on the message staying alive. An empty
        // list gets no entry, not even its label.
        if (!people->empty()) lists.push_back({label, *people});
    }
    return lists;
}

std::string ThreadWording::nameAndAddress(std::string_view name, std::string_view email) {
    // Without a name the address stands alone, with no angle brackets.
    if (name.empty()) return std::string(email);
    return std::string(name) + " <" + std::string(email) + ">";
}

bool ThreadWording::isThisYear(Date date) const noexcept {
    return calendar_.component(Calendar::Component::year, date) == calendar_.component(Calendar::Component::year, now_);
}

std::string ThreadWording::messageDate(Date date) const {
    const std::string time = formats_->time.string(date);
    // Counts calendar days between the two midnights, not spans of 24 hours: a message from 23:50
    // read at 00:10 is one day old and says "Yesterday".
    const auto days =
        calendar_.difference(Calendar::Component::day, calendar_.startOfDay(date), calendar_.startOfDay(now_));
    // Also taken when the calendar gives no difference, so the time is still shown.
    if (!days || *days == 0) return time;
    if (*days == 1) return "Yesterday, " + time;
    // Reached for older dates and for future ones, whose day count is negative. The year is added
    // only when it differs from the present one: a December message read in January shows it.
    const auto& day = isThisYear(date) ? formats_->dayMonth : formats_->dayMonthYear;
    return day.string(date) + ", " + time;
}

std::string ThreadWording::longDate(Date date) const {
    return (isThisYear(date) ? formats_->longDayMonth : formats_->longDayMonthYear).string(date);
}

std::string ThreadWording::earlierMessages(std::int64_t count) const { return countPhrase(count, "earlier message", locale_); }

std::string ThreadWording::messages(std::int64_t count) const { return countPhrase(count, "message", locale_); }

std::optional<std::string> ThreadWording::fileSize(std::optional<std::int64_t> bytes) const {
    // An unknown size gives no text, while a known size of zero is still written.
    if (!bytes) return std::nullopt;
    return formats_->bytes.string(*bytes);
}

ThreadWording::MapLine ThreadWording::mapLine(std::span<const ThreadMessage> run, std::int64_t total) const {
    if (run.empty()) return {};
    const auto& first = run.front();
    std::string sender = senderName(first.summary) + ", " + messageDate(first.summary.date);
    // A single message shows its sender and date above its preview. A longer run has the range as
    // its title and moves the first message's sender line below: positions 4 to 7 of 20 give
    // "Messages 4 to 7 of 20".
    if (run.size() == 1) return {std::move(sender), first.preview};
    return {"Messages " + std::to_string(first.position) + " to " + std::to_string(run.back().position) + " of " +
                std::to_string(total),
            std::move(sender)};
}

std::string ThreadWording::mapLineAccessibility(std::span<const ThreadMessage> run, std::int64_t total) const {
    if (run.empty()) return {};
    const auto& first = run.front();
    std::vector<std::string> parts;
    if (run.size() == 1) {
        parts.push_back("Message " + std::to_string(first.position) + " of " + std::to_string(total));
    } else {
        parts.push_back("Messages " + std::to_string(first.position) + " to " + std::to_string(run.back().position) +
                        " of " + std::to_string(total));
    }
    parts.push_back(senderName(first.summary));
    // The date is spelled out and has no time of day, unlike the visible line.
    parts.push_back(longDate(first.summary.date));
    for (const auto& message : run) {
        // One unread message is enough to mark the whole run, and the word is said once.
        if (message.summary.isUnread) {
            parts.emplace_back("Unread");
            break;
        }
    }
    return joined(parts);
}

std::string_view ThreadWording::bodyNotice(MessageBodyState state, bool isOffline) noexcept {
    // Loading and failure are reported even when offline. The other states go on to the connection
    // check below.
    switch (state) {
        case MessageBodyState::loading: return "Loading this message.";
        case MessageBodyState::failed: return "Couldn\u2019t load this message.";
        case MessageBodyState::none:
        case MessageBodyState::loaded: break;
    }
    if (isOffline) return "You\u2019re offline. This message will load when you\u2019re back.";
    return "The rest of this message isn\u2019t on this computer yet.";
}

std::string ThreadWording::displaySubject(std::string_view subject) {
    std::string_view rest = trimSpacesAndTabs(subject);
    constexpr std::string_view prefixes[] = {"re:", "aw:", "antw:", "sv:"};
    // Strips one prefix per pass and starts again from the first, so mixed chains vanish: "Re: AW:
    // Lunch" becomes "AW: Lunch", then "Lunch". Each match shortens the text, so the loop ends.
    for (bool matched = true; matched;) {
        matched = false;
        for (const auto prefix : prefixes) {
            if (!startsWithPrefix(rest, prefix)) continue;
            rest.remove_prefix(prefix.size());
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            matched = true;
            break;
        }
    }
    // Covers a subject that was empty, blank or made of prefixes alone, such as "Re: Re:".
    if (rest.empty()) return "No subject";
    return std::string(rest);
}

}  // namespace velmo

/*
 * Builds the composer's texts from values the caller hands in: switches give the fixed names,
 * short concatenations the labels, and the calendar, locale and formatters the times and sizes.
 * timeText and dayText first count calendar days and then pick a date skeleton, which formatted()
 * writes through a cache of formatters shared by all threads. fieldNote and check visit the same
 * friction variant and divide its kinds between them, so a kind added to the variant needs a
 * branch in one of the two, or both return nothing.
 */
#include "ui/composer/composer_wording.hpp"

#include <map>
#include <mutex>
#include <type_traits>
#include <variant>

#include "core/sending/send_friction.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/byte_count_formatter.hpp"
#include "platform/format/date_formatter.hpp"
#include "platform/format/locale.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "ui/search/participant.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {

namespace {

constexpr std::size_t kDraftTitleCharacters = 80;

// Whole days between the two dates' days, counted on the calendar, so a day shortened or
// lengthened by a clock change still counts as one.
std::optional<std::int64_t> daysBetween(const Calendar& calendar, ComposerWording::Date from,
                                        ComposerWording::Date to) {
    const auto first = calendar.dayOfEra(from);
    const auto second = calendar.dayOfEra(to);
    // Either day may be missing. Both callers then take the count as 0, so the date is worded as
    // today.
    if (!first || !second) return std::nullopt;
    return *second - *first;
}

// Finding a skeleton's best pattern costs far more than writing a date, and the composer writes
// its times again at every change of a time tray; callers use a handful of locales and zones.
std::string formatted(std::string_view skeleton, ComposerWording::Date date, const Calendar& calendar,
                      const Locale& locale) {
    static std::mutex lock;
    static std::map<std::string, DateFormatter, std::less<>> formatters;
    // A change of skeleton, locale or time zone leads to a formatter of its own. Entries are not
    // removed, so the map grows with the combinations used.
    std::string key = std::string(skeleton) + ' ' + locale.identifier() + ' ' + calendar.timeZoneID();
    std::optional<DateFormatter> formatter;
    {
        // The formatter is copied out while the lock is held, so string() below runs without the
        // lock and needs no reference into the map.
        std::lock_guard guard(lock);
        if (const auto found = formatters.find(key); found != formatters.end()) formatter = found->second;
    }
    if (!formatter) {
        // Built outside the lock, so a slow first use does not hold up other threads. Two threads
        // may build the same formatter at once; emplace then keeps the entry already there, and
        // each thread writes with its own copy.
        formatter.emplace(skeleton, locale, calendar);
        std::lock_guard guard(lock);
        formatters.emplace(std::move(key), *formatter);
    }
    return formatter->string(date);
}

}  // namespace

std::string_view ComposerWording::title(DraftKind kind) noexcept {
    switch (kind) {
        case DraftKind::new_: return "New mail";
        case DraftKind::reply: return "Reply";
        case DraftKind::forward: return "Forward";
    }
    // Reached only by a value outside the enumerators above. With no default label, compilers can
    // warn when an enumerator is missing from the switch; the two functions below work the same
    // way.
    return "New mail";
}

std::string_view ComposerWording::bodyPlaceholder(DraftKind kind) noexcept {
    switch (kind) {
        case DraftKind::new_: return "Write your mail";
        case DraftKind::reply: return "Write a reply";
        case DraftKind::forward: return "Add a note";
    }
    return "Write your mail";
}

std::string_view ComposerWording::fieldName(ComposerField field) noexcept {
    switch (field) {
        case ComposerField::to: return "To";
        case ComposerField::cc: return "Cc";
        case ComposerField::bcc: return "Bcc";
        case ComposerField::subject: return "Subject";
        case ComposerField::body: return "Message";
    }
    return "Message";
}

std::string ComposerWording::removeLabel(std::string_view shown) { return "Remove " + std::string(shown); }

std::string ComposerWording::chipText(const Participant& recipient) {
    return recipient.name.empty() ? recipient.email : recipient.name;
}

std::string ComposerWording::chipTooltip(const Participant& recipient) {
    return recipient.name.empty() ? recipient.email : recipient.name + " <" + recipient.email + ">";
}

std::string ComposerWording::chipSpokenLabel(const Participant& recipient) {
    return recipient.name.empty() ? recipient.email : recipient.name + ", " + recipient.email;
}

std::string ComposerWording::attachmentSpokenLabel(std::string_view filename, std::string_view size) {
    return std::string(filename) + ", " + std::string(size);
}

std::string ComposerWording::addField(ComposerField field) { return "Add " + std::string(fieldName(field)); }

std::string ComposerWording::quotes(std::string_view name) {
    return "Quotes the mail from " + std::string(name) + ".";
}

std::string ComposerWording::scheduledFor(std::string_view timeText) { return "Scheduled for " + std::string(timeText); }

std::string ComposerWording::remindsYou(std::string_view timeText) {
    return "Reminds you " + std::string(timeText) + " if nobody replies.";
}

std::string ComposerWording::fromButtonLabel(std::string_view address) {
    return "From " + std::string(address) + ", change address";
}

std::string ComposerWording::sendsFrom(std::string_view address) { return "Sends from " + std::string(address); }

std::string ComposerWording::noReplySince(std::string_view dayText) { return "No reply since " + std::string(dayText); }

std::string ComposerWording::sendingIn(std::int64_t seconds) { return "Sending in " + std::to_string(seconds) + " s"; }

std::string ComposerWording::sendingReceiptIn(std::int64_t seconds) {
    return "Sending receipt in " + std::to_string(seconds) + " s";
}

std::string ComposerWording::failure(SendFailureReason reason) { return std::string(failureSentence(reason)); }

std::string ComposerWording::draftTitle(const ComposeDraft& draft) {
    // The signature is not part of this text, so a draft holding nothing else is titled "Draft".
    const std::string text = draft.ownText();
    const auto boundaries = graphemeBoundaries(text);
    // Runs of white space (spaces, tabs, line breaks) fold to one space; none leads or trails.
    std::string folded;
    bool spacePending = false;
    // Two neighbouring boundaries enclose one character, so n boundaries give n - 1 characters.
    // Testing index + 1 < size() avoids the unsigned wrap that size() - 1 would have on an empty
    // list.
    for (std::size_t index = 0; index + 1 < boundaries.size(); ++index) {
        const std::string_view character(text.data() + boundaries[index], boundaries[index + 1] - boundaries[index]);
        if (isWhitespaceCharacter(character)) {
            // A run of white space only notes that a space is owed; it is written when another
            // character follows, so a trailing run leaves nothing. While folded is still empty no
            // space is owed, which drops a leading run.
            spacePending = !folded.empty();
            continue;
        }
        if (spacePending) folded += ' ';
        spacePending = false;
        folded += character;
    }
    if (folded.empty()) return "Draft";
    // The limit applies after folding: 40 letters, a mixed run of white space and 60 more letters
    // keep 40 + 1 + 39 characters.
    return "Draft: " + folded.substr(0, graphemePrefixLength(folded, kDraftTitleCharacters));
}

std::string ComposerWording::bytes(std::int64_t count, const Locale& locale) {
    return ByteCountFormatter(locale, ByteCountFormatter::Zero::bytes).string(count);
}

std::string ComposerWording::timeText(Date date, Date now, const Calendar& calendar, const Locale& locale) {
    // In a skeleton, j stands for the locale's own hour cycle: half past three is "3:30 PM" in
    // en_US and "15:30" in de_DE.
    const std::string time = formatted("jm", date, calendar, locale);
    const auto days = daysBetween(calendar, now, date).value_or(0);
    if (days == 0) return "Today " + time;
    // A weekday is clear for six days only, as the seventh bears today's name again. An earlier
    // day gives a negative count, misses both tests and is written as a date.
    if (days >= 1 && days <= 6) return formatted("EEE", date, calendar, locale) + " " + time;
    const bool sameYear = calendar.component(Calendar::Component::year, date) ==
                          calendar.component(Calendar::Component::year, now);
    return formatted(sameYear ? "MMMd" : "yMMMd", date, calendar, locale) + ", " + time;
}

std::string ComposerWording::dayText(Date date, Date now, const Calendar& calendar, const Locale& locale) {
    // The arguments are the other way round from timeText, so days in the past count upwards. A
    // future date comes out negative and reads "today", like a count of 0.
    const auto days = daysBetween(calendar, date, now).value_or(0);
    if (days < 1) return "today";
    if (days <= 6) return formatted("EEE", date, calendar, locale);
    return formatted("MMMd", date, calendar, locale);
}

std::optional<std::string> ComposerWording::fieldNote(const SendFriction& friction, const Locale& locale) {
    return std::visit(
        [&locale](const auto& found) -> std::optional<std::string> {
            using T = std::decay_t<decltype(found)>;
            if constexpr (std::is_same_v<T, SendFriction::InvalidAddress>) {
                return "\u201c" + found.address + "\u201d doesn\u2019t look like an address.";
            } else if constexpr (std::is_same_v<T, SendFriction::AttachmentsTooLarge>) {
                return "The files are " + bytes(found.total, locale) + ". A mail can carry " +
                       bytes(found.limit, locale) + ".";
            } else if constexpr (std::is_same_v<T, SendFriction::NoRecipients>) {
                return std::string("Add someone to send to.");
            } else {
                return std::nullopt;
            }
        },
        friction.value);
}

std::optional<ComposerWording::Check> ComposerWording::check(const SendFriction& friction) {
    constexpr std::string_view backToDraft = "Back to the draft";
    return std::visit(
        [backToDraft](const auto& found) -> std::optional<Check> {
            using T = std::decay_t<decltype(found)>;
            if constexpr (std::is_same_v<T, SendFriction::MissingAttachment>) {
                // The texts fill Check by position: title, detail, confirm, back. The last two are
                // both plain strings, so swapping them would compile and put the sending text on
                // the way back.
                return Check{"No file is attached.", "Your mail says \u201c" + found.word + "\u201d.", "Send anyway",
                             std::string(backToDraft)};
            } else if constexpr (std::is_same_v<T, SendFriction::ManyRecipients>) {
                const std::string count = std::to_string(found.count);
                return Check{"This reply goes to " + count + " people.", std::nullopt, "Send to all " + count,
                             std::string(backToDraft)};
            } else if constexpr (std::is_same_v<T, SendFriction::EmptySubject>) {
                return Check{"Send without a subject?", std::nullopt, "Send anyway", "Add a subject"};
            } else {
                return std::nullopt;
            }
        },
        friction.value);
}

}  // namespace velmo

std::size_t std::hash<velmo::ComposerWording::Check>::operator()(const velmo::ComposerWording::Check& check) const noexcept {
    // These are the four fields the defaulted == compares, so equal checks hash alike. A field
    // added to Check but not here would make checks that differ only in it collide.
    return velmo::hashFields(check.title, check.detail, check.confirm, check.back);
}

/*
 * Builds the content of a practice thread on demand from its index. `thread` takes the profile,
 * lets an override replace the content outright, and otherwise hands the generated summary to
 * `conversation` for the mustSee stack or to `automatedMail` for the others. Varying details come
 * from `draw` with the index and a key, so nothing is kept between calls. A conversation is built
 * from oldest to newest, because each reply quotes the message before it.
 */
#include <algorithm>
#include <array>
#include <string>

#include "ui/practice/detail/span_of_seconds.hpp"
#include "ui/practice/synthetic_conversation_texts.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_newsletter.hpp"
#include "ui/practice/synthetic_quote_style.hpp"
#include "ui/practice/synthetic_showcase.hpp"

namespace velmo {
namespace {

// Draw keys of thread content; the profile and summary use keys below these.
using detail::spanOfSeconds;

constexpr std::uint64_t kOpeningLineKey = 12;
constexpr std::uint64_t kAttachmentNameKey = 13;
constexpr std::uint64_t kAttachmentSizeKey = 14;
constexpr std::uint64_t kGapKeyBase = 20;   // + k: the gap before message k
constexpr std::uint64_t kTextKeyBase = 30;  // + m: the reply text of message m
// These pin the constants derived from the keys: a changed key or `keyConstant` stops the build
// instead of quietly changing the generated content.
static_assert(SyntheticInbox::keyConstant(kOpeningLineKey) == 0x6a99b4b1f77dd0fcULL);
static_assert(SyntheticInbox::keyConstant(kAttachmentNameKey) == 0x08d12e6b76c84d11ULL);
static_assert(SyntheticInbox::keyConstant(kAttachmentSizeKey) == 0xa708a824f612c926ULL);
static_assert(SyntheticInbox::keyConstant(kGapKeyBase + 1) == 0xfa8cfc37711c2db9ULL);
static_assert(SyntheticInbox::keyConstant(kTextKeyBase) == 0x8a8043bceaba8a76ULL);

constexpr std::array<SyntheticQuoteStyle::Case, 3> kConversationQuoteStyles = {
    SyntheticQuoteStyle::gmail, SyntheticQuoteStyle::appleMail, SyntheticQuoteStyle::outlook};

// The sender of automated mail whose summary names nobody.
constexpr std::string_view kServiceAddress = "notifications@example.com";

// Choice 1 is the line that takes the holder's first name between two pieces of text; if the name
// has no space, `find` gives `npos` and the whole name is used. `choice` must be below the number
// of opening lines.
std::string openingLine(std::size_t choice) {
    using Texts = SyntheticConversationTexts;
    if (choice != 1) return std::string(Texts::openingLines[choice]);
    const std::string_view name = SyntheticInbox::holderName;
    return std::string(Texts::openingLines[1]) + std::string(name.substr(0, name.find(' '))) +
           std::string(Texts::greetingTail);
}

}  // namespace

Participant SyntheticInbox::holder(const Profile& profile) {
    return {std::string(holderName), std::string(accountsTable[static_cast<std::size_t>(profile.account)].address)};
}

SyntheticThread SyntheticInbox::thread(int index) const {
    const Profile generated = profile(index);
    const Participant me = holder(generated);
    const auto found = overrides.find(index);
    if (found != overrides.end() && found->second.kind) {
        // The showcase returns a pointer to a shared const thread, so the caller gets its own
        // copy. The summary and body state steps below don't run for a kind override.
        return *SyntheticShowcase::thread(*found->second.kind, me, date(index));
    }
    const ThreadSummary row = generatedSummary(index, generated);
    SyntheticThread content = generated.stack == StackKind::mustSee ? conversation(row, index, me)
                                                                     : automatedMail(row, index, generated, me);
    if (found != overrides.end() && found->second.bodyState) {
        for (auto& message : content.messages) message.bodyState = *found->second.bodyState;
    }
    return content;
}

SyntheticThread SyntheticInbox::conversation(const ThreadSummary& summary, int index, const Participant& me) const {
    using Texts = SyntheticConversationTexts;
    // At least one message: a count of 0 would make `n - 1` wrap around and leave no newest
    // message to carry the snippet.
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(summary.messageCount, 1));
    const auto draws = [&](std::uint64_t key) { return draw(index, key); };

    // Minutes from each message to the newest: the gaps before messages 1 … n − 1, summed backwards.
    std::vector<double> minutes(n, 0);
    for (std::size_t k = n - 1; k > 0; --k) {
        // Each gap is 9 to 908 minutes. With gaps of 60 before message 1 and 30 before message 2,
        // the minutes are 90, 30, 0.
        minutes[k - 1] = minutes[k] + static_cast<double>(draws(kGapKeyBase + k) % 900 + 9);
    }

    // Nobody to write the others' messages only happens through an override; the service sender
    // stands in for them then.
    const std::vector<Participant> fallback = {Participant{"", std::string(kServiceAddress)}};
    const auto& others = summary.participants.empty() ? fallback : summary.participants;
    const std::size_t step = summary.includesMe ? 2 : 1;

    SyntheticThread thread;
    thread.subject = summary.subject;
    std::vector<std::vector<Participant>> recipients(n);
    std::vector<std::string> ownTexts(n);
    for (std::size_t m = 0; m < n; ++m) {
        // `d` counts back from the newest message. With four messages, the holder included and the
        // last not from them, the holder writes at `d` 3 and 1 and the others at 2 and 0; dividing
        // by `step` turns those into indexes 1 and 0, so no participant is skipped.
        const std::size_t d = n - 1 - m;
        SyntheticThread::Message message;
        message.isFromMe = summary.includesMe && ((d % 2 == 0) == summary.isLastFromMe);
        message.from = message.isFromMe ? me : others[(d / step) % others.size()];
        message.minutesBeforeNewest = minutes[m];

        // Holder first, then the writer removed: mail from others goes to the holder with the rest
        // in Cc, and the holder's own goes to the first participant. If the holder writes and
        // there are no participants, To and Cc stay empty.
        recipients[m].push_back(me);
        recipients[m].insert(recipients[m].end(), summary.participants.begin(), summary.participants.end());
        std::erase(recipients[m], message.from);
        if (const auto& listed = recipients[m]; !listed.empty()) {
            message.to = {listed.front()};
            // Cc shows at most 8 people, while `recipients` keeps the full list for the next
            // message's quote.
            message.cc.assign(listed.begin() + 1, listed.begin() + 1 + std::min<std::ptrdiff_t>(std::ssize(listed) - 1, 8));
        }

        std::string& text = ownTexts[m];
        // Tested before `m == 0`, so a single message gets the snippet rather than an opening
        // line.
        if (m == n - 1) {
            text = summary.snippet;
        } else if (m == 0) {
            text = openingLine(draws(kOpeningLineKey) % Texts::openingLines.size());
        } else {
            const std::uint64_t z = draws(kTextKeyBase + m);
            text = message.isFromMe ? Texts::ownReplies[z % Texts::ownReplies.size()]
                                    : Texts::otherReplies[z % Texts::otherReplies.size()];
        }
        if (!message.isFromMe) text += "\n\n" + message.from.shortName();

        message.text = text;
        if (m > 0) {
            const auto& previous = thread.messages.back();
            // `ownTexts` holds each message without the quote added to it, so a reply quotes one
            // level instead of nesting the whole thread.
            const SyntheticQuoteStyle::Quoted quoted{
                previous.from, recipients[m - 1],
                summary.lastDate - spanOfSeconds(previous.minutesBeforeNewest * 60.0), summary.subject,
                ownTexts[m - 1]};
            // For thread 4, message 1 gets outlook ((4 + 1) % 3 = 2) and message 2 gets gmail.
            const SyntheticQuoteStyle style = kConversationQuoteStyles[(static_cast<std::size_t>(index) + m) % 3];
            message.text = style.reply(text, quoted);
        }
        message.isUnread = m == n - 1 && summary.isUnread;
        thread.messages.push_back(std::move(message));
    }

    if (summary.hasAttachment) {
        const auto& names = Texts::attachmentNames;
        // The newest message carries the file, with a size from 40,000 to 2,039,999 bytes.
        thread.messages.back().files.push_back(
            {std::string(names[draws(kAttachmentNameKey) % names.size()]), "application/octet-stream",
             static_cast<std::int64_t>(draws(kAttachmentSizeKey) % 2'000'000 + 40'000), std::nullopt});
    }
    return thread;
}

SyntheticThread SyntheticInbox::automatedMail(const ThreadSummary& summary, int index, const Profile& profile,
                                              const Participant& me) const {
    const Participant sender = summary.participants.empty() ? Participant{"", std::string(kServiceAddress)}
                                                            : summary.participants.front();
    const bool isLow = profile.stack == StackKind::low;
    SyntheticThread::Message message;
    message.from = sender;
    message.to = {me};
    message.text = summary.subject + "\n\n" + summary.snippet;
    message.html = syntheticMailHTML(sender.name, sender.email, profile.sender, summary.subject, summary.snippet, isLow);
    // Set explicitly because the text opens with the subject, which a preview derived from the
    // body could repeat.
    message.preview = summary.snippet;
    message.isUnread = summary.isUnread;
    message.hasListUnsubscribe = isLow;
    if (summary.hasAttachment) {
        message.files.push_back({isLow ? "Programme.pdf" : "Statement.pdf", "application/pdf",
                                 static_cast<std::int64_t>(draw(index, kAttachmentSizeKey) % 400'000 + 60'000),
                                 std::nullopt});
    }
    return {summary.subject, {std::move(message)}};
}

}  // namespace velmo

/*
 * Computes an invented mailbox from numbers drawn by thread index and key, so a single row can be
 * produced without building the rows before it. baseProfile draws stack, account, flags, sender
 * and spaces and then lays an override on top; profile adds the user's changes from mutations.
 * generatedSummary turns a profile into a list row with text, people and dates, ending with
 * applySentMail. baseProfiles keeps the unmutated profiles for reuse, and profiles copies them
 * before applying mutations. After a change to spaces, adoptSpaces has to run, because the icons,
 * names and membership bits are derived from that list.
 */
#include "ui/practice/synthetic_inbox.hpp"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "ui/practice/detail/span_of_seconds.hpp"
#include "ui/practice/synthetic_conversation_texts.hpp"

namespace velmo {
namespace {

using detail::spanOfSeconds;

// Draw keys; thread content and practice search share the scheme with keys of their own.
constexpr std::uint64_t kProfileKey = 1;
// Each key gives its property a number of its own for the same index. Giving two properties the
// same key would tie them together, and renumbering one reshuffles its values across the mailbox.
constexpr std::uint64_t kSenderKey = 2;
constexpr std::uint64_t kSingleMessageKey = 3;
constexpr std::uint64_t kTemplateKey = 4;
constexpr std::uint64_t kDateJitterKey = 6;
constexpr std::uint64_t kConversationLengthKey = 7;
constexpr std::uint64_t kExtraPeopleKey = 8;
constexpr std::uint64_t kSnoozeKey = 9;
constexpr std::uint64_t kHolderPartKey = 10;
constexpr std::uint64_t kOwnReplyKey = 11;

std::vector<Participant> senderRows(std::initializer_list<std::pair<std::string_view, std::string_view>> rows) {
    std::vector<Participant> result;
    for (const auto& [name, address] : rows) result.push_back({std::string(name), std::string(address)});
    return result;
}

std::vector<SyntheticInbox::Template> templateRows(
    std::initializer_list<std::pair<std::string_view, std::string_view>> rows) {
    std::vector<SyntheticInbox::Template> result;
    for (const auto& [subject, snippet] : rows) result.push_back({std::string(subject), std::string(snippet)});
    return result;
}

// The enumerator's value is the slot, so StackKind has to keep the order must-see, fyi, low. The
// template table and both percentage arrays in baseProfile are laid out that way.
std::size_t stackSlot(StackKind stack) noexcept { return static_cast<std::size_t>(stack); }

// Showcase kinds shown read and with an attachment when the override leaves these open.
bool kindIsRead(SyntheticThreadKind kind) noexcept {
    // Kinds not listed count as unread. The guide kinds are among them, so guide threads start
    // unread and, by the next function, without an attachment.
    switch (kind) {
        case SyntheticThreadKind::englishReplies:
        case SyntheticThreadKind::attachments:
        case SyntheticThreadKind::inlineImages:
        case SyntheticThreadKind::ownDarkScheme:
            return true;
        default:
            return false;
    }
}

bool kindHasAttachment(SyntheticThreadKind kind) noexcept {
    switch (kind) {
        case SyntheticThreadKind::germanReplies:
        case SyntheticThreadKind::attachments:
        case SyntheticThreadKind::invitation:
        case SyntheticThreadKind::longText:
            return true;
        default:
            return false;
    }
}

// The draw is the one baseProfile slices for its own fields. A sample rule that shifts by 16, for
// instance, looks at the very number that decides unread, so its picks would lean towards unread
// threads.
bool ruleMatches(const SyntheticSpace::Rule& rule, const SyntheticInbox::Profile& profile, std::uint64_t draw) {
    return std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, SyntheticSpace::Senders>) {
                // A rule without a sender list takes the whole stack.
                return kind.stack == profile.stack && (!kind.senders || kind.senders->contains(profile.sender));
            } else if constexpr (std::is_same_v<Kind, SyntheticSpace::Sample>) {
                if (kind.stack && *kind.stack != profile.stack) return false;
                // Shifting a 64-bit value by 64 or more is undefined, so such a shift counts as a
                // remainder of 0, which matches whenever percent is above 0. With percent 10,
                // remainders 0 to 9 match.
                return kind.shift < 64 ? (draw >> kind.shift) % 100 < kind.percent : kind.percent > 0;
            } else {
                return false;  // account rules live in the membership's account slots
            }
        },
        rule);
}

}  // namespace

// Splits the rules by what they depend on. Account rules have the same answer for all threads of
// an account, so they become ready-made bits per account; the others are kept with their space's
// bit and tested thread by thread.
SyntheticInbox::Membership::Membership(const std::vector<SyntheticSpace>& spaces) {
    const std::size_t taking = std::min(spaces.size(), kMaxSpaces);
    for (std::size_t j = 0; j < taking; ++j) {
        const auto bit = spaceBit(static_cast<int>(j));
        for (const auto& rule : spaces[j].rules) {
            if (const auto* named = std::get_if<SyntheticSpace::Accounts>(&rule)) {
                for (const int account : named->accounts) {
                    // Several spaces may name one account: spaces 0 and 2 together leave the value
                    // 5 in its slot. Account numbers outside the table are skipped, since they
                    // would index past the array.
                    if (account >= 0 && account < kAccountCount) accounts[static_cast<std::size_t>(account)] |= bit;
                }
            } else {
                // A space with several such rules gets several entries under the same bit, so
                // matching one of them is enough to belong.
                threadRules.push_back({bit, rule});
            }
        }
    }
}

Participant SyntheticInbox::samplePerson(std::string_view name) {
    std::string local;
    for (const char c : name) {
        // Only ASCII capitals are lowered, independent of the locale, and other bytes pass through
        // unchanged. "Ab Cd Ef" becomes "ab.cd.ef".
        local += c == ' ' ? '.' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return {std::string(name), local + "@" + std::string(sampleDomain)};
}

// The list is built once, on first use. Order and length matter: must-see senders are drawn modulo
// its size of 24, so adding a name reassigns most of them, and one template quotes the person at
// position 3.
const std::vector<Participant>& SyntheticInbox::people() {
    static const std::vector<Participant> pool = [] {
        std::vector<Participant> result;
        for (const std::string_view name :
             {"Ada Whitlock", "Benedikt Sauer", "Camille Rousseau", "Daniel Okafor", "Elif Demir", "Felix Brandt",
              "Greta Lindholm", "Hugo Marchetti", "Ines Carvalho", "Jonas Weber", "Keiko Tanabe", "Lars Eriksen",
              "Maya Goldberg", "Nikolai Petrov", "Olivia Hart", "Pablo Serrano", "Quinn Adler", "Rosa Albers",
              "Samuel Boateng", "Tilde Nyberg", "Umar Siddiqui", "Vera Kowalski", "Wim de Vries", "Yara Haddad"}) {
            result.push_back(SyntheticInbox::samplePerson(name));
        }
        return result;
    }();
    return pool;
}

const std::vector<Participant>& SyntheticInbox::services() {
    static const std::vector<Participant> pool = senderRows({
        {"Harbour Bank", "statements@harbourbank.example.com"},
        {"Parcelway", "tracking@parcelway.example.com"},
        {"Northline Rail", "tickets@northline.example.com"},
        {"Eastside Clinic", "appointments@eastsideclinic.example.com"},
        {"Cumulus Cloud", "billing@cumulus.example.com"},
        {"Quiet Notes", "notifications@quietnotes.example.com"},
        {"City Power and Water", "service@citypower.example.com"},
        {"Daybook Calendar", "calendar@daybook.example.com"},
        {"Keel Insurance", "documents@keelinsurance.example.com"},
        {"Folio Docs", "comments@foliodocs.example.com"},
    });
    return pool;
}

// The position of a row has a meaning beyond its name: senders at even positions carry a web
// unsubscribe link, those at odd positions a mail address. A row inserted in the middle swaps this
// for the rows after it.
const std::vector<Participant>& SyntheticInbox::newsletters() {
    static const std::vector<Participant> pool = senderRows({
        {"The Slow Letter", "letter@slowletter.example.com"},
        {"Kiln and Clay", "news@kilnandclay.example.com"},
        {"Fjell Outdoor", "news@fjelloutdoor.example.com"},
        {"Marginalia Books", "readers@marginalia.example.com"},
        {"Morning Brief", "briefing@morningbrief.example.com"},
        {"Saturday Market", "weekly@saturdaymarket.example.com"},
        {"Palette Art Supply", "offers@paletteart.example.com"},
        {"Lantern Cinema", "programme@lanterncinema.example.com"},
        {"Crema Coffee Club", "club@cremacoffee.example.com"},
        {"Type Digest", "digest@typedigest.example.com"},
    });
    return pool;
}

const std::vector<Participant>& SyntheticInbox::senderPool(StackKind stack) {
    switch (stack) {
        case StackKind::mustSee:
            return people();
        case StackKind::fyi:
            return services();
        case StackKind::low:
            break;
    }
    return newsletters();
}

const std::vector<SyntheticInbox::Template>& SyntheticInbox::templates(StackKind stack) {
    // The three lists follow StackKind's order, as stackSlot expects. Building them calls
    // people(), so people() must not call back here while its own list is being initialised.
    static const std::array<std::vector<Template>, 3> table = {
        templateRows({
            {"Contract draft for the studio lease",
             "I marked the two clauses we talked about. Could you look at section four before Thursday?"},
            {"Dinner on Friday?", "We found a table for six at eight. Let me know if that still works for you."},
            {"Notes from today's call", "Thanks for joining. Here is what we agreed on and who takes which part."},
            {"Lisbon flights", "The morning flight is a little cheaper and lands before noon. Shall I book it?"},
            {"Question about invoice 2041", "The total looks right, but the tax line is different from last month."},
            {"Feedback on the proposal", "I read it twice. The opening is strong, the budget part needs one more pass."},
            {"Keys for the new office", "Reception has two sets for us. You can pick yours up any time after ten."},
            {"Quick question about the deck", "Is slide seven meant to come before the timeline, or after it?"},
            {"Budget for the first quarter", "I moved the travel line down and left the rest as it was."},
            {"Photos from the weekend", "A few of these came out well. The one by the harbour is my favourite."},
            {"Can you review this by Thursday?", "It is only four pages. Comments in the document are easiest for me."},
            {"Moving the meeting to three", "The room is free an hour later, which suits everyone better."},
            {"Your talk next month", "We would love to have you. The slot is twenty minutes plus questions."},
            {"Signed copy attached", "Both parties have signed. Please keep this one for your records."},
            {"Welcome to the team", "Your first day is Monday. I will meet you at the entrance at nine."},
            {"Catching up", "It has been a while. Are you around for a coffee next week?"},
            {"Apartment viewing on Saturday", "The agent can show it at eleven. It is the one with the balcony."},
            {"Reference for " + people()[3].shortName(),
             "He asked whether you would be willing to say a few words about his work."},
        }),
        templateRows({
            {"Your statement is ready", "Your monthly statement is now available in your documents."},
            {"Your parcel is out for delivery", "It should arrive today between two and five in the afternoon."},
            {"Booking confirmed: Hamburg to Berlin", "Coach 7, seat 42. Your ticket is attached to this message."},
            {"New sign-in to your account",
             "We noticed a sign-in from a new device. If this was you, there is nothing to do."},
            {"Receipt for your payment", "Thank you. Your payment was received and your plan continues as before."},
            {"Your appointment on Tuesday", "This is a reminder of your appointment at half past nine."},
            {"Invoice available", "Your invoice for this period is ready to view and download."},
            {"Weekly summary", "Three documents changed and two comments are waiting for a reply."},
            {"Your meter reading is due", "Please send your reading by the end of the month."},
            {"Invitation: planning session", "You are invited on Wednesday at ten. Reply to let the organiser know."},
            {"Policy documents updated", "A new version of your policy documents is in your account."},
            {"Someone commented on your document", "There is a new comment on the second page."},
        }),
        templateRows({
            {"This week: five quiet reads", "A short list for a slow evening, with one long essay at the end."},
            {"Autumn layers are here", "New colours in wool and cotton, made to last more than one season."},
            {"New arrivals in the shop", "Twelve new pieces came out of the kiln this week."},
            {"Your month in review", "A look back at what you read, saved and finished."},
            {"Free shipping ends tonight", "Orders placed before midnight ship at no extra cost."},
            {"The briefing for today", "Markets opened flat. Here is what to watch this afternoon."},
            {"What is fresh this week", "Late plums, the first squash and a very good sourdough."},
            {"Now showing", "Four new films this week, and a late screening on Saturday."},
            {"A new roast for cold mornings", "Notes of cocoa and orange peel. Members get it first."},
            {"On margins and white space", "This issue is about the parts of a page nobody looks at."},
            {"Back in stock", "The notebooks you looked at are available again."},
            {"Reading list for the weekend", "Three novels and one book of letters, chosen by our staff."},
        }),
    };
    return table[stackSlot(stack)];
}

SyntheticInbox::Profile SyntheticInbox::baseProfile(int index) const {
    // One 64-bit draw supplies several fields, each reading it from a different shift. The sender
    // has a key of its own.
    const std::uint64_t d = draw(index, kProfileKey);
    Profile profile;
    const std::uint64_t f = d % 100;
    // Of the remainders 0 to 99, 0 to 13 give must-see, 14 to 43 fyi and 44 to 99 low, which is
    // 14, 30 and 56 percent.
    profile.stack = f < 14 ? StackKind::mustSee : f < 44 ? StackKind::fyi : StackKind::low;
    profile.account = accountNumber(static_cast<int>((d >> 8) % 100));
    static constexpr std::uint64_t kUnreadPercent[] = {14, 24, 42};
    static constexpr std::uint64_t kAttachmentPercent[] = {16, 9, 2};
    profile.isUnread = (d >> 16) % 100 < kUnreadPercent[stackSlot(profile.stack)];
    profile.hasAttachment = (d >> 24) % 100 < kAttachmentPercent[stackSlot(profile.stack)];
    profile.isSnoozed = profile.stack != StackKind::low && (d >> 32) % 1000 < 6;
    // The position is taken modulo the pool of this stack. generatedSummary uses it as an index
    // without a check, so stack and sender must change together.
    profile.sender = static_cast<int>(draw(index, kSenderKey) % senderPool(profile.stack).size());
    profile.spaces = membership.accounts[static_cast<std::size_t>(profile.account)];
    // Runs after stack and sender are set, because the rules read both. Bits are added to those
    // the account already brought.
    for (const auto& rule : membership.threadRules) {
        if (ruleMatches(rule.kind, profile, d)) profile.spaces |= rule.bit;
    }
    profile.isGone = false;

    if (overrides.empty()) return profile;
    const auto found = overrides.find(index);
    if (found == overrides.end()) return profile;
    const Override& o = found->second;
    // An overridden thread moves to the must-see stack of the first account. Its sender has to be
    // chosen anew, since the drawn one may belong to another pool: index 30 gives position 6. The
    // spaces found above stay unless spaceCount is set.
    profile.stack = StackKind::mustSee;
    profile.account = 0;
    profile.isSnoozed = false;
    profile.sender = index % static_cast<int>(people().size());
    // An explicit value wins, then the default for the kind; with neither, the drawn value stays.
    // The attachment flag below follows the same order.
    if (o.isUnread) {
        profile.isUnread = *o.isUnread;
    } else if (o.kind) {
        profile.isUnread = !kindIsRead(*o.kind);
    }
    if (o.hasAttachment) {
        profile.hasAttachment = *o.hasAttachment;
    } else if (o.kind) {
        profile.hasAttachment = kindHasAttachment(*o.kind);
    }
    if (o.spaceCount) {
        // In 32 bits: a shift by 16 would overflow the 16-bit set itself.
        const auto taken = std::clamp<std::int64_t>(
            std::min<std::int64_t>(*o.spaceCount, static_cast<std::int64_t>(spaces.size())), 0,
            static_cast<std::int64_t>(kMaxSpaces));
        // Sets the lowest bits, so the thread belongs to the first spaces of the list: 3 gives 7,
        // and 0 gives none.
        profile.spaces = static_cast<std::uint16_t>((std::uint32_t{1} << taken) - 1);
    }
    return profile;
}

// The mutation's values replace the profile's, including the complete set of spaces. Whoever
// creates a mutation must therefore fill in the fields that are not meant to change. Stack,
// account, sender and attachment stay as they were.
SyntheticInbox::Profile SyntheticInbox::mutated(Profile profile, const Mutation& mutation) noexcept {
    profile.isUnread = mutation.isUnread;
    profile.isGone = mutation.isGone;
    profile.spaces = mutation.spaces;
    profile.isSnoozed = mutation.snoozedUntil.has_value();
    return profile;
}

SyntheticInbox::Profile SyntheticInbox::profile(int index) const {
    Profile profile = baseProfile(index);
    if (mutations.empty()) return profile;
    const auto found = mutations.find(index);
    if (found == mutations.end()) return profile;
    return mutated(profile, found->second);
}

std::shared_ptr<const SyntheticInbox::BaseProfiles> SyntheticInbox::baseProfiles() const {
    auto entry = profileMemo.current();
    // The compared values are the inputs of baseProfile, so a new input there has to be compared
    // here and stored below, or an outdated table would be reused. Mutations, now and gap are left
    // out because base profiles do not depend on them.
    if (entry && entry->seed == seed && entry->count == count && entry->spaceCount == spaces.size() &&
        entry->membership == membership && entry->overrides == overrides) {
        return entry;
    }
    auto built = std::make_shared<BaseProfiles>();
    built->seed = seed;
    built->count = count;
    built->spaceCount = spaces.size();
    built->overrides = overrides;
    built->membership = membership;
    // A negative count cast to an unsigned size would ask for an enormous reservation, so it is
    // raised to 0; the loop then adds nothing.
    built->profiles.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) built->profiles.push_back(baseProfile(i));
    entry = std::move(built);
    profileMemo.store(entry);
    return entry;
}

std::vector<SyntheticInbox::Profile> SyntheticInbox::profiles() const {
    // The shared table is copied, because mutations belong to this mailbox and must not show up in
    // the remembered profiles.
    std::vector<Profile> result = baseProfiles()->profiles;
    for (const auto& [index, m] : mutations) {
        // Mutations are stored by index without regard to count, so those outside the table are
        // skipped instead of writing past the vector.
        if (index < 0 || index >= count) continue;
        auto& profile = result[static_cast<std::size_t>(index)];
        profile = mutated(profile, m);
    }
    return result;
}

SyntheticInbox::Date SyntheticInbox::date(int index) const {
    // The jitter stays below 1 and is scaled to 0.8 of a gap, so with a positive gap a higher
    // index is older and neighbours stay more than a fifth of a gap apart. With a gap of 600
    // seconds, index 2 and a draw of 500 give 1200 + 240 + 240 = 1680 seconds before now.
    const double jitter = static_cast<double>(draw(index, kDateJitterKey) % 1000) / 1000.0;
    return now - spanOfSeconds(static_cast<double>(index) * gap + jitter * gap * 0.8 + 240.0);
}

// The caller passes the profile, plain or mutated, and it must belong to this index. Overrides and
// mutations are looked up again here, so sent mail and local state appear even when a base profile
// is handed in.
ThreadSummary SyntheticInbox::generatedSummary(int index, const Profile& profile) const {
    const Override* o = nullptr;
    if (const auto found = overrides.find(index); found != overrides.end()) o = &found->second;
    const Mutation* m = nullptr;
    if (const auto found = mutations.find(index); found != mutations.end()) m = &found->second;

    const Template& chosen = templates(profile.stack)[templateIndex(index, profile.stack)];
    ThreadSummary summary;
    summary.snippet = chosen.snippet;

    Participant sender = senderPool(profile.stack)[static_cast<std::size_t>(profile.sender)];
    if (o && o->senderName) sender.name = *o->senderName;

    std::int64_t messages = 1;
    // Remainders 55 to 99 make a conversation, so 45 percent of must-see threads have 2 to 8
    // messages. Threads in the other stacks have one unless an override says otherwise.
    if (profile.stack == StackKind::mustSee && draw(index, kSingleMessageKey) % 100 >= 55) {
        messages = static_cast<std::int64_t>(draw(index, kConversationLengthKey) % 7) + 2;
    }
    if (o && o->messageCount) messages = *o->messageCount;

    std::int64_t extra = 0;
    if (o && o->participantCount) {
        // The override counts the sender as well: 4 participants mean 3 extra people, while 0 or 1
        // means none.
        extra = std::max<std::int64_t>(*o->participantCount - 1, 0);
    } else if (messages >= 3) {
        extra = static_cast<std::int64_t>(draw(index, kExtraPeopleKey) % 3);
    }
    summary.participants.push_back(std::move(sender));
    const auto& everyone = people();
    for (std::int64_t j = 1; j <= extra; ++j) {
        // Steps of 5 through 24 people visit everyone once before returning to the start, so up to
        // 23 extras are distinct. Sender 22 is joined by 3, then 8.
        const auto person = (static_cast<std::int64_t>(profile.sender) + 5 * j) % static_cast<std::int64_t>(everyone.size());
        summary.participants.push_back(everyone[static_cast<std::size_t>(person)]);
    }

    if (messages >= 2) {
        // Below 30 the holder wrote the last message, from 30 to 69 an earlier one, and from 70 on
        // none. Being last therefore implies being included.
        const std::uint64_t part = draw(index, kHolderPartKey) % 100;
        summary.includesMe = part < 70;
        summary.isLastFromMe = part < 30;
        if (summary.isLastFromMe) {
            // The row shows the newest message, so a conversation ending with the holder needs a
            // reply of theirs in place of the template's snippet.
            const auto& replies = SyntheticConversationTexts::ownReplies;
            summary.snippet = replies[draw(index, kOwnReplyKey) % replies.size()];
        }
    }

    if (o && o->subject) {
        summary.subject = *o->subject;
    } else {
        // The prefix depends on the generated length. Sent mail is added later, so a single
        // message that has been answered keeps its plain subject.
        summary.subject = messages >= 2 ? "Re: " + chosen.subject : chosen.subject;
    }
    summary.id = ThreadID{std::string(accountsTable[static_cast<std::size_t>(profile.account)].id),
                          "thread-" + std::to_string(index)};
    summary.lastDate = date(index);
    summary.spaceIDs = spaceIDs(profile);
    if (profile.isSnoozed) {
        // A time the user chose takes precedence. Otherwise the thread wakes 1 to 120 full hours
        // after now; the added 3600 seconds keep a draw of 0 in the future.
        if (m && m->snoozedUntil) {
            summary.snoozedUntil = m->snoozedUntil;
        } else {
            const auto hours = static_cast<double>(draw(index, kSnoozeKey) % 120);
            summary.snoozedUntil = now + spanOfSeconds(hours * 3600.0 + 3600.0);
        }
    }
    // Once a thread has a mutation, its local state applies whatever the override holds.
    if (m) {
        summary.localState = m->localState;
    } else if (o && o->localState) {
        summary.localState = *o->localState;
    }
    summary.messageCount = messages;
    summary.isUnread = profile.isUnread;
    summary.stack = profile.stack;
    summary.hasAttachment = profile.hasAttachment;
    summary.canUnsubscribe = profile.stack == StackKind::low;
    // Applied last, so that the sent snippet replaces the one chosen above and the sent messages
    // add to the generated count.
    return applySentMail(std::move(summary), index);
}

std::size_t SyntheticInbox::templateIndex(int index, StackKind stack) const {
    return static_cast<std::size_t>(draw(index, kTemplateKey) % templates(stack).size());
}

// The rules of `generatedSummary` and `applySentMail` that set `includesMe`, without the row.
bool SyntheticInbox::sentScopeIncludes(int index, StackKind stack) const {
    // Sending puts a thread of any stack into this scope, so it is tested before the stack is.
    if (!mutations.empty()) {
        const auto found = mutations.find(index);
        if (found != mutations.end() && found->second.sentCount > 0) return true;
    }
    if (stack != StackKind::mustSee) return false;
    // The limits 55 and 70 repeat those in generatedSummary under the same keys. They have to
    // change together, or the sent scope and the rows would disagree about who took part.
    if (draw(index, kSingleMessageKey) % 100 < 55) return false;
    return draw(index, kHolderPartKey) % 100 < 70;
}

ThreadSummary SyntheticInbox::applySentMail(ThreadSummary summary, int index) const {
    const auto found = mutations.find(index);
    // Threads without sent mail come back unchanged. Otherwise 2 messages and a sentCount of 1
    // give 3, and without a sent snippet the previous one stays.
    if (found == mutations.end() || found->second.sentCount <= 0) return summary;
    const Mutation& m = found->second;
    summary.messageCount += m.sentCount;
    summary.includesMe = true;
    summary.isLastFromMe = true;
    if (m.sentSnippet) summary.snippet = *m.sentSnippet;
    return summary;
}

std::vector<std::string> SyntheticInbox::spaceIDs(const Profile& profile) const {
    std::vector<std::string> ids;
    const std::size_t taking = std::min(spaces.size(), kMaxSpaces);
    for (std::size_t j = 0; j < taking; ++j) {
        // Removed spaces are filtered out here while their bits stay in the profile, so the bits
        // of later spaces keep their meaning. Ids come out in the order of the list.
        if ((profile.spaces & spaceBit(static_cast<int>(j))) != 0 && !removedSpaces.contains(spaces[j].id)) {
            ids.push_back(spaces[j].id);
        }
    }
    return ids;
}

// A missing or unknown id gives nullopt, which a caller can tell apart from a bit. A removed space
// is still in the list and keeps its bit.
std::optional<std::uint16_t> SyntheticInbox::spaceBit(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    const int index = spaceIndex(*id);
    if (index < 0) return std::nullopt;
    return spaceBit(index);
}

std::uint16_t SyntheticInbox::spaceBit(int index) noexcept {
    // Index 3 gives 8. An index without a bit gives 0, which adds nothing to a set and matches
    // nothing in a test.
    return index >= 0 && index < static_cast<int>(kMaxSpaces) ? static_cast<std::uint16_t>(1U << index) : 0;
}

void SyntheticInbox::setIcon(Icon icon, const std::string& spaceID) {
    const int index = spaceIndex(spaceID);
    // spaceIcons runs parallel to spaces but is filled by adoptSpaces, so its own size is checked
    // too. The icon inside the space is left alone, which means that another adoptSpaces call
    // undoes this change.
    if (index < 0 || static_cast<std::size_t>(index) >= spaceIcons.size()) return;
    spaceIcons[static_cast<std::size_t>(index)] = icon;
}

void SyntheticInbox::removeSpace(const std::string& spaceID) {
    // The space is marked and not erased, because erasing it would shift the position, and with it
    // the bit, of the spaces behind it.
    if (spaceIndex(spaceID) >= 0) removedSpaces.insert(spaceID);
}

void SyntheticInbox::removeAccount(const std::string& accountID) {
    const auto number = accountNumberOfID(accountID);
    if (!number) return;
    // Generated threads are computed on demand, so their account is just flagged: number 3 sets
    // the value 8. Arrivals are stored rows and are deleted.
    removedAccounts |= static_cast<std::uint16_t>(1U << *number);
    std::erase_if(arrivals, [&](const ThreadSummary& arrival) { return arrival.id.accountID == accountID; });
}

void SyntheticInbox::adoptSpaces() {
    // Trimming comes first, so that icons, names and membership cover the same spaces and each of
    // them has a bit.
    if (spaces.size() > kMaxSpaces) spaces.resize(kMaxSpaces);
    spaceIcons.clear();
    spaceNames.clear();
    for (const auto& space : spaces) {
        spaceIcons.push_back(space.icon);
        spaceNames.push_back(space.name);
    }
    membership = Membership(spaces);
}

void SyntheticInbox::placeGuideThreads() {
    const std::pair<int, SyntheticThreadKind> guides[] = {
        {0, SyntheticThreadKind::guideSpaces},
        {1, SyntheticThreadKind::guideArchive},
        {2, SyntheticThreadKind::guideReply},
    };
    for (const auto& [index, kind] : guides) {
        // An override that is already there keeps its place, so calling this again changes
        // nothing.
        if (overrides.contains(index)) continue;
        Override guide;
        guide.kind = kind;
        // The spaces guide joins the first space if there is one. For the others an explicit 0
        // clears the spaces their draw would have given them.
        guide.spaceCount = kind == SyntheticThreadKind::guideSpaces && !spaces.empty() ? 1 : 0;
        overrides.emplace(index, std::move(guide));
    }
}

std::optional<int> SyntheticInbox::accountNumberOfID(std::string_view accountID) noexcept {
    const auto row = std::find_if(accountsTable.begin(), accountsTable.end(),
                                  [&](const Account& account) { return account.id == accountID; });
    if (row == accountsTable.end()) return std::nullopt;
    // The number is the row's position in the table, the same one used for Profile::account and
    // for the bits in removedAccounts.
    return static_cast<int>(row - accountsTable.begin());
}

int SyntheticInbox::spaceIndex(const std::string& id) const {
    // With duplicate ids the first space wins. Removed spaces are still found, and -1 stands for
    // an unknown id.
    const auto found = std::find_if(spaces.begin(), spaces.end(), [&](const SyntheticSpace& space) { return space.id == id; });
    return found == spaces.end() ? -1 : static_cast<int>(found - spaces.begin());
}

}  // namespace velmo

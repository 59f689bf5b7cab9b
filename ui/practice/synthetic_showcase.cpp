/*
 * Supplies the sample threads of the practice mailbox, built fresh or shared from a process-wide
 * cache. A cached request looks up kind, holder and instant, and on a miss runs `make`, whose
 * switch picks the builder for the kind. Scripted conversations go through the overload that takes
 * turns, which works out times, recipients and quoted text from the whole list of turns. Callers
 * on several threads may share the cache, whose mutex covers lookups and stores but not builds.
 */
#include "ui/practice/synthetic_showcase.hpp"

#include <algorithm>

#include "platform/hash/hash_fields.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/practice/detail/span_of_seconds.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_newsletter.hpp"

namespace velmo::SyntheticShowcase {
namespace {

using detail::spanOfSeconds;

// A one-message thread of a sample newsletter.
SyntheticThread newsletterThread(SyntheticNewsletter newsletter, const Participant& me, bool isUnread) {
    return {std::string(SyntheticNewsletters::subject(newsletter)),
            {SyntheticNewsletters::message(newsletter, me, 0, isUnread)}};
}

// Works on its own copy of the thread. Messages run from oldest to newest, so `onlyTheLast` marks
// the newest one; the check for an empty thread is needed because `back()` on an empty vector is
// undefined.
SyntheticThread withBodyStates(SyntheticThread thread, MessageBodyState state, bool onlyTheLast) {
    if (onlyTheLast) {
        if (!thread.messages.empty()) thread.messages.back().bodyState = state;
    } else {
        for (auto& message : thread.messages) message.bodyState = state;
    }
    return thread;
}

}  // namespace

// Each field mixed in here is also compared by `==`, so equal keys hash alike. Hashing something
// that `==` ignores would make lookups miss existing entries.
std::size_t CacheKeyHash::operator()(const CacheKey& key) const noexcept {
    std::size_t seed = 0;
    hashInto(seed, key.kind);
    hashInto(seed, key.me);
    hashInto(seed, key.newest.time_since_epoch().count());
    return seed;
}

std::shared_ptr<const SyntheticThread> Cache::thread(const CacheKey& key,
                                                     const std::function<SyntheticThread()>& build) {
    {
        const std::lock_guard guard(lock_);
        if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
    }
    // If `build` throws, nothing has been stored and no lock is held, so the next call for the key
    // simply builds again.
    auto built = std::make_shared<const SyntheticThread>(build());
    const std::lock_guard guard(lock_);
    // Replacing an entry does not invalidate the thread an earlier caller received, since that
    // caller shares its ownership.
    entries_.insert_or_assign(key, built);
    return built;
}

std::size_t Cache::size() const {
    const std::lock_guard guard(lock_);
    return entries_.size();
}

std::string shortcutLabel(const ShortcutAction& action) {
    const auto stroke = Shortcuts::stroke(action);
    return stroke ? stroke->hint() : std::string();
}

const std::vector<Participant>& people() { return SyntheticInbox::people(); }

Participant person(std::string_view name) {
    const auto& everyone = people();
    const auto found = std::find_if(everyone.begin(), everyone.end(),
                                    [&](const Participant& candidate) { return candidate.name == name; });
    // Names must match exactly, and the first match wins.
    return found != everyone.end() ? *found : SyntheticInbox::samplePerson(name);
}

Cache& cache() {
    // Built at the first call; the language makes this initialization safe when several threads
    // arrive at once.
    static Cache shared;
    return shared;
}

std::shared_ptr<const SyntheticThread> thread(SyntheticThreadKind kind, const Participant& me, Date newest) {
    // Capturing by reference is enough because the cache calls the closure before it returns and
    // does not keep it.
    return cache().thread({kind, me, newest}, [&] { return make(kind, me, newest); });
}

SyntheticThread make(SyntheticThreadKind kind, const Participant& me, Date newest) {
    using Kind = SyntheticThreadKind;
    switch (kind) {
    case Kind::conversation: return dinnerThread(me, newest);
    case Kind::longThread: return workshopThread(me, newest);
    case Kind::newsletter: return newsletterThread(SyntheticNewsletter::digest, me, true);
    case Kind::mixed: return orderThread(me, newest);
    case Kind::germanReplies: return leaseDraftThread(me, newest);
    case Kind::englishReplies: return proposalThread(me, newest);
    case Kind::attachments: return signedCopyThread(me);
    case Kind::invitation: return newsletterThread(SyntheticNewsletter::invitation, me, true);
    case Kind::inlineImages: return newsletterThread(SyntheticNewsletter::saleInline, me, false);
    case Kind::ownDarkScheme: return newsletterThread(SyntheticNewsletter::ownDarkScheme, me, false);
    case Kind::partial:
        // The three body-state kinds share one builder and differ in subject and marking: here all
        // messages lack their body, while the next two kinds mark only the newest message.
        return withBodyStates(keysThread("Keys for the new office", me, newest), MessageBodyState::none, false);
    case Kind::loadingBody:
        return withBodyStates(keysThread("Notes from today's call", me, newest), MessageBodyState::loading, true);
    case Kind::failedBody:
        return withBodyStates(keysThread("Budget for the first quarter", me, newest), MessageBodyState::failed, true);
    case Kind::longText: return agendaThread(me);
    case Kind::largeThread: return annualReportThread(me, newest);
    case Kind::guideSpaces:
    case Kind::guideArchive:
    case Kind::guideReply: return guideThread(kind, me);
    }
    // Reached only by a value outside the cases above. With no `default` label, a compiler can
    // still warn when a new kind has no case.
    return guideThread(Kind::guideReply, me);
}

SyntheticThread thread(std::string_view subject, const Participant& me, Date newest, const std::vector<Turn>& turns) {
    // Everyone: the other senders at their first appearance, then the holder.
    std::vector<Participant> everyone;
    // Collected before any message is built, so someone who first writes in the third turn is
    // already a recipient of the first.
    for (const auto& turn : turns) {
        if (turn.from && std::find(everyone.begin(), everyone.end(), *turn.from) == everyone.end()) {
            everyone.push_back(*turn.from);
        }
    }
    everyone.push_back(me);

    // The first turn's own gap is never counted.
    double span = 0;
    for (std::size_t k = 1; k < turns.size(); ++k) span += turns[k].minutesAfterPrevious;

    SyntheticThread thread;
    thread.subject = std::string(subject);
    std::optional<SyntheticQuoteStyle::Quoted> previous;
    double elapsed = 0;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const Turn& turn = turns[k];
        if (k > 0) elapsed += turn.minutesAfterPrevious;
        SyntheticThread::Message message;
        message.from = turn.from.value_or(me);
        message.isFromMe = !turn.from;
        // With gaps of 30 and 90 minutes after the first turn, `span` is 120 and the three
        // messages get 120, 90 and 0. Both sums add the same gaps in the same order, so the last
        // is exactly 0. A quote of the second is dated 60 × 90 = 5400 seconds before `newest`.
        message.minutesBeforeNewest = span - elapsed;

        std::vector<Participant> recipients;
        std::copy_if(everyone.begin(), everyone.end(), std::back_inserter(recipients),
                     [&](const Participant& p) { return p != message.from; });
        // Empty when the holder is the only participant; `front()` would then be undefined, so
        // such a message keeps no recipients. Otherwise the first goes to To and the rest to Cc:
        // among A, B and the holder, a message from A goes to B with the holder in Cc.
        if (!recipients.empty()) {
            message.to = {recipients.front()};
            message.cc.assign(recipients.begin() + 1, recipients.end());
        }

        if (previous) {
            // `previous` still describes the turn before this one, as it is replaced only after
            // the text is made.
            message.text = turn.style.reply(turn.own, *previous, turn.signature);
        } else {
            message.text = turn.signature ? turn.own + "\n\n" + *turn.signature : turn.own;
        }
        // The next reply quotes these own words alone, never a signature or older history.
        previous = SyntheticQuoteStyle::Quoted{message.from, std::move(recipients),
                                               newest - spanOfSeconds(60.0 * message.minutesBeforeNewest),
                                               k == 0 ? std::string(subject) : "Re: " + std::string(subject),
                                               turn.own};
        message.isUnread = turn.isUnread && turn.from.has_value();
        message.files = turn.files;
        thread.messages.push_back(std::move(message));
    }
    return thread;
}

}  // namespace velmo::SyntheticShowcase

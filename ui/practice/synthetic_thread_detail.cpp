/*
 * Turns made-up thread content into the shapes a mail view reads: a summary row, a full detail
 * with bodies and attachments, and the bytes of an inline picture. The detail and picture lookups
 * first map the thread ID to an index with threadIndex, then call thread to get the content anew.
 * The summary instead takes messages from its caller, oldest first, and lays the user's recorded
 * mutations and sent mail over them. Nothing is stored here, so a changed override or mutation
 * shows at the next call.
 */
#include <algorithm>
#include <string>

#include "core/content/conversation_text.hpp"
#include "platform/text/decimal_integer.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/practice/detail/span_of_seconds.hpp"
#include "ui/practice/synthetic_gradient_png.hpp"
#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {
namespace {

using detail::spanOfSeconds;

// Counted in grapheme clusters, so an "e" with a combining accent is one character and is not
// split; the snippet can take more than 160 bytes.
constexpr std::size_t kSnippetLength = 160;  // characters

// The newest message's own text on one line: quoted history cut off, lines trimmed and joined.
std::string snippetOf(const SyntheticThread::Message& newest, const std::string& subject) {
    std::string snippet;
    if (newest.preview) {
        snippet = *newest.preview;
    } else {
        // A message without text counts as empty and gives an empty snippet.
        const auto own = ConversationTextRule::conversationText(newest.text.value_or(""), subject).text;
        for (const std::string_view piece : splitText(own, '\n')) {
            const std::string_view line = trimSpacesAndTabs(piece);
            if (line.empty()) continue;
            // The space goes in only between kept lines: "  First line\t\n\n second  " becomes
            // "First line second".
            if (!snippet.empty()) snippet += ' ';
            snippet += line;
        }
    }
    snippet.resize(graphemePrefixLength(snippet, kSnippetLength));
    return snippet;
}

}  // namespace

std::optional<int> SyntheticInbox::threadIndex(std::string_view threadID) const noexcept {
    constexpr std::string_view prefix = "thread-";
    if (!threadID.starts_with(prefix)) return std::nullopt;
    // The parser accepts a sign, so "thread-+2" names thread 2, while "thread--1" is parsed and
    // then refused as negative.
    const auto number = decimalInteger(threadID.substr(prefix.size()));
    // The range check comes before the cast, so the number is sure to fit an int. With a count of
    // 3, "thread-2" is the last valid ID.
    if (!number || *number < 0 || *number >= count) return std::nullopt;
    return static_cast<int>(*number);
}

ThreadSummary SyntheticInbox::summary(const std::string& subject, const std::vector<SyntheticThread::Message>& messages,
                                      int index) const {
    const Profile generated = profile(index);
    // Stays null when the user has done nothing to this thread, and the state then comes from the
    // messages.
    const Mutation* mutation = nullptr;
    if (const auto found = mutations.find(index); found != mutations.end()) mutation = &found->second;

    ThreadSummary summary;
    summary.id = ThreadID{std::string(accountsTable[static_cast<std::size_t>(generated.account)].id),
                          "thread-" + std::to_string(index)};
    // "Plans" with two messages becomes "Re: Plans", and "Re: Plans" stays as it is. The check is
    // exact, including case and the space.
    summary.subject = messages.size() >= 2 && !subject.starts_with("Re: ") ? "Re: " + subject : subject;
    if (!messages.empty()) summary.snippet = snippetOf(messages.back(), subject);
    // Walking from the newest message back lists the latest sender first, each once. Messages from
    // Bo, Ada, Ada and the holder give Ada, Bo, with the holder shown by includesMe alone.
    for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
        if (message->isFromMe) {
            summary.includesMe = true;
        } else if (std::find(summary.participants.begin(), summary.participants.end(), message->from) ==
                   summary.participants.end()) {
            summary.participants.push_back(message->from);
        }
    }
    summary.isLastFromMe = !messages.empty() && messages.back().isFromMe;
    summary.lastDate = date(index);
    summary.messageCount = static_cast<std::int64_t>(messages.size());
    // A mutation decides the read state even if some message is still marked unread.
    summary.isUnread = mutation ? mutation->isUnread
                                : std::any_of(messages.begin(), messages.end(),
                                              [](const SyntheticThread::Message& m) { return m.isUnread; });
    summary.stack = generated.stack;
    summary.hasAttachment = std::any_of(messages.begin(), messages.end(), [](const SyntheticThread::Message& m) {
        return std::any_of(m.files.begin(), m.files.end(), [](const SyntheticThread::File& f) { return !f.contentID; });
    });
    summary.spaceIDs = spaceIDs(generated);
    if (mutation) {
        summary.snoozedUntil = mutation->snoozedUntil;
        summary.localState = mutation->localState;
    }
    // Must come last: it adds sent replies to the finished summary, and the assignments above
    // would overwrite its count and snippet.
    return applySentMail(std::move(summary), index);
}

std::optional<ThreadDetail> SyntheticInbox::detail(const ThreadID& id,
                                                   const std::map<std::string, MessageBodyState>& bodyStates) const {
    const auto index = threadIndex(id.threadID);
    if (!index) return std::nullopt;
    const SyntheticThread content = thread(*index);
    const Date newest = date(*index);

    ThreadDetail detail;
    detail.id = id;
    const std::string prefix = "message-" + std::to_string(*index) + "-";
    for (std::size_t k = 0; k < content.messages.size(); ++k) {
        const auto& message = content.messages[k];
        MessageSummary summary;
        summary.id = prefix + std::to_string(k);
        // IDs in the map that belong to no message of this thread have no effect.
        const auto given = bodyStates.find(summary.id);
        summary.bodyState = given == bodyStates.end() ? message.bodyState : given->second;
        summary.from = message.from;
        summary.to = message.to;
        summary.cc = message.cc;
        summary.date = newest - spanOfSeconds(message.minutesBeforeNewest * 60.0);
        summary.isFromMe = message.isFromMe;
        summary.isUnread = message.isUnread;
        summary.hasListUnsubscribe = message.hasListUnsubscribe;
        // Practice mail stands for mail Gmail received signed by its sender's domain, which its
        // Authentication-Results vouch for as on real mail; the holder's own sent copies carry none.
        summary.isSignedBySender = !message.isFromMe;
        // Tests the state after the replacement above, so a given state can withhold a body. A
        // message that is not loaded has no entry in bodies.
        if (summary.bodyState == MessageBodyState::loaded) {
            detail.bodies.emplace(summary.id, MessageContent{message.html, message.text});
        }
        for (std::size_t j = 0; j < message.files.size(); ++j) {
            const auto& file = message.files[j];
            // File IDs start again at "file-0" in each message, so a file is identified only
            // together with its message ID.
            detail.attachments.push_back({summary.id, "file-" + std::to_string(j), file.name, file.mimeType, file.size,
                                          file.contentID, file.contentID.has_value()});
        }
        // The move empties the summary, so it has to follow the uses of its ID for bodies and
        // attachments.
        detail.messages.push_back(std::move(summary));
    }
    return detail;
}

std::optional<std::vector<std::uint8_t>> SyntheticInbox::inlineImage(std::string_view contentID,
                                                                     std::string_view threadID) const {
    const auto index = threadIndex(threadID);
    if (!index) return std::nullopt;
    const SyntheticThread content = thread(*index);
    for (const auto& message : content.messages) {
        for (const auto& file : message.files) {
            // A file without a content ID compares unequal to any text, so ordinary attachments
            // are passed over.
            if (file.contentID == contentID) return syntheticInlineImagePNG(contentID);
        }
    }
    return std::nullopt;
}

}  // namespace velmo

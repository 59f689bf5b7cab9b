/*
 * Builds the messages of the reading pane from a loaded thread. messages pairs each summary with
 * its body and files by id; message then picks the mode and with it one of three contents:
 * missing, a whole document, or a conversation whose text is cut into paragraphs and quotes by
 * blocks. Links are found block by block, and one set of tracked addresses is passed along so that
 * the count covers the whole message.
 */
#include "ui/reading/thread_message.hpp"

#include <unordered_map>
#include <utility>

#include "core/content/conversation_text.hpp"
#include "core/content/link_tracking.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

namespace velmo::ThreadMessageRule {
namespace {

bool messageIsBlank(std::string_view line) {
    return trimWhitespaceAndNewlines(line).empty();
}

// What one found address became: its target and, when tracking was cleaned off, the address as
// counted; none when it is no link. A text repeats its addresses, so each is parsed and cleaned once.
struct CachedLinkTarget {
    std::string target;
    std::optional<std::string> tracked;
};
using LinkTargetCache = std::unordered_map<std::string, std::optional<CachedLinkTarget>>;

LinkedText messageLinkedText(std::string text, std::set<std::string>& trackedLinks, LinkTargetCache& cache);

// Ends a run of lines of one kind: drops blank lines at both ends, joins the rest with line breaks
// and adds it as one block. A run of blank lines alone adds nothing. The run is cleared either
// way, ready for the next kind.
void messageCloseRun(std::vector<std::string_view>& run, bool quote, std::vector<TextBlock>& blocks,
                     std::set<std::string>& trackedLinks, LinkTargetCache& cache) {
    std::size_t first = 0;
    std::size_t last = run.size();
    while (first < last && messageIsBlank(run[first])) ++first;
    while (last > first && messageIsBlank(run[last - 1])) --last;
    if (first < last) {
        std::string joined;
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) joined += '\n';
            joined += run[i];
        }
        blocks.push_back(
            TextBlock{quote ? TextBlock::Kind::quote : TextBlock::Kind::paragraph,
                      messageLinkedText(std::move(joined), trackedLinks, cache)});
    }
    run.clear();
}

// Lower-cased so that "HTTPS" compares equal to "https"; empty when the address has no scheme.
std::string lowercasedScheme(const Url& url) {
    return url.scheme() ? asciiLowercased(*url.scheme()) : std::string();
}

}  // namespace

// Built on the first call and shared from then on; C++ runs the initialization of a local static
// once even with several threads.
const LinkDetector& linkDetector() {
    static const LinkDetector detector;
    return detector;
}

MessageMode mode(const MessageSummary& summary, const std::optional<MessageContent>& content) {
    MessageModeRule::Input input;
    input.sender = summary.from ? summary.from->email : std::string();
    input.recipientCount = static_cast<std::int64_t>(summary.recipientCount());
    input.hasListUnsubscribe = summary.hasListUnsubscribe;
    input.precedence = summary.precedence;
    if (content) input.html = content->html;
    const MessageMode decided = MessageModeRule::mode(input);
    // The rule's own verdict stands for a document, or when there is no body to look at.
    if (decided == MessageMode::document || !content) return decided;
    // A conversation needs text to show: if the text is absent or blank and there is HTML, the
    // message becomes a document instead. With neither, it stays a conversation.
    const bool textIsEmpty = trimWhitespaceAndNewlines(content->text.value_or("")).empty();
    const bool hasHTML = content->html && !content->html->empty();
    return textIsEmpty && hasHTML ? MessageMode::document : MessageMode::conversation;
}

namespace {

LinkedText messageLinkedText(std::string owned, std::set<std::string>& trackedLinks, LinkTargetCache& cache) {
    LinkedText result{std::move(owned), {}};
    const std::string_view text = result.text;
    // A text without any of these marks skips the detector, so a bare "example.org" gets no link.
    if (text.find("://") == std::string_view::npos && text.find('@') == std::string_view::npos &&
        text.find("www.") == std::string_view::npos) {
        return result;
    }
    for (const DetectedLink& found : linkDetector().links(text)) {
        auto cached = cache.find(found.url);
        if (cached == cache.end()) {
            // Stays empty for an address that does not parse or has another scheme; the empty
            // result is cached too, so a repeat is not parsed again.
            std::optional<CachedLinkTarget> target;
            if (const auto url = Url::parse(found.url)) {
                const std::string scheme = lowercasedScheme(*url);
                if (scheme == "mailto") {
                    target = CachedLinkTarget{url->text(), std::nullopt};
                } else if (scheme == "http" || scheme == "https") {
                    const auto cleaned = LinkTracking::clean(*url);
                    target = CachedLinkTarget{cleaned.url.text(),
                                              cleaned.isChanged() ? std::optional(url->text()) : std::nullopt};
                }
            }
            cached = cache.emplace(found.url, std::move(target)).first;
        }
        if (!cached->second) continue;
        // The set holds addresses as they were before cleaning, so the same tracked link twice in
        // a message counts once.
        if (cached->second->tracked) trackedLinks.insert(*cached->second->tracked);
        result.links.push_back({found.begin, found.end, cached->second->target});
    }
    return result;
}

}  // namespace

LinkedText linkedText(std::string_view text, std::set<std::string>& trackedLinks) {
    LinkTargetCache cache;
    return messageLinkedText(std::string(text), trackedLinks, cache);
}

std::vector<TextBlock> blocks(std::string_view text, std::set<std::string>& trackedLinks) {
    const std::string unified = [&] {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Drops only a carriage return that a line feed follows; a lone one stays in its line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += text[i];
        }
        return out;
    }();
    std::vector<TextBlock> result;
    // Lines are views into `unified`, which outlives them.
    std::vector<std::string_view> run;
    LinkTargetCache cache;
    bool runIsQuote = false;
    for (const std::string_view line : splitText(unified, '\n')) {
        // Only spaces may stand before '>'; after a tab the line counts as plain text.
        const auto content = line.find_first_not_of(' ');
        const bool quote = content != std::string_view::npos && line[content] == '>';
        // Blank lines do not end a paragraph run: "a", "", "b" become one block. They do end a
        // quote, as they are not quote lines themselves, while a line with just '>' keeps it
        // going.
        if (!run.empty() && quote != runIsQuote) messageCloseRun(run, runIsQuote, result, trackedLinks, cache);
        runIsQuote = quote;
        if (quote) {
            // Takes off one '>' and at most one space, so "> > hi" leaves "> hi" and the deeper
            // level stays visible in the text.
            std::string_view rest = line.substr(content + 1);
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            run.push_back(rest);
        } else {
            run.push_back(line);
        }
    }
    if (!run.empty()) messageCloseRun(run, runIsQuote, result, trackedLinks, cache);
    return result;
}

std::vector<TextBlock> blocks(std::string_view text) {
    std::set<std::string> trackedLinks;
    return blocks(text, trackedLinks);
}

std::string preview(std::string_view text, std::optional<std::string_view> subject, std::string_view fallback) {
    std::vector<std::string_view> kept;
    const std::string unified = unifiedLineBreaks(text);
    for (const std::string_view raw : splitText(unified, '\n')) {
        const std::string_view line = trimSpacesAndTabs(raw);
        if (line.empty() || line.front() == '>') continue;
        kept.push_back(line);
    }
    // Only an exact match on the first kept line is dropped, so a subject repeated further down
    // stays.
    if (subject && !kept.empty() && kept.front() == *subject) kept.erase(kept.begin());
    std::string joined;
    for (const std::string_view line : kept) {
        if (!joined.empty()) joined += ' ';
        joined += line;
        // Once the text holds more characters than a preview shows, the rest cannot change them.
        if (joined.size() > 4 * ThreadMessage::kPreviewLength &&
            graphemePrefixLength(joined, ThreadMessage::kPreviewLength) < joined.size()) {
            break;
        }
    }
    // A text of blank and quoted lines alone ends here.
    if (joined.empty()) return std::string(fallback);
    // Cuts at a grapheme boundary, so no visible character is split.
    joined.resize(graphemePrefixLength(joined, ThreadMessage::kPreviewLength));
    return joined;
}

std::map<std::string, std::vector<AttachmentSummary>> filesByMessage(
    const std::vector<AttachmentSummary>& attachments) {
    std::map<std::string, std::vector<AttachmentSummary>> grouped;
    for (const auto& attachment : attachments) grouped[attachment.messageID].push_back(attachment);
    return grouped;
}

ThreadMessage message(const MessageSummary& summary, std::size_t index, std::size_t count,
                      const std::optional<MessageContent>& content, std::vector<AttachmentSummary> files,
                      std::string_view subject, std::string_view snippet) {
    ThreadMessage message;
    message.id = summary.id;
    message.position = static_cast<int>(index) + 1;
    message.summary = summary;
    message.files = std::move(files);
    // Just the last message may borrow the thread's snippet: of three, index 2 gets it and 0 and 1
    // fall back to an empty preview.
    const std::string_view fallback = index + 1 == count ? snippet : std::string_view();
    message.mode = mode(summary, content);

    // A body marked loaded but absent is reported as none; other states pass through unchanged.
    if (summary.bodyState != MessageBodyState::loaded || !content) {
        message.content = ThreadMessage::Missing{
            summary.bodyState == MessageBodyState::loaded ? MessageBodyState::none : summary.bodyState};
        message.preview = std::string(fallback);
    } else if (message.mode == MessageMode::document) {
        message.preview = preview(content->text.value_or(""), subject, fallback);
        message.content = ThreadMessage::Document{*content};
    } else {
        const std::string plain = content->text.value_or("");
        const ConversationText conversation = ConversationTextRule::conversationText(plain, subject);
        std::set<std::string> tracked;
        ThreadMessage::Conversation own{blocks(conversation.text, tracked), std::nullopt};
        // The whole text is kept only if something was cut, so an empty full means no quoted
        // history or signature was removed.
        if (conversation.removedQuotedHistory || conversation.removedSignature) own.full = plain;
        message.preview = preview(conversation.text, std::nullopt, fallback);
        message.trackedLinkCount = static_cast<int>(tracked.size());
        message.content = std::move(own);
    }
    return message;
}

// Attachments with a content id are left out, so they do not appear among a message's files.
std::map<std::string, std::vector<AttachmentSummary>> filesByMessage(const ThreadDetail& detail) {
    std::vector<AttachmentSummary> files;
    for (const auto& attachment : detail.attachments) {
        if (!attachment.contentID) files.push_back(attachment);
    }
    return filesByMessage(files);
}

std::vector<ThreadMessage> messages(const ThreadDetail& detail, std::string_view subject, std::string_view snippet) {
    auto grouped = filesByMessage(detail);
    std::vector<ThreadMessage> result;
    result.reserve(detail.messages.size());
    for (std::size_t i = 0; i < detail.messages.size(); ++i) {
        const MessageSummary& summary = detail.messages[i];
        std::optional<MessageContent> content;
        // A body that is not in the map leaves content empty, which message turns into Missing.
        if (const auto found = detail.bodies.find(summary.id); found != detail.bodies.end()) content = found->second;
        std::vector<AttachmentSummary> files;
        // grouped is a local copy, so the files can be moved out without touching detail.
        if (auto group = grouped.find(summary.id); group != grouped.end()) files = std::move(group->second);
        result.push_back(message(summary, i, detail.messages.size(), content, std::move(files), subject, snippet));
    }
    return result;
}

}  // namespace velmo::ThreadMessageRule

/*
 * Collects what may be wrong with a draft before it leaves, as a list of findings in a fixed
 * order. No finding ends the run, so the caller sees them together and decides which ones stop the
 * send. The address check and the word search walk text by grapheme cluster, so a character of
 * several bytes is judged whole. The word search first asks ownLines for the user's lines, so a
 * word in quoted or forwarded text raises no warning.
 */
#include "core/sending/send_checks.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/content/mime_encoding.hpp"
#include "core/sending/send_limits.hpp"
#include "core/store/draft.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Lower case, composed, as the lowered words found in a text are compared.
constexpr std::array<std::string_view, 17> kAttachmentWords = {
    "attached",   "attachment",  "attachments", "attaching", "enclosed",   "anhang",
    "anh\u00e4nge", "anh\u00e4ngen", "angeh\u00e4ngt", "angeh\u00e4ngte", "angeh\u00e4ngten", "anbei",
    "beigef\u00fcgt", "beigef\u00fcgte", "beigef\u00fcgten", "angef\u00fcgt", "beiliegend",
};

// Compared with the whole line, so "--  " with two spaces does not end the user's text.
constexpr std::array<std::string_view, 3> kEndOfOwnText = {"-- ", "--", "---------- Forwarded message ---------"};

bool isAttachmentWord(std::string_view word) {
    // Composing after lowering lets a typed "a" plus combining diaeresis match the single
    // character in the list.
    const std::string lowered = composed(lowercased(word));
    return std::find(kAttachmentWords.begin(), kAttachmentWords.end(), lowered) != kAttachmentWords.end();
}

std::vector<MailAddress> recipientsOf(const Draft& draft) {
    std::vector<MailAddress> recipients = draft.to;
    recipients.insert(recipients.end(), draft.cc.begin(), draft.cc.end());
    recipients.insert(recipients.end(), draft.bcc.begin(), draft.bcc.end());
    return recipients;
}

// Builds the finding inside the list: g++ 12 at -O2 warns that a moved-from temporary finding
// may be used uninitialised.
template <class Case>
void note(std::vector<SendFriction>& found, Case finding) {
    found.emplace_back().value.template emplace<Case>(std::move(finding));
}

}  // namespace

std::vector<SendFriction> SendChecks::friction(const Draft& draft, const std::vector<std::int64_t>& attachmentBytes,
                                               const SendLimits& limits, std::optional<std::int64_t> sentTextBytes) {
    std::vector<SendFriction> found;
    const std::vector<MailAddress> recipients = recipientsOf(draft);
    if (recipients.empty()) {
        note(found, SendFriction::NoRecipients{});
    } else {
        for (const MailAddress& recipient : recipients) {
            if (!isPlausibleAddress(recipient.email)) note(found, SendFriction::InvalidAddress{recipient.email});
        }
    }

    const std::string_view text = draft.bodyText ? std::string_view(*draft.bodyText) : std::string_view();
    // The text size counts too, so the reported total, which covers the files alone, can lie below
    // the reported limit.
    if (!limits.allows(attachmentBytes, sentTextBytes.value_or(static_cast<std::int64_t>(text.size())))) {
        note(found, SendFriction::AttachmentsTooLarge{.total = totalBytes(attachmentBytes),
                                                      .limit = limits.maxAttachmentBytes});
    }

    if (!draft.subject || trimWhitespaceAndNewlines(*draft.subject).empty()) {
        note(found, SendFriction::EmptySubject{});
    }

    // Either list is enough to silence the warning: a file that could not be measured is named in
    // the draft but may have no size.
    if (draft.attachments.empty() && attachmentBytes.empty()) {
        if (std::optional<std::string> word = attachmentMention(text)) {
            note(found, SendFriction::MissingAttachment{std::move(*word)});
        }
    }

    // Counts To, Cc and Bcc entries together, repeats included: ten pass, eleven are noted.
    if (draft.kind == DraftKind::reply && recipients.size() > static_cast<std::size_t>(manyRecipients)) {
        note(found, SendFriction::ManyRecipients{static_cast<int>(recipients.size())});
    }
    return found;
}

bool SendChecks::isPlausibleAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = address.substr(at + 1);
    // An address ending in "@" has an empty domain; the search for a dot fails first and keeps
    // front() and back() from being called on it.
    if (domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.') return false;

    const std::vector<std::size_t> boundaries = graphemeBoundaries(address);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character = address.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (isWhitespaceCharacter(character) || character == "," || character == ";" || character == "<" ||
            character == ">") {
            return false;
        }
    }
    // Catches what the rules above let through, such as ann@example..com.
    return MIMEEncoding::addrSpec(address).has_value();
}

std::optional<std::string> SendChecks::attachmentMention(std::string_view text) {
    for (std::string line : ownLines(text)) {
        // A word is tested when the character after it is met, so the added space closes a word at
        // the line's end.
        line += ' ';
        const std::vector<std::size_t> boundaries = graphemeBoundaries(line);
        std::size_t wordStart = 0;
        for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
            const std::string_view character =
                std::string_view(line).substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
            if (isLetterCharacter(character)) continue;
            const std::string_view word = std::string_view(line).substr(wordStart, boundaries[i] - wordStart);
            if (!word.empty() && isAttachmentWord(word)) return std::string(word);
            // In "pre-attached" the hyphen ends "pre", which is no match, and the next word starts
            // after the hyphen, so "attached" is found.
            wordStart = boundaries[i + 1];
        }
    }
    return std::nullopt;
}

std::vector<std::string> SendChecks::ownLines(std::string_view text) {
    std::string unified;
    unified.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone one stays part of its line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        unified += text[i];
    }

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = unified.find('\n', start);
        const std::string_view line =
            std::string_view(unified).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (std::find(kEndOfOwnText.begin(), kEndOfOwnText.end(), line) != kEndOfOwnText.end()) break;
        // Only spaces are skipped, so a tab before ">" leaves the line unquoted.
        const std::size_t firstNonSpace = line.find_first_not_of(' ');
        const bool quoted = firstNonSpace != std::string_view::npos && line[firstNonSpace] == '>';
        if (!quoted) lines.emplace_back(line);
        // The piece after the last break has been added by now, so an empty text yields one empty
        // line.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace velmo

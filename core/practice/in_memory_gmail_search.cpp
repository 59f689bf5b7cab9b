/*
 * Reads a message search into conditions and tests stored messages against them. The parser cuts
 * the expression into pieces of key and value, then turns each piece into a word list, a flag or a
 * Message-ID, and gives up on the whole expression at the first piece it cannot read. Matching
 * checks the cheap conditions first and the free words last. Texts on both sides go through the
 * same word splitter, so letter case and punctuation drop out of the comparison. An expression
 * without pieces sets no condition and matches any message.
 */
#include "core/practice/in_memory_gmail_search.hpp"

#include <algorithm>
#include <utility>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// The words of a text, lowered: runs of ASCII letters and digits and of any non-ASCII character,
// so that an address gives its parts ("ann", "example", "org") as Gmail's own word split does.
std::vector<std::string> inMemorySearchWords(std::string_view text) {
    const std::string lowered = lowercased(text);
    std::vector<std::string> words;
    std::string current;
    for (const char c : lowered) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so a non-ASCII letter stays
        // whole inside its word. Capitals need no range here, as the text is lowered already.
        if (byte >= 0x80 || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            current += c;
        } else if (!current.empty()) {
            words.push_back(std::move(current));
            // A moved-from string holds an unspecified value, so it is emptied before the next
            // word starts.
            current.clear();
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// The words follow each other in `text` somewhere.
bool inMemorySearchHolds(const std::vector<std::string>& text, const std::vector<std::string>& wanted) {
    // std::search finds an empty pattern at text.begin(), which is also the end when the text has
    // no words, so this case is answered apart.
    if (wanted.empty()) return true;
    return std::search(text.begin(), text.end(), wanted.begin(), wanted.end()) != text.end();
}

// One piece of the expression: its key (empty for a bare word or phrase) and its value.
struct InMemorySearchPiece {
    std::string key;
    std::string value;
    bool quoted = false;
};

// Splits at spaces outside quotes; a quote opens only at the start of a piece or of its value.
std::optional<std::vector<InMemorySearchPiece>> inMemorySearchPieces(std::string_view expression) {
    std::vector<InMemorySearchPiece> pieces;
    std::size_t at = 0;
    while (at < expression.size()) {
        if (expression[at] == ' ') {
            ++at;
            continue;
        }
        InMemorySearchPiece piece;
        const std::size_t end = std::min(expression.find(' ', at), expression.size());
        // The colon search may run past the piece, hence the test against `end` below: in "budget
        // from:ann" the first piece ends at 6 and the colon is at 11, so "budget" gets no key.
        const std::size_t colon = expression.find(':', at);
        // Only a key that begins with a letter makes an operator; "10:30" is a word.
        const std::string_view key = colon < end ? expression.substr(at, colon - at) : std::string_view();
        const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        const bool isOperator = !key.empty() && isLetter(key.front()) && std::ranges::all_of(key, [&](char c) {
            return isLetter(c) || (c >= '0' && c <= '9') || c == '_';
        });
        if (expression[at] != '"' && isOperator) {
            piece.key = asciiLowercased(key);
            at = colon + 1;
        }
        // A key may end the expression, as in "from:", so the index is checked before it is read.
        if (at < expression.size() && expression[at] == '"') {
            const std::size_t close = expression.find('"', at + 1);
            if (close == std::string_view::npos) return std::nullopt;
            piece.value = std::string(expression.substr(at + 1, close - at - 1));
            piece.quoted = true;
            at = close + 1;
            // A closing quote has to end its piece, so "a"b is refused rather than split in two.
            if (at < expression.size() && expression[at] != ' ') return std::nullopt;
        } else {
            const std::size_t stop = std::min(expression.find(' ', at), expression.size());
            piece.value = std::string(expression.substr(at, stop - at));
            at = stop;
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

bool inMemorySearchGroups(std::string_view text) {
    return text.find_first_of("(){}\"") != std::string_view::npos;
}

}  // namespace

std::optional<InMemoryGmailSearch> InMemoryGmailSearch::parse(std::string_view expression) {
    const auto pieces = inMemorySearchPieces(expression);
    if (!pieces) return std::nullopt;
    InMemoryGmailSearch search;
    for (const InMemorySearchPiece& piece : *pieces) {
        // Inside quotes these characters merely separate words, as other punctuation does.
        if (!piece.quoted && inMemorySearchGroups(piece.value)) return std::nullopt;
        if (piece.key.empty()) {
            // Negation and alternatives are Gmail's, not this client's.
            if (!piece.quoted && (piece.value.starts_with('-') || piece.value == "OR")) return std::nullopt;
            // A value of punctuation alone has no words, and an empty word list would match any
            // text.
            Words words = inMemorySearchWords(piece.value);
            if (words.empty()) return std::nullopt;
            search.texts_.push_back(std::move(words));
        } else if (piece.key == "from" || piece.key == "to") {
            Words words = inMemorySearchWords(piece.value);
            if (words.empty()) return std::nullopt;
            (piece.key == "from" ? search.from_ : search.to_).push_back(std::move(words));
        } else if (piece.key == "has" && !piece.quoted && asciiLowercased(piece.value) == "attachment") {
            search.hasAttachment_ = true;
        } else if (piece.key == "is" && !piece.quoted && asciiLowercased(piece.value) == "unread") {
            search.isUnread_ = true;
        } else if (piece.key == "rfc822msgid" && !piece.quoted && !piece.value.empty()) {
            search.messageID_ = piece.value;
        } else {
            return std::nullopt;
        }
    }
    return search;
}

bool InMemoryGmailSearch::matches(const InMemoryGmail::Message& message) const {
    if (messageID_) {
        // A message without a Message-ID of its own answers to its id at the example domain. The
        // comparison is exact, letter case included.
        const std::string own = message.messageID
                                    ? *message.messageID
                                    : message.id + "@" + std::string(InMemoryGmail::exampleDomain);
        if (own != *messageID_) return false;
    }
    if (hasAttachment_ && message.files.empty()) return false;
    if (isUnread_ && std::ranges::find(message.labelIDs, "UNREAD") == message.labelIDs.end()) return false;
    const Words from = inMemorySearchWords(message.from);
    const Words to = inMemorySearchWords(message.to);
    const auto inFrom = [&from](const Words& wanted) { return inMemorySearchHolds(from, wanted); };
    const auto inTo = [&to](const Words& wanted) { return inMemorySearchHolds(to, wanted); };
    if (!std::ranges::all_of(from_, inFrom) || !std::ranges::all_of(to_, inTo)) return false;
    // Returning here spares splitting the bodies when no free words were asked for.
    if (texts_.empty()) return true;
    // The fields stay apart so that a phrase cannot run from the end of one into the start of the
    // next.
    std::vector<Words> fields = {inMemorySearchWords(message.subject), from, to, inMemorySearchWords(message.snippet)};
    if (message.text) fields.push_back(inMemorySearchWords(*message.text));
    if (message.html) fields.push_back(inMemorySearchWords(*message.html));
    for (const InMemoryGmail::File& file : message.files) fields.push_back(inMemorySearchWords(file.filename));
    // Different words may be found in different fields: "BUDGET lisbon" can find one in the
    // subject and the other in the text.
    return std::ranges::all_of(texts_, [&fields](const Words& wanted) {
        return std::ranges::any_of(fields, [&wanted](const Words& field) { return inMemorySearchHolds(field, wanted); });
    });
}

}  // namespace velmo

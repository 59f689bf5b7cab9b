#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// One line of the search box, read as free-text terms, quoted phrases and the key filters
// from:, to:, in:, has:attachment and is:unread. Reading never fails and needs no locale.
struct SearchQuery {
    struct Term {
        std::string text;  // trimmed, never empty when the parser made it
        bool isPhrase = false;  // typed inside quotes

        bool operator==(const Term&) const = default;
    };

    // One whitespace-separated piece of the text, as the tokenizer cut it.
    struct Token {
        // Byte offsets into the text that was cut: from the token's first character (a key's
        // first letter or an opening quote) up to the white space that ended it, or the end.
        struct Range {
            std::size_t lowerBound = 0;
            std::size_t upperBound = 0;

            bool operator==(const Range&) const = default;
        };

        Range range;
        std::optional<std::string> key;  // "from", "to", "in", "has" or "is" when a key was typed
        std::string value;  // may be empty; ill-formed bytes read as U+FFFD
        bool isQuoted = false;  // a quoted section opened inside this token

        bool operator==(const Token&) const = default;
    };

    std::vector<Term> terms;  // in typed order, repeats kept
    std::vector<std::string> from;  // sender filters, distinct, in the order first typed
    std::vector<std::string> to;  // recipient filters, likewise
    bool hasAttachment = false;
    bool isUnread = false;
    std::vector<std::string> spaces;  // in: names, likewise; resolved to spaces by the local search

    SearchQuery() = default;
    // Empty or blank text gives the empty query. Ill-formed UTF-8 reads as U+FFFD.
    explicit SearchQuery(std::string_view text) noexcept;
    SearchQuery(std::vector<Term> terms, std::vector<std::string> from, std::vector<std::string> to,
                bool hasAttachment, bool isUnread, std::vector<std::string> spaces);

    // The tokens of a search text, in text order; characters are grapheme clusters. The one
    // tokenizer of search texts: the interface edits the search field by these ranges.
    [[nodiscard]] static std::vector<Token> tokens(std::string_view text);
    // Whether the text ends inside a quoted section that no quote closed, so that what is
    // appended would join it.
    [[nodiscard]] static bool endsInsideQuotes(std::string_view text);

    [[nodiscard]] bool isEmpty() const noexcept;

    // A value as written after a key: in straight double quotes when it holds white space.
    // Nothing is escaped, since the grammar has no escapes.
    [[nodiscard]] static std::string quotedValue(std::string_view value);

    // The text form: terms (phrases in straight double quotes), from: and to: values,
    // has:attachment, is:unread, then in: names; a value holding white space is quoted. Nothing is
    // escaped, so the form reads back as an equal query unless a term or value holds a quote.
    [[nodiscard]] std::string description() const noexcept;

    bool operator==(const SearchQuery&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchQuery::Term> {
    std::size_t operator()(const velmo::SearchQuery::Term& term) const noexcept;
};

template <>
struct std::hash<velmo::SearchQuery> {
    std::size_t operator()(const velmo::SearchQuery& query) const noexcept;
};

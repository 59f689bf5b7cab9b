#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/queries/search_query.hpp"
#include "ui/search/search_scope.hpp"

namespace velmo {

struct Participant;

// One suggestion under the search field; identified by `insert`, the text that goes in.
struct SearchCompletion {
    std::string insert{};
    std::string title{};
    std::optional<std::string> detail{};

    bool operator==(const SearchCompletion&) const = default;
};

// A user space as search sees it: its id and the name typed after "in:".
struct SearchSpace {
    std::string id{};
    std::string name{};

    bool operator==(const SearchSpace&) const = default;
};

// The text of the search field and what the interface asks of it: the filters typed, the token
// being typed, edits for the list's filter toggles that leave no stray spaces, and completions.
// Tokens are the core search query's, so the field and the search read one grammar. Names and
// words are compared folded (case, diacritics, width; no locale).
struct SearchInput {
    using Token = SearchQuery::Token;

    std::string text{};

    [[nodiscard]] std::vector<Token> tokens() const { return SearchQuery::tokens(text); }

    // A token "is:" with a value that lowercases to "unread".
    [[nodiscard]] bool isUnread() const;
    // A token "has:" with a value that lowercases to "attachment" or "attachments".
    [[nodiscard]] bool hasAttachment() const;
    // The values of the tokens with the (lowercase) key, in text order, empty ones included.
    [[nodiscard]] std::vector<std::string> values(std::string_view key) const;
    // The first non-empty "from:" value.
    [[nodiscard]] std::optional<std::string> from() const;
    // The non-empty "in:" values, in text order.
    [[nodiscard]] std::vector<std::string> places() const;
    // Empty, or white space alone.
    [[nodiscard]] bool isBlank() const;
    // The token being typed: the last one, when it runs to the end of the text. None when the text
    // is empty or ends in white space.
    [[nodiscard]] std::optional<Token> partialToken() const;

    // Puts the completion in place of the partial token (or after the text), then a space unless
    // the completion ends in a colon and waits for its value.
    void apply(const SearchCompletion& completion);
    // Drops trailing white space, closes a quote left open, then appends a space (unless the text
    // is empty), the term and a space.
    void appendTerm(std::string_view term);
    // A value as written after a key: in straight double quotes when it holds white space. Inner
    // quotes are not escaped, as the grammar has no escapes.
    [[nodiscard]] static std::string quoted(std::string_view value);

    // Each removes every token of its filter with the white space it leaves behind, then appends
    // the filter anew when asked to.
    void setUnread(bool isOn);
    void setHasAttachment(bool isOn);
    void setFrom(const std::optional<std::string>& sender);
    void setPlace(const std::optional<std::string>& place);

    // Suggestions for the token being typed: keys, the first six senders of the sender search
    // for a "from:" or "to:" value, spaces (in sidebar order) and built-in places for "in:".
    [[nodiscard]] std::vector<SearchCompletion> completions(const std::vector<SearchSpace>& spaces,
                                                            const std::vector<Participant>& senders) const;

    // The completions of an empty field, in order: from:, to:, has:attachment, is:unread, in:.
    [[nodiscard]] static const std::vector<SearchCompletion>& baseCompletions();
    // The words that name a built-in place after "in:" ("all", "anywhere", "everything" for all
    // mail; "bin" for the trash ...), its key first; none for a space.
    [[nodiscard]] static std::span<const std::string_view> placeWords(const SearchScope& scope) noexcept;

    bool operator==(const SearchInput&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchInput> {
    std::size_t operator()(const velmo::SearchInput& input) const noexcept {
        return std::hash<std::string>{}(input.text);
    }
};

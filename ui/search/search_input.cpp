#include "ui/search/search_input.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/search/participant.hpp"

namespace velmo {
namespace {

constexpr std::size_t kMostCompletions = 6;
constexpr std::string_view kPlaceKey = "in:";

constexpr std::array<std::string_view, 3> kAllMailWords = {"all", "anywhere", "everything"};
constexpr std::array<std::string_view, 1> kSentWords = {"sent"};
constexpr std::array<std::string_view, 2> kDraftsWords = {"drafts", "draft"};
constexpr std::array<std::string_view, 1> kScheduledWords = {"scheduled"};
constexpr std::array<std::string_view, 2> kTrashWords = {"trash", "bin"};

bool isUnreadToken(const SearchInput::Token& token) {
    return token.key == "is" && lowercased(token.value) == "unread";
}

bool isAttachmentToken(const SearchInput::Token& token) {
    if (token.key != "has") return false;
    const std::string value = lowercased(token.value);
    return value == "attachment" || value == "attachments";
}

// The text's characters, as the byte offsets where they begin and the text's size.
struct Characters {
    explicit Characters(const std::string& text) : text(text), bounds(graphemeBoundaries(text)) {}

    [[nodiscard]] std::size_t count() const { return bounds.size() - 1; }
    [[nodiscard]] bool isWhitespace(std::size_t index) const {
        return isWhitespaceCharacter(std::string_view(text).substr(bounds[index], bounds[index + 1] - bounds[index]));
    }
    // The index of the character that begins at (or first after) a byte offset.
    [[nodiscard]] std::size_t indexAt(std::size_t offset) const {
        return static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), offset) - bounds.begin());
    }

    const std::string& text;
    std::vector<std::size_t> bounds;
};

// Removes every matching token with the white space it would leave doubled or dangling: the
// space before it, and the space after it when it led the text or ended it. Tokens are taken
// last first, as if each were cut from the text the later cuts left, but over one reading of the
// text's characters: cutting and reading the text again per token made a long text quadratic.
template <class Matches>
void removeTokens(std::string& text, Matches matches) {
    const std::vector<SearchInput::Token> tokens = SearchQuery::tokens(text);
    const Characters characters(text);
    const std::size_t count = characters.count();
    // Cut character spans, last first. Characters before `untouched` are as the text has them;
    // `firstKept` is the first character at or after it that is neither cut nor white space.
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    std::size_t untouched = count;
    std::size_t firstKept = count;
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        if (!matches(*token)) continue;
        std::size_t lo = characters.indexAt(token->range.lowerBound);
        const std::size_t hi = characters.indexAt(token->range.upperBound);
        while (lo > 0 && characters.isWhitespace(lo - 1)) --lo;
        std::size_t after = hi;
        while (after < untouched && characters.isWhitespace(after)) ++after;
        if (after == untouched) after = firstKept;
        cuts.emplace_back(lo, lo == 0 || after == count ? after : hi);
        untouched = lo;
        firstKept = after;
    }
    if (cuts.empty()) return;
    std::string kept;
    kept.reserve(text.size());
    std::size_t next = 0;
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        if (cut->first > next) kept.append(text, characters.bounds[next], characters.bounds[cut->first] - characters.bounds[next]);
        next = std::max(next, cut->second);
    }
    kept.append(text, characters.bounds[next], std::string::npos);
    text = std::move(kept);
}

// Appends a quote or space as a character of its own. A prepended concatenation mark (U+0600,
// U+0D4E) joins whatever follows it into one character, so the space or quote would be read as part
// of the word before; a space given to the mark first leaves the piece standing alone.
void appendApart(std::string& text, std::string_view piece) {
    const std::size_t join = text.size();
    text += piece;
    if (join == 0) return;
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    if (!std::binary_search(bounds.begin(), bounds.end(), join)) text.insert(join, " ");
}

SearchCompletion completion(std::string insert, std::string title = {}, std::optional<std::string> detail = {}) {
    if (title.empty()) title = insert;
    return SearchCompletion{std::move(insert), std::move(title), std::move(detail)};
}

std::vector<SearchCompletion> senderCompletions(const std::string& key, const std::vector<Participant>& senders) {
    std::vector<SearchCompletion> result;
    for (std::size_t i = 0; i < std::min(kMostCompletions, senders.size()); ++i) {
        const Participant& sender = senders[i];
        const bool named = !sender.name.empty();
        result.push_back(completion(key + ":" + sender.email, named ? sender.name : sender.email,
                                    named ? std::optional<std::string>(sender.email) : std::nullopt));
    }
    return result;
}

// The one completion of a key's only value while it is being typed and not yet typed out.
std::vector<SearchCompletion> valueCompletion(std::string_view typed, std::string_view value,
                                              const std::string& insert) {
    if (value.starts_with(typed) && typed != value) return {completion(insert)};
    return {};
}

std::vector<SearchCompletion> placeCompletions(const std::string& typed, const std::vector<SearchSpace>& spaces) {
    std::vector<SearchCompletion> result;
    for (const SearchSpace& space : spaces) {
        if (folded(space.name).starts_with(typed)) {
            result.push_back(completion(std::string(kPlaceKey) + SearchInput::quoted(space.name), space.name));
        }
    }
    for (const SearchScope& place : SearchScope::fixedScopes()) {
        const auto words = SearchInput::placeWords(place);
        const bool named =
            std::any_of(words.begin(), words.end(), [&](std::string_view word) { return word.starts_with(typed); });
        const std::string key(*place.key());
        // A space named like the place already offers what the user means.
        const bool shadowed = std::any_of(result.begin(), result.end(),
                                          [&](const SearchCompletion& c) { return folded(c.title) == key; });
        if (named && !shadowed) result.push_back(completion(std::string(kPlaceKey) + key, std::string(*place.title())));
    }
    if (result.size() == 1 && folded(result.front().insert) == std::string(kPlaceKey) + typed) return {};
    if (result.size() > kMostCompletions) result.resize(kMostCompletions);
    return result;
}

}  // namespace

bool SearchInput::isUnread() const {
    const auto all = tokens();
    return std::any_of(all.begin(), all.end(), isUnreadToken);
}

bool SearchInput::hasAttachment() const {
    const auto all = tokens();
    return std::any_of(all.begin(), all.end(), isAttachmentToken);
}

std::vector<std::string> SearchInput::values(std::string_view key) const {
    std::vector<std::string> result;
    for (Token& token : tokens()) {
        if (token.key == key) result.push_back(std::move(token.value));
    }
    return result;
}

std::optional<std::string> SearchInput::from() const {
    for (std::string& value : values("from")) {
        if (!value.empty()) return std::move(value);
    }
    return std::nullopt;
}

std::vector<std::string> SearchInput::places() const {
    std::vector<std::string> result = values("in");
    std::erase_if(result, [](const std::string& value) { return value.empty(); });
    return result;
}

bool SearchInput::isBlank() const {
    const Characters characters(text);
    for (std::size_t i = 0; i < characters.count(); ++i) {
        if (!characters.isWhitespace(i)) return false;
    }
    return true;
}

std::optional<SearchInput::Token> SearchInput::partialToken() const {
    const Characters characters(text);
    if (characters.count() == 0 || characters.isWhitespace(characters.count() - 1)) return std::nullopt;
    std::vector<Token> all = tokens();
    if (all.empty() || all.back().range.upperBound != text.size()) return std::nullopt;
    return std::move(all.back());
}

void SearchInput::apply(const SearchCompletion& completion) {
    if (const auto partial = partialToken()) {
        text.erase(partial->range.lowerBound, partial->range.upperBound - partial->range.lowerBound);
    }
    text += completion.insert;
    if (!completion.insert.ends_with(':')) text += ' ';
}

void SearchInput::appendTerm(std::string_view term) {
    const Characters characters(text);
    std::size_t end = characters.count();
    while (end > 0 && characters.isWhitespace(end - 1)) --end;
    text.resize(characters.bounds[end]);
    // A filter appended inside an open quote would be read as part of the phrase.
    if (SearchQuery::endsInsideQuotes(text)) appendApart(text, "\"");
    if (!text.empty()) appendApart(text, " ");
    text += term;
    text += ' ';
}

std::string SearchInput::quoted(std::string_view value) { return SearchQuery::quotedValue(value); }

void SearchInput::setUnread(bool isOn) {
    removeTokens(text, isUnreadToken);
    if (isOn) appendTerm("is:unread");
}

void SearchInput::setHasAttachment(bool isOn) {
    removeTokens(text, isAttachmentToken);
    if (isOn) appendTerm("has:attachment");
}

void SearchInput::setFrom(const std::optional<std::string>& sender) {
    removeTokens(text, [](const Token& token) { return token.key == "from"; });
    if (sender && !sender->empty()) appendTerm("from:" + quoted(*sender));
}

void SearchInput::setPlace(const std::optional<std::string>& place) {
    removeTokens(text, [](const Token& token) { return token.key == "in"; });
    if (place && !place->empty()) appendTerm(std::string(kPlaceKey) + quoted(*place));
}

std::vector<SearchCompletion> SearchInput::completions(const std::vector<SearchSpace>& spaces,
                                                       const std::vector<Participant>& senders) const {
    const std::optional<Token> partial = partialToken();
    if (!partial) {
        const bool unread = isUnread();
        const bool attachment = hasAttachment();
        std::vector<SearchCompletion> result;
        for (const SearchCompletion& base : baseCompletions()) {
            if ((attachment && base.insert == "has:attachment") || (unread && base.insert == "is:unread")) continue;
            result.push_back(base);
        }
        return result;
    }
    const std::string typed = folded(partial->value);
    if (partial->key == "from" || partial->key == "to") return senderCompletions(*partial->key, senders);
    if (partial->key == "has") return valueCompletion(typed, "attachment", "has:attachment");
    if (partial->key == "is") return valueCompletion(typed, "unread", "is:unread");
    if (partial->key == "in") return placeCompletions(typed, spaces);

    std::vector<SearchCompletion> result;
    if (typed.empty()) return result;
    for (const SearchCompletion& base : baseCompletions()) {
        if (base.insert.starts_with(typed) && base.insert != typed) result.push_back(base);
    }
    return result;
}

const std::vector<SearchCompletion>& SearchInput::baseCompletions() {
    static const std::vector<SearchCompletion> completions = {
        completion("from:", "from:", "sender"),
        completion("to:", "to:", "recipient"),
        completion("has:attachment"),
        completion("is:unread"),
        completion("in:", "in:", "space or place"),
    };
    return completions;
}

std::span<const std::string_view> SearchInput::placeWords(const SearchScope& scope) noexcept {
    return std::visit(
        [](const auto& place) -> std::span<const std::string_view> {
            using Place = std::decay_t<decltype(place)>;
            if constexpr (std::is_same_v<Place, SearchScope::AllMail>) {
                return kAllMailWords;
            } else if constexpr (std::is_same_v<Place, SearchScope::Sent>) {
                return kSentWords;
            } else if constexpr (std::is_same_v<Place, SearchScope::Drafts>) {
                return kDraftsWords;
            } else if constexpr (std::is_same_v<Place, SearchScope::Scheduled>) {
                return kScheduledWords;
            } else if constexpr (std::is_same_v<Place, SearchScope::Trash>) {
                return kTrashWords;
            } else {
                return {};
            }
        },
        scope.value);
}

}  // namespace velmo

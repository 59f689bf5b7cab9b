// The excerpts of search result rows: the piece of a loaded body that shows why a row matched.
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/queries/mail_search.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/sources/store_search_fetch.hpp"

namespace velmo {
namespace {

// Newest messages come first, and both the number of bodies and the characters taken from each are
// capped, so a long thread has a bounded cost.
constexpr std::string_view kExcerptBodies = R"sql(SELECT substr(b.text, 1, :characters) FROM message m
JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id
WHERE m.account_id = :accountID AND m.thread_id = :threadID AND m.body_state = 'loaded' AND b.text IS NOT NULL
ORDER BY m.date DESC LIMIT :bodies)sql";

// How far before a match the piece may start, and after it end, in UTF-16 units.
constexpr int32_t kExcerptLead = 40;
constexpr int32_t kExcerptTrail = 110;

// A surrogate half is never taken for a letter, digit or space.
bool continuesWord(char16_t unit) {
    if (U16_IS_SURROGATE(unit)) return true;
    return (U_GET_GC_MASK(unit) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isSpaceUnit(char16_t unit) { return !U16_IS_SURROGATE(unit) && u_isUWhiteSpace(unit); }

bool isASCII(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The root collation at primary strength compares letters without regard to case and accents,
// the same in every locale. Made once per thread, as a collator is not safe to share.
icu::RuleBasedCollator* excerptCollator() {
    thread_local const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::PRIMARY);
        return made;
    }();
    return dynamic_cast<icu::RuleBasedCollator*>(collator.get());
}

icu::BreakIterator* excerptCharacters() {
    thread_local const std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // The move is required: a conditional expression would otherwise try to copy the unique
        // pointer.
        return U_FAILURE(status) ? std::unique_ptr<icu::BreakIterator>() : std::move(made);
    }();
    return characters.get();
}

// Both numbers count UTF-16 units of the searched text.
struct ExcerptMatch {
    int32_t location = 0;
    int32_t length = 0;
};

// The text as the searches see it: UTF-16, and for ASCII text also in lower case, where a plain
// search gives what the collation would at a fraction of its cost.
struct ExcerptText {
    icu::UnicodeString units;
    std::optional<std::string> lowerASCII;
};

// For the term "art", the match at 2 in "smart" is refused because the m before it continues the
// word, while "arts" is accepted as a prefix match. A one-unit term must be a whole word: "a" does
// not match "an", or nearly any text would qualify.
bool isAcceptable(const icu::UnicodeString& text, ExcerptMatch match, int32_t termUnits) {
    if (match.location > 0 && continuesWord(text.charAt(match.location - 1))) return false;
    if (termUnits != 1) return true;
    const int32_t end = match.location + match.length;
    return end >= text.length() || !continuesWord(text.charAt(end));
}

// The term's first occurrence that starts a word (and, for one unit, also ends one), looking only
// at locations before `before`.
std::optional<ExcerptMatch> firstAcceptable(const ExcerptText& text, const std::string& term, int32_t before) {
    const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(term);
    const int32_t termUnits = pattern.length();
    // An empty needle would be found at every position, so it is answered before either search.
    if (termUnits == 0) return std::nullopt;
    // Both sides must be ASCII for the plain search. An ASCII term in other text still needs the
    // collation, so that "cafe" finds "Café".
    if (text.lowerASCII && isASCII(term)) {
        const std::string_view haystack = *text.lowerASCII;
        const std::string needle = asciiLowercased(term);
        for (std::size_t from = 0; from < haystack.size();) {
            const std::size_t at = haystack.find(needle, from);
            // In ASCII text a byte offset equals the UTF-16 index, so it can be compared with
            // `before` and used on `text.units`.
            if (at == std::string_view::npos || static_cast<int32_t>(at) >= before) return std::nullopt;
            const ExcerptMatch match{static_cast<int32_t>(at), termUnits};
            if (isAcceptable(text.units, match, termUnits)) return match;
            // A refused match moves the search on by one unit only. In "smart art" the term "art"
            // is refused at 2 and then accepted at 6.
            from = at + 1;
        }
        return std::nullopt;
    }
    icu::RuleBasedCollator* collator = excerptCollator();
    if (!collator) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch search(pattern, text.units, collator, nullptr, status);
    if (U_FAILURE(status)) return std::nullopt;
    for (int32_t from = 0; from < text.units.length();) {
        const int32_t at = search.following(from, status);
        if (U_FAILURE(status) || at == USEARCH_DONE || at >= before) return std::nullopt;
        // The matched length can differ from the term's, for example when the text writes an
        // accented letter as a base letter plus a combining mark.
        const ExcerptMatch match{at, search.getMatchedLength()};
        if (isAcceptable(text.units, match, termUnits)) return match;
        from = at + 1;
    }
    return std::nullopt;
}

// Runs of white space become one space; none at either end.
std::string singleSpacedExcerpt(const icu::UnicodeString& piece) {
    icu::UnicodeString joined;
    bool pendingSpace = false;
    for (int32_t i = 0; i < piece.length();) {
        const UChar32 c = piece.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            // White space is only remembered here and written before the next visible character,
            // so a leading run is dropped and a trailing one never gets written: "  a \n b "
            // becomes "a b".
            pendingSpace = !joined.isEmpty();
            continue;
        }
        if (pendingSpace) joined.append(static_cast<UChar>(u' '));
        pendingSpace = false;
        joined.append(c);
    }
    std::string result;
    joined.toUTF8String(result);
    return result;
}

bool showsAnyWord(const std::vector<std::string>& words, std::string_view text) {
    return !SearchHighlight::ranges(words, text).empty();
}

}  // namespace

// Finds the earliest acceptable match of any term, widens it to nearby spaces, adjusts both cuts
// to character boundaries, then tidies white space and marks each cut side with an ellipsis. Gives
// nothing when no term matches.
std::optional<std::string> StoreSearchFetch::excerpt(std::string_view text, const std::vector<std::string>& terms) {
    if (terms.empty() || text.empty()) return std::nullopt;
    ExcerptText searched{icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                         std::nullopt};
    if (isASCII(text)) {
        searched.lowerASCII = asciiLowercased(text);
    }
    const icu::UnicodeString& units = searched.units;
    const int32_t length = units.length();

    std::optional<ExcerptMatch> best;
    for (const std::string& term : terms) {
        // Each later term is searched only before the best match so far, so the earliest wins: in
        // "dog cat", "cat" is found at 4 and then "dog" at 0 replaces it. Of two terms starting at
        // the same place, the one listed first stays.
        const auto found = firstAcceptable(searched, term, best ? best->location : length);
        if (found) best = found;
    }
    if (!best) return std::nullopt;

    int32_t start = 0;
    // For a match at 100 the scan covers 59 to 98, and a space at 59 gives start 60, the full lead
    // of 40. Without any space the piece starts at the match itself, so a word is not cut. Matches
    // at 40 or earlier keep the text from its beginning.
    if (best->location > kExcerptLead) {
        start = best->location;
        for (int32_t i = best->location - kExcerptLead - 1; i <= best->location - 2; ++i) {
            if (isSpaceUnit(units.charAt(i))) {
                start = i + 1;
                break;
            }
        }
    }
    const int32_t matchEnd = best->location + best->length;
    const int32_t limit = std::min(length, matchEnd + kExcerptTrail);
    int32_t end = limit;
    // A match ending at 105 has its limit at 215. If the text goes on past that, the scan runs
    // back from 215 to the last space, or ends the piece at 105 if there is none.
    if (limit != length && limit > matchEnd) {
        end = matchEnd;
        for (int32_t i = limit; i > matchEnd; --i) {
            if (isSpaceUnit(units.charAt(i))) {
                end = i;
                break;
            }
        }
    }
    if (icu::BreakIterator* characters = excerptCharacters()) {
        // The iterator is shared by all calls on this thread, so it must be given this text before
        // any boundary question. The cuts then only move outward, which keeps the match inside and
        // grapheme clusters whole.
        characters->setText(units);
        if (start > 0 && !characters->isBoundary(start)) start = characters->preceding(start);
        if (end < length && !characters->isBoundary(end)) end = characters->following(end);
    }

    std::string piece = singleSpacedExcerpt(units.tempSubStringBetween(start, end));
    // Tested before the ellipses are added, so a piece never consists of them alone.
    if (piece.empty()) return std::nullopt;
    if (start > 0) piece.insert(0, "…");
    if (end < length) piece += "…";
    return piece;
}

// The capped bodies are all fetched first, then tried from newest to oldest, and the first one
// that yields a piece wins.
std::optional<std::string> StoreSearchFetch::bodyExcerpt(Connection& db, const std::vector<std::string>& terms,
                                                         std::string_view accountID, std::string_view threadID) {
    if (terms.empty()) return std::nullopt;
    const std::vector<std::string> bodies =
        db.fetchAll(kExcerptBodies,
                    {{":characters", excerptBodyCharacters},
                     {":accountID", accountID},
                     {":threadID", threadID},
                     {":bodies", excerptBodies}},
                    [](const Row& row) { return row.optionalText(0).value_or(""); });
    for (const std::string& body : bodies) {
        if (auto piece = excerpt(body, terms)) return piece;
    }
    return std::nullopt;
}

// An excerpt is made only when the row does not already show a match in its subject, snippet or
// participants. `rowWords` decides that question, while `textWords` is what gets looked for in the
// bodies.
std::optional<std::string> StoreSearchFetch::rowExcerpt(Connection& db, const ThreadSummary& row,
                                                        const SearchQuery& query,
                                                        const std::vector<std::string>& rowWords,
                                                        const std::vector<std::string>& textWords, bool isBroad) {
    if (textWords.empty()) return std::nullopt;
    if (showsAnyWord(rowWords, row.subject) || showsAnyWord(rowWords, row.snippet)) return std::nullopt;
    for (const Participant& participant : row.participants) {
        if (showsAnyWord(rowWords, participant.name) || showsAnyWord(rowWords, participant.email)) {
            return std::nullopt;
        }
    }
    if (auto piece = bodyExcerpt(db, textWords, row.id.accountID, row.id.threadID)) return piece;
    // The snippet fallback runs only when no fetched body gave a piece and the search is not
    // broad.
    if (isBroad) return std::nullopt;
    return MailSearch::snippet(db, query, row.id.accountID, row.id.threadID, excerptSnippetTokens);
}

}  // namespace velmo

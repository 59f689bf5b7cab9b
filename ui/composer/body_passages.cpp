/*
 * Splits a body around a dictation's insertion point, joins new text between the two halves, and
 * counts the words of a passage. Three units meet here: ranges are in UTF-16 units, the cuts in
 * UTF-8 bytes and the caret in whole characters, so none may stand in for another. Placing a text
 * leaves the anchor unchanged, so one anchor can place successive versions of the same dictation.
 */
#include "ui/composer/body_passages.hpp"

#include <algorithm>
#include <vector>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf16_ranges.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Whether the first or the last character of the text is white space; false for empty text.
bool startsWithWhitespace(std::string_view text) {
    if (text.empty()) return false;
    return isWhitespaceCharacter(text.substr(0, graphemePrefixLength(text, 1)));
}

bool endsWithWhitespace(std::string_view text) {
    if (text.empty()) return false;
    // The boundaries include the text's end, so in text that is not empty the last but one is
    // where the last character starts.
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    return isWhitespaceCharacter(text.substr(boundaries[boundaries.size() - 2]));
}

}  // namespace

DictationAnchor DictationAnchor::inBody(std::string_view body, BodyRange range) {
    const auto length = static_cast<int>(utf16Length(body));
    // The clamped lower bound is the floor for the upper one, so a reversed range becomes a caret:
    // in a body of 10 units, 7...3 turns into 7...7 and 8...40 into 8...10.
    const int lower = std::clamp(range.lower, 0, length);
    const int upper = std::clamp(range.upper, lower, length);
    const ByteRange split =
        graphemeBytesOfUTF16Range(body, static_cast<std::size_t>(lower), static_cast<std::size_t>(upper));
    return DictationAnchor{.prefix = std::string(body.substr(0, split.begin)),
                           .suffix = std::string(body.substr(split.end))};
}

DictationAnchor::Placement DictationAnchor::placing(std::string_view text) const {
    // Empty text gets no spaces, so placing it gives back prefix and suffix joined as they were;
    // an empty side gets none either.
    const bool lead = !text.empty() && !prefix.empty() && !endsWithWhitespace(prefix);
    const bool trail = !text.empty() && !suffix.empty() && !startsWithWhitespace(suffix);
    Placement placed;
    placed.body.reserve(prefix.size() + text.size() + suffix.size() + 2);
    placed.body.append(prefix);
    if (lead) placed.body.push_back(' ');
    placed.body.append(text);
    if (trail) placed.body.push_back(' ');
    placed.body.append(suffix);
    // Prefix "Hi", text "you" and suffix "there" give "Hi you there" with range 3...6 and caret 6.
    // The range leaves out the added spaces. Range end and caret agree here, but differ once a
    // character takes more than one UTF-16 unit.
    const auto start = static_cast<int>(utf16Length(prefix)) + (lead ? 1 : 0);
    placed.range = BodyRange{start, start + static_cast<int>(utf16Length(text))};
    placed.caret = static_cast<int>(graphemeCount(prefix) + (lead ? 1 : 0) + graphemeCount(text));
    return placed;
}

int DictatedPassage::wordCount() const {
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    int words = 0;
    bool inWord = false;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const bool blank =
            isWhitespaceCharacter(std::string_view(text).substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
        // A word counts at its first character, so " a  b" gives 2 and an empty or blank text 0.
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

}  // namespace velmo

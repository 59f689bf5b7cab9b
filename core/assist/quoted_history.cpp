/*
 * Cuts a mail text down to the writer's own lines in two passes: everything from the first
 * forwarded or original message header on is dropped, then quotes and their attributions are
 * filtered out of the rest. Two lists run in parallel by line index: the original lines, used for
 * quote marks and output, and a trimmed, lower-cased copy, used for phrase matching and to tell
 * blank lines. They must keep the same length and order, as the tables built from them share that
 * index.
 */
#include "core/assist/quoted_history.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::size_t kFromLookahead = 3;  // lines after "From:" that may hold its "Sent:"
constexpr std::size_t kUnderscoreRuleLength = 10;

// Trimmed and lower-cased; ASCII lines, nearly all of them, skip the Unicode case mapping.
std::string foldedLine(std::string_view line) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(line);
    const bool ascii = std::ranges::all_of(trimmed, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? asciiLowercased(trimmed) : lowercased(trimmed);
}

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::ranges::any_of(prefixes, [text](std::string_view prefix) { return text.starts_with(prefix); });
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::ranges::any_of(parts, [text](std::string_view part) { return text.find(part) != std::string_view::npos; });
}

// Takes the line as written, so spaces and tabs may stand before the ">"; nested ">>" counts too,
// and a blank line does not.
bool isQuotedLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '>';
}

// The text must end with the colon and hold a verb of writing. This also matches ordinary prose
// such as "on monday anna wrote:", so callers drop a line only when a quote follows it.
bool isAttributionText(std::string_view folded) {
    return folded.ends_with(':') && containsAny(folded, {"wrote", "schrieb", "geschrieben", "écrit", "escribió"});
}

bool isFromLine(std::string_view folded) { return startsWithAny(folded, {"from:", "von:"}); }

bool isUnderscoreRule(std::string_view folded) {
    return folded.size() >= kUnderscoreRuleLength && folded.find_first_not_of('_') == std::string_view::npos;
}

// The index of the first line that opens a forwarded or original message; the line count when none.
std::size_t earlierMessageStart(const std::vector<std::string_view>& lines, const std::vector<std::string>& folded) {
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = folded[i];
        // A bare "--" passes both dash tests, so the phrase is what marks the header.
        if (line.starts_with("--") && line.ends_with("--") &&
            containsAny(line, {"original message", "ursprüngliche nachricht"})) {
            return i;
        }
        if (isFromLine(line)) {
            // With the "From:" line at index 1, last is at most 5 and indexes 2 to 4 are searched:
            // a "Sent:" at 4 cuts the text at 1, one at 5 does not.
            const std::size_t last = std::min(count, i + 1 + kFromLookahead);
            for (std::size_t j = i + 1; j < last; ++j) {
                if (startsWithAny(folded[j], {"sent:", "gesendet:", "date:", "datum:"})) return i;
            }
        }
        if (isUnderscoreRule(line)) {
            std::size_t j = i + 1;
            while (j < count && folded[j].empty()) ++j;
            // After an underscore rule the "From:" line is enough by itself; no "Sent:" is asked
            // for.
            if (j < count && isFromLine(folded[j])) return i;
        }
    }
    return count;
}

}  // namespace

std::string removingQuotedHistory(std::string_view text) {
    // The lines are views into this string, so it has to outlive them; only kept lines are copied
    // out.
    const std::string unified = unifiedLineBreaks(text);
    std::vector<std::string_view> lines = splitText(unified, '\n');
    std::vector<std::string> folded;
    folded.reserve(lines.size());
    for (std::string_view line : lines) folded.push_back(foldedLine(line));

    const std::size_t count = earlierMessageStart(lines, folded);
    // Both lists shrink together, and quotes below the cut no longer count: an attribution whose
    // only quote lay there stays.
    lines.resize(count);
    folded.resize(count);

    std::vector<bool> quoted(count);
    for (std::size_t i = 0; i < count; ++i) quoted[i] = isQuotedLine(lines[i]);
    // nextNonBlank[i]: the first line at or after i that is not blank; `count` when none.
    std::vector<std::size_t> nextNonBlank(count + 1, count);
    // Filled from the end so each entry can reuse the one after it, which spares a rescan per
    // attribution. The extra entry at count answers lookups past the last line.
    for (std::size_t i = count; i-- > 0;) nextNonBlank[i] = folded[i].empty() ? nextNonBlank[i + 1] : i;
    const auto quoteFollows = [&](std::size_t end) {
        const std::size_t next = nextNonBlank[std::min(end + 1, count)];
        return next < count && quoted[next];
    };
    // startsSplit[i]: line i and the next one form an attribution between them.
    std::vector<bool> startsSplit(count);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::string& line = folded[i];
        // A line that already ends with a colon is complete, so it is not paired with its
        // neighbour.
        if (!startsWithAny(line, {"on ", "am ", "le ", "el "}) || line.ends_with(':')) continue;
        std::string joined(lines[i]);
        joined += ' ';
        joined += lines[i + 1];
        startsSplit[i] = isAttributionText(foldedLine(joined));
    }
    const auto isAttributionLine = [&](std::size_t i) {
        // A split attribution is dropped as two lines, each asking for a quote after the second
        // half: the first half looks beyond i + 1, the second beyond i.
        if (folded[i].empty()) return false;
        if (isAttributionText(folded[i]) && quoteFollows(i)) return true;
        if (startsSplit[i] && quoteFollows(i + 1)) return true;
        return i > 0 && startsSplit[i - 1] && quoteFollows(i);
    };

    std::string result;
    result.reserve(unified.size());
    bool lastKeptBlank = true;  // nothing kept yet drops a blank line just as a blank one does
    bool pendingBlank = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (quoted[i] || isAttributionLine(i)) continue;
        if (folded[i].empty()) {
            // A blank line is only noted here and written once another line is kept, so trailing
            // blanks vanish. Skipped quotes leave the flags alone: "Thanks.", blank, "> Hi",
            // blank, "Best" gives one blank line between the two kept ones.
            if (!lastKeptBlank) pendingBlank = lastKeptBlank = true;
            continue;
        }
        if (!result.empty()) result += pendingBlank ? "\n\n" : "\n";
        result += lines[i];
        pendingBlank = lastKeptBlank = false;
    }
    return result;
}

}  // namespace velmo

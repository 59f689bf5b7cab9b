#include "core/rules/label_proposal.hpp"

#include "platform/text/utf8_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace velmo::LabelProposal {
namespace {

using Words = std::unordered_set<std::string_view>;

bool isLetter(UChar32 c) noexcept { return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0; }
bool isMark(UChar32 c) noexcept { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// The maximal runs of letters, of any script; everything else separates words. A mark stays
// with the letter it follows, so a name written with a combining accent keeps its words whole,
// but a mark after an emoji (a variation selector) starts no word of its own.
Words letterRuns(std::string_view text) {
    Words words;
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return words;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = -1;
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t here = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        const bool inWord = c >= 0 && (isLetter(c) || (start >= 0 && isMark(c)));
        if (inWord && start < 0) start = here;
        if (!inWord && start >= 0) {
            words.insert(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(here - start)));
            start = -1;
        }
    }
    if (start >= 0) words.insert(text.substr(static_cast<std::size_t>(start)));
    return words;
}

// Walks the smaller set and looks its words up in the larger one.
bool sharesWord(const Words& a, const Words& b) {
    const Words& smaller = a.size() <= b.size() ? a : b;
    const Words& larger = a.size() <= b.size() ? b : a;
    for (const std::string_view word : smaller) {
        if (larger.contains(word)) return true;
    }
    return false;
}

std::int64_t countOf(const std::map<Stack, std::int64_t>& counts, Stack stack) {
    const auto found = counts.find(stack);
    return found == counts.end() ? 0 : found->second;
}

}  // namespace

const Words& mustSeeWords() {
    static const Words words = {"respond", "reply", "action", "todo", "urgent", "important", "now", "answer"};
    return words;
}

const Words& fyiWords() {
    static const Words words = {"fyi",           "info",         "updates",  "update",
                                "notifications", "notification", "receipts", "receipt"};
    return words;
}

const Words& lowWords() {
    static const Words words = {"news",       "newsletter", "newsletters", "promo", "promotions",
                                "marketing",  "social",     "later",       "low"};
    return words;
}

bool isCandidate(std::int64_t recent, std::int64_t withoutInbox) noexcept {
    // recent < 2 × withoutInbox, without the product's overflow.
    return recent >= minimumRecentThreads && recent / 2 < withoutInbox;
}

std::optional<Stack> stack(std::string_view name) {
    const std::string lowered = lowercased(name);
    const Words words = letterRuns(lowered);
    if (sharesWord(words, mustSeeWords())) return Stack::mustSee;
    if (sharesWord(words, fyiWords())) return Stack::fyi;
    if (sharesWord(words, lowWords())) return Stack::low;
    return std::nullopt;
}

Stack stack(std::string_view name, const std::map<Stack, std::int64_t>& counts) {
    if (const auto proposed = stack(name)) return *proposed;
    Stack held = Stack::mustSee;
    for (const Stack candidate : {Stack::fyi, Stack::low}) {
        if (countOf(counts, candidate) > countOf(counts, held)) held = candidate;
    }
    return countOf(counts, held) > 0 ? held : Stack::mustSee;
}

}  // namespace velmo::LabelProposal

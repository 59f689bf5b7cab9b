#include "ui/palette/fuzzy_score.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"

namespace velmo {
namespace {

constexpr double kContinuing = 1.0;
constexpr double kAfterBlank = 0.9;
constexpr double kAfterSeparator = 0.8;
constexpr double kInsideWord = 0.17;
constexpr double kSlowDecay = 0.999;
constexpr double kFastDecay = 0.3;
constexpr double kUnmatchedEnd = 0.99;
constexpr double kTransposition = 0.1;
constexpr double kKeywordWeight = 0.95;
constexpr double kWordByWord = 0.9;
constexpr double kStrayLetter = 0.08;
constexpr std::size_t kStrayLetterFrom = 4;

const std::string kBlank = " ";

// Typed queries, account names and addresses are far shorter than these. A longer text is cut
// before it is scored: a match costs up to the square of the candidate times the query, and a
// missed one is tried again without each of the query's letters, which on the main thread took
// 38 s for a pasted query of 100 KB. A text is read no further than four times its bound.
constexpr std::size_t kLongestQuery = 128;
constexpr std::size_t kLongestCandidate = 256;

// Characters that end a word, each one ASCII byte; the blank and "-" start one with a better
// factor of their own.
constexpr std::string_view kSeparators = "\\/_+.#\"@[({&:,";

enum class Preceding { blank, separator, letter };

// Equality of two characters; most are one byte, which a library comparison call would cost far
// more than the comparison itself in the match's innermost loop.
bool sameCharacter(const std::string& one, const std::string& other) noexcept {
    if (one.size() != other.size()) return false;
    return one.size() == 1 ? one.front() == other.front() : one == other;
}

Preceding precedingKind(const std::string& character) {
    if (character.size() != 1) return Preceding::letter;
    const char byte = character.front();
    if (byte == ' ' || byte == '-') return Preceding::blank;
    if (kSeparators.find(byte) != std::string_view::npos) return Preceding::separator;
    return Preceding::letter;
}

// The decays' powers for the gaps a bounded candidate has, computed once as the match would.
double decayPower(double decay, double exponent) {
    static const auto table = [](double base) {
        std::vector<double> powers(kLongestCandidate + 2);
        for (std::size_t g = 0; g < powers.size(); ++g) powers[g] = std::pow(base, static_cast<double>(g));
        return powers;
    };
    static const std::vector<double> slow = table(kSlowDecay);
    static const std::vector<double> fast = table(kFastDecay);
    const std::vector<double>& powers = decay == kSlowDecay ? slow : fast;
    if (exponent >= 0 && exponent < static_cast<double>(powers.size())) return powers[static_cast<std::size_t>(exponent)];
    return std::pow(decay, exponent);
}

// What reaching a match at candidate position i costs, given the kind of character before it,
// the gap since the previous match (at least 1) and the query position.
double jumpFactor(Preceding preceding, std::ptrdiff_t gap, std::size_t k) {
    const double g = static_cast<double>(gap);
    if (preceding == Preceding::blank) return kAfterBlank * decayPower(kSlowDecay, g);
    if (preceding == Preceding::separator) return kAfterSeparator * decayPower(kSlowDecay, g);
    if (k > 0) return kInsideWord * decayPower(kFastDecay, g - 1);
    return kInsideWord * decayPower(kSlowDecay, g);
}

// One query against one candidate, memoized on (candidate position, query position).
class Abbreviation {
public:
    Abbreviation(const FuzzyScore::Text& query, const FuzzyScore::Text& candidate)
        : q_(query), c_(candidate), memo_((c_.size() + 1) * (q_.size() + 1), -1.0) {
        kinds_.reserve(c_.size());
        for (const std::string& character : c_) kinds_.push_back(precedingKind(character));
    }

    double score(std::size_t a, std::size_t k) {
        const std::size_t m = q_.size();
        const std::size_t n = c_.size();
        if (k == m) return a == n ? 1.0 : kUnmatchedEnd;
        double& stored = memo_[a * (m + 1) + k];
        if (stored >= 0) return stored;
        double best = 0;
        for (std::size_t i = a; i < n; ++i) {
            if (!sameCharacter(c_[i], q_[k])) continue;
            double l = score(i + 1, k + 1);
            // A query's rest that no later start can match, swapped or not, ends the search:
            // starting later only leaves less of the candidate.
            if (l == 0 && (k + 1 >= m || m < 3 || score(i + 1, k + 2) == 0)) break;
            if (l > 0) l *= i == a ? kContinuing : jumpFactor(kinds_[i - 1], static_cast<std::ptrdiff_t>(i - a), k);
            // The next two query characters may stand swapped in the candidate.
            if (k + 1 < m && m >= 3 && i > a && sameCharacter(c_[i - 1], q_[k + 1]) && l < kTransposition) {
                const double t = kTransposition * score(i + 1, k + 2);
                if (i - 1 == a) {
                    if (t >= l) l = t;
                } else {
                    const double jumped = t * jumpFactor(kinds_[i - 2], static_cast<std::ptrdiff_t>(i - 1 - a), k);
                    if (jumped >= l) l = jumped;
                }
            }
            best = std::max(best, l);
        }
        stored = best;  // the memo never grows, so the reference still holds
        return best;
    }

private:
    const FuzzyScore::Text& q_;
    const FuzzyScore::Text& c_;
    std::vector<double> memo_;
    std::vector<Preceding> kinds_;  // of each candidate character, as the one before a match
};

double abbreviationScore(const FuzzyScore::Text& query, const FuzzyScore::Text& candidate) {
    return Abbreviation(query, candidate).score(0, 0);
}

std::vector<FuzzyScore::Text> words(const FuzzyScore::Text& text) {
    std::vector<FuzzyScore::Text> result(1);
    for (const auto& character : text) {
        if (character == kBlank) {
            if (!result.back().empty()) result.emplace_back();
        } else {
            result.back().push_back(character);
        }
    }
    if (result.back().empty()) result.pop_back();
    return result;
}

FuzzyScore::Text boundedText(std::string_view text, std::size_t characters) {
    // A text of no more bytes than the bound has no more characters either.
    if (text.size() > 4 * characters) text = text.substr(0, graphemePrefixLength(text, 4 * characters));
    FuzzyScore::Text bounded = FuzzyScore::normalized(text);
    if (bounded.size() > characters) bounded.resize(characters);
    if (!bounded.empty() && bounded.back() == kBlank) bounded.pop_back();
    return bounded;
}

bool isAsciiText(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Unicode's white space among the ASCII characters: tab to carriage return, and the blank.
bool isAsciiWhitespace(char byte) noexcept { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// Most titles and queries are ASCII, whose folding is its lower case and whose characters are its
// bytes (a carriage return and line feed, one character, are white space either way); the palette
// normalizes every title and keyword at each keystroke.
FuzzyScore::Text normalizedAscii(std::string_view text) {
    FuzzyScore::Text result;
    result.reserve(text.size());
    for (const char byte : text) {
        if (!isAsciiWhitespace(byte)) {
            result.emplace_back(1, byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte);
        } else if (!result.empty() && result.back() != kBlank) {
            result.push_back(kBlank);
        }
    }
    if (!result.empty() && result.back() == kBlank) result.pop_back();
    return result;
}

// Whether each query character occurs in the candidate: a match, swapped pairs included, uses
// every one. Gives how many do not (counting up to two) and the index of the first that does not.
std::pair<std::size_t, std::size_t> absentCharacters(const FuzzyScore::Text& query, const FuzzyScore::Text& candidate) {
    std::size_t absent = 0;
    std::size_t first = 0;
    for (std::size_t j = 0; j < query.size() && absent < 2; ++j) {
        const auto same = [&](const std::string& character) { return sameCharacter(character, query[j]); };
        if (std::any_of(candidate.begin(), candidate.end(), same)) continue;
        if (absent++ == 0) first = j;
    }
    return {absent, first};
}

}  // namespace

FuzzyScore::Text FuzzyScore::normalized(std::string_view text) {
    if (isAsciiText(text)) return normalizedAscii(text);
    const std::string folding = folded(text);
    const std::vector<std::size_t> bounds = graphemeBoundaries(folding);
    Text result;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        std::string character = folding.substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (!isWhitespaceCharacter(character)) {
            result.push_back(std::move(character));
        } else if (!result.empty() && result.back() != kBlank) {
            result.push_back(kBlank);
        }
    }
    if (!result.empty() && result.back() == kBlank) result.pop_back();
    return result;
}

double FuzzyScore::bestMatch(const Text& query, const std::vector<Candidate>& candidates) {
    double best = 0;
    for (const Candidate& candidate : candidates) {
        if (query.empty() || candidate.text.empty()) continue;
        const auto [absent, firstAbsent] = absentCharacters(query, candidate.text);
        double x = 0;
        if (absent == 0) {
            x = abbreviationScore(query, candidate.text);
        } else if (absent == 1 && query.size() >= kStrayLetterFrom &&
                   std::count(query.begin(), query.end(), query[firstAbsent]) == 1) {
            // Only leaving out the one absent character can match; any other shorter query still
            // holds it.
            Text shorter = query;
            shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(firstAbsent));
            x = kStrayLetter * abbreviationScore(shorter, candidate.text);
        }
        if (absent == 0 && x == 0 && query.size() >= kStrayLetterFrom) {
            double largest = 0;
            for (std::size_t j = 0; j < query.size(); ++j) {
                if (j > 0 && query[j] == query[j - 1]) continue;  // the same shorter query again
                Text shorter = query;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(j));
                largest = std::max(largest, abbreviationScore(shorter, candidate.text));
            }
            x = kStrayLetter * largest;
        }
        best = std::max(best, candidate.weight * x);
    }
    return best;
}

FuzzyScore::Query FuzzyScore::preparedQuery(std::string_view query) {
    Text typed = boundedText(query, kLongestQuery);
    std::vector<Text> parts = words(typed);
    return {std::move(typed), std::move(parts)};
}

std::vector<FuzzyScore::Candidate> FuzzyScore::preparedCandidates(std::string_view title,
                                                                  const std::vector<std::string>& keywords) {
    std::vector<Candidate> candidates;
    candidates.reserve(keywords.size() + 1);
    candidates.push_back({boundedText(title, kLongestCandidate), 1.0});
    for (const auto& keyword : keywords) candidates.push_back({boundedText(keyword, kLongestCandidate), kKeywordWeight});
    return candidates;
}

double FuzzyScore::score(const Query& query, const std::vector<Candidate>& candidates) {
    if (query.text.empty()) return 1.0;
    const double whole = bestMatch(query.text, candidates);
    if (query.words.size() < 2) return whole;
    double product = kWordByWord;
    for (const auto& word : query.words) {
        const double part = bestMatch(word, candidates);
        if (!(part > 0)) return whole;
        product *= part;
    }
    return std::max(product, whole);
}

double FuzzyScore::score(std::string_view query, std::string_view title, const std::vector<std::string>& keywords) {
    const Query typed = preparedQuery(query);
    if (typed.text.empty()) return 1.0;
    return score(typed, preparedCandidates(title, keywords));
}

}  // namespace velmo

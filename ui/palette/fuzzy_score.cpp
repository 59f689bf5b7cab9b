#include "ui/palette/fuzzy_score.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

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

// Characters that end a word; the blank and "-" start one with a better factor of their own.
const std::set<std::string, std::less<>>& separators() {
    static const std::set<std::string, std::less<>> set{"\\", "/", "_", "+", ".", "#", "\"",
                                                        "@",  "[", "(", "{", "&", ":", ","};
    return set;
}

// What reaching a match at candidate position i costs, given the character before it, the gap
// since the previous match (at least 1) and the query position.
double jumpFactor(const std::string& preceding, std::ptrdiff_t gap, std::size_t k) {
    const double g = static_cast<double>(gap);
    if (preceding == kBlank || preceding == "-") return kAfterBlank * std::pow(kSlowDecay, g);
    if (separators().contains(preceding)) return kAfterSeparator * std::pow(kSlowDecay, g);
    if (k > 0) return kInsideWord * std::pow(kFastDecay, g - 1);
    return kInsideWord * std::pow(kSlowDecay, g);
}

// One query against one candidate, memoized on (candidate position, query position).
class Abbreviation {
public:
    Abbreviation(const FuzzyScore::Text& query, const FuzzyScore::Text& candidate)
        : q_(query), c_(candidate), memo_((c_.size() + 1) * (q_.size() + 1), -1.0) {}

    double score(std::size_t a, std::size_t k) {
        const std::size_t m = q_.size();
        const std::size_t n = c_.size();
        if (k == m) return a == n ? 1.0 : kUnmatchedEnd;
        double& stored = memo_[a * (m + 1) + k];
        if (stored >= 0) return stored;
        double best = 0;
        for (std::size_t i = a; i < n; ++i) {
            if (c_[i] != q_[k]) continue;
            double l = score(i + 1, k + 1);
            if (l > 0) l *= i == a ? kContinuing : jumpFactor(c_[i - 1], static_cast<std::ptrdiff_t>(i - a), k);
            // The next two query characters may stand swapped in the candidate.
            if (k + 1 < m && m >= 3 && i > a && c_[i - 1] == q_[k + 1] && l < kTransposition) {
                const double t = kTransposition * score(i + 1, k + 2);
                if (i - 1 == a) {
                    if (t >= l) l = t;
                } else {
                    const double jumped = t * jumpFactor(c_[i - 2], static_cast<std::ptrdiff_t>(i - 1 - a), k);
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

}  // namespace

FuzzyScore::Text FuzzyScore::normalized(std::string_view text) {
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
        double x = abbreviationScore(query, candidate.text);
        if (x == 0 && query.size() >= kStrayLetterFrom) {
            double largest = 0;
            for (std::size_t j = 0; j < query.size(); ++j) {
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

double FuzzyScore::score(std::string_view query, std::string_view title, const std::vector<std::string>& keywords) {
    const Text typed = normalized(query);
    if (typed.empty()) return 1.0;
    std::vector<Candidate> candidates{{normalized(title), 1.0}};
    for (const auto& keyword : keywords) candidates.push_back({normalized(keyword), kKeywordWeight});
    const double whole = bestMatch(typed, candidates);
    const auto parts = words(typed);
    if (parts.size() < 2) return whole;
    double product = kWordByWord;
    for (const auto& word : parts) {
        const double part = bestMatch(word, candidates);
        if (!(part > 0)) return whole;
        product *= part;
    }
    return std::max(product, whole);
}

}  // namespace velmo

/*
 * Keeps a short list of search texts in memory and writes the whole list to the defaults after
 * each accepted record. Stored texts are read once, at construction, so a later change to the key
 * from elsewhere is not picked up.
 */
#include "ui/search/recent_searches.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

#include "platform/defaults/user_defaults.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::size_t kLongestText = 120;

std::vector<std::string> storedTexts(const UserDefaults* defaults, const std::string& key, std::size_t limit) {
    std::vector<std::string> texts;
    const auto stored = defaults ? defaults->value(key) : std::nullopt;
    if (!stored || !stored->is_array()) return texts;
    for (const auto& entry : *stored) {
        // One entry that is not a string discards the whole list: ["a", 1] loads as none, not as
        // "a".
        if (!entry.is_string()) return {};
    }
    for (const auto& entry : *stored) {
        if (texts.size() == limit) break;
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

// Letter case aside; accents and everything else count.
std::string caseBlind(std::string_view text) { return composed(lowercased(text)); }

}  // namespace

// Members initialise in declaration order, texts_ first, so the list is read through defaults and
// key before either is moved from.
RecentSearches::RecentSearches(std::shared_ptr<UserDefaults> defaults, std::string key, std::size_t limit)
    : texts_(storedTexts(defaults.get(), key, limit)),
      defaults_(std::move(defaults)),
      key_(std::move(key)),
      limit_(limit) {}

void RecentSearches::record(std::string_view text) {
    const std::string trimmed(trimWhitespaceAndNewlines(text));
    if (trimmed.empty() || graphemeCount(trimmed) > kLongestText) return;
    const std::string blind = caseBlind(trimmed);
    // The older spelling goes before the new one is inserted: recording "Hello" over "budget",
    // "hello" leaves "Hello", "budget".
    std::erase_if(texts_, [&](const std::string& known) { return caseBlind(known) == blind; });
    texts_.insert(texts_.begin(), trimmed);
    if (texts_.size() > limit_) texts_.resize(limit_);
    save();
}

void RecentSearches::clear() {
    texts_.clear();
    if (defaults_) defaults_->removeValue(key_);
}

void RecentSearches::save() const {
    if (defaults_) defaults_->setValue(key_, nlohmann::json(texts_));
}

}  // namespace velmo

#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class UserDefaults;

// The search's stored-setting constants; every maker of the recent-search store uses them.
struct SearchDefaults {
    static constexpr std::string_view recentSearchesKey = "VelmoRecentSearches";
    static constexpr std::size_t recentSearchesLimit = 8;
};

// The last few search texts the user submitted, newest first, kept under a user-defaults key as
// an array of strings. Without defaults they last as long as the object. Main thread only.
class RecentSearches {
public:
    // Loads the stored texts, cut to `limit`; a missing or malformed value loads as none.
    RecentSearches(std::shared_ptr<UserDefaults> defaults, std::string key, std::size_t limit);

    [[nodiscard]] const std::vector<std::string>& texts() const noexcept { return texts_; }
    [[nodiscard]] const std::shared_ptr<UserDefaults>& defaults() const noexcept { return defaults_; }
    [[nodiscard]] const std::string& key() const noexcept { return key_; }
    [[nodiscard]] std::size_t limit() const noexcept { return limit_; }

    // Puts the trimmed text first, replacing an entry equal to it but for letter case. An empty
    // text or one past 120 characters changes nothing.
    void record(std::string_view text);
    // Forgets every text and removes the key.
    void clear();

private:
    void save() const;

    std::vector<std::string> texts_;
    std::shared_ptr<UserDefaults> defaults_;
    std::string key_;
    std::size_t limit_;
};

}  // namespace velmo

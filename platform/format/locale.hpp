#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmo {

// A locale as the formatters name it: ICU's canonical identifier ("en_US", "de_DE"). It decides
// the words, the order of fields and the digits of every text made for it.
class Locale {
public:
    // Absent for an empty or malformed identifier. BCP 47 tags ("de-DE") and POSIX names
    // ("de_DE.UTF-8") are accepted and canonicalised.
    [[nodiscard]] static std::optional<Locale> named(std::string_view identifier);
    // The user's locale from the environment (LC_ALL, LC_MESSAGES, LANG), as ICU reads it;
    // "en_US_POSIX" for the C locale.
    [[nodiscard]] static Locale current();

    [[nodiscard]] const std::string& identifier() const noexcept { return identifier_; }
    // The region subtag ("DE" of "de_DE"); empty when the locale names none.
    [[nodiscard]] std::string region() const;

    bool operator==(const Locale&) const = default;

private:
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

}  // namespace velmo

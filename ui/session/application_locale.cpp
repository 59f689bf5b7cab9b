/*
 * Gives the interface an English locale in the user's region: `current` passes what
 * `fromEnvironment` finds to `forUser` once and keeps the result for the life of the process.
 */
#include "ui/session/application_locale.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

namespace velmo::ApplicationLocale {

Locale forUser(const std::optional<Locale>& user) {
    const std::string region = user ? user->region() : std::string();
    if (region.empty()) return *Locale::named("en_US");
    // A region of "DE" asks for "en_DE"; if `named` knows no such locale, en_US is used.
    if (auto english = Locale::named("en_" + region)) return *english;
    return *Locale::named("en_US");
}

std::optional<Locale> fromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view name(value);
        // The first variable with a value decides alone: LC_ALL=C ends the search even when LANG
        // names a real locale.
        if (name == "C" || name == "POSIX" || name.starts_with("C.")) return std::nullopt;
        return Locale::named(name);
    }
    return std::nullopt;
}

const Locale& current() {
    static const Locale locale = forUser(fromEnvironment());
    return locale;
}

}  // namespace velmo::ApplicationLocale

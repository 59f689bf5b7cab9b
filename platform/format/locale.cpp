#include "platform/format/locale.hpp"

#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace velmo {
namespace {

// A language subtag is two to eight ASCII letters (BCP 47 section 2.2.1).
bool isLanguage(const char* language) noexcept {
    const std::size_t length = std::strlen(language);
    if (length < 2 || length > 8) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = language[i];
        if ((c < 'a' || c > 'z') && (c < 'A' || c > 'Z')) return false;
    }
    return true;
}

}  // namespace

std::optional<Locale> Locale::named(std::string_view identifier) {
    if (identifier.empty() || identifier.find('\0') != std::string_view::npos) return std::nullopt;
    // A POSIX codeset or modifier says nothing about the formats.
    const std::string_view name = identifier.substr(0, identifier.find_first_of(".@"));
    std::array<char, ULOC_FULLNAME_CAPACITY> canonical{};
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t parsed = 0;
    const std::string text(name);
    uloc_forLanguageTag(text.c_str(), canonical.data(), static_cast<std::int32_t>(canonical.size()), &parsed, &status);
    // Not a language tag (an underscore form such as "de_DE"): read it as an ICU identifier.
    if (U_FAILURE(status) || parsed != static_cast<std::int32_t>(text.size())) {
        status = U_ZERO_ERROR;
        uloc_canonicalize(text.c_str(), canonical.data(), static_cast<std::int32_t>(canonical.size()), &status);
    }
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    const icu::Locale locale(canonical.data());
    if (locale.isBogus() || !isLanguage(locale.getLanguage())) return std::nullopt;
    return Locale(locale.getName());
}

std::string Locale::region() const { return icu::Locale(identifier_.c_str()).getCountry(); }

Locale Locale::current() {
    const icu::Locale& locale = icu::Locale::getDefault();
    if (locale.isBogus() || !isLanguage(locale.getLanguage())) return Locale("en_US_POSIX");
    return Locale(locale.getName());
}

}  // namespace velmo

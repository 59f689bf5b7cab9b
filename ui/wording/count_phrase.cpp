#include "ui/wording/count_phrase.hpp"

#include <optional>

#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"

namespace velmo {

std::string wholeNumber(std::int64_t count, const Locale& locale) {
    // Making a number formatter is the costly part; a thread keeps the last one it made.
    thread_local std::optional<Locale> cachedLocale;
    thread_local std::optional<NumberFormatter> cachedFormatter;
    if (cachedLocale != locale) {
        cachedFormatter = NumberFormatter::integer(locale);
        cachedLocale = locale;
    }
    return cachedFormatter->string(count);
}

std::string countPhrase(std::int64_t count, std::string_view noun, const Locale& locale) {
    std::string phrase = wholeNumber(count, locale);
    phrase += ' ';
    phrase += noun;
    if (count != 1) phrase += 's';
    return phrase;
}

}  // namespace velmo

#include "platform/text/text_collation.hpp"

#include "platform/text/utf8_text.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstring>
#include <limits>
#include <memory>

namespace velmo {
namespace {

// The C and POSIX environments give ICU the locale "en_US_POSIX", whose collation orders every
// capital before every small letter; the root collation serves there instead.
icu::Locale collationLocale() {
    const icu::Locale& preferred = icu::Locale::getDefault();
    if (std::strcmp(preferred.getVariant(), "POSIX") == 0) return icu::Locale::getRoot();
    return preferred;
}

// A collator is not safe to share while it compares; each thread keeps its own.
icu::Collator* collator() noexcept {
    thread_local const std::unique_ptr<icu::Collator> shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(collationLocale(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        // Secondary strength tells accents apart but not letter case.
        made->setStrength(icu::Collator::SECONDARY);
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        return made;
    }();
    return shared.get();
}

bool fitsICU(std::string_view text) noexcept {
    return text.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

std::weak_ordering ordering(int comparison) noexcept {
    if (comparison < 0) return std::weak_ordering::less;
    if (comparison > 0) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace

std::weak_ordering compareLocalizedStandard(std::string_view a, std::string_view b) noexcept {
    icu::Collator* rules = collator();
    if (rules != nullptr && fitsICU(a) && fitsICU(b)) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = rules->compareUTF8(
            icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
        if (U_SUCCESS(status)) return ordering(result);
    }
    // Without collation data letter case is still ignored, in code point order.
    return ordering(lowercased(a).compare(lowercased(b)));
}

}  // namespace velmo

#include "platform/text/text_collation.hpp"

#include "platform/text/utf8_text.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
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

// The locale's collator with digit runs compared as numbers, at the given strength; none when
// the collation data cannot be had.
std::unique_ptr<icu::Collator> numericCollator(icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(collationLocale(), status));
    if (U_FAILURE(status)) return nullptr;
    made->setStrength(strength);
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status)) return nullptr;
    return made;
}

// A collator is not safe to share while it compares; each thread keeps its own.
icu::Collator* collator() noexcept {
    // Secondary strength tells accents apart but not letter case.
    thread_local const std::unique_ptr<icu::Collator> shared = numericCollator(icu::Collator::SECONDARY);
    return shared.get();
}

// Tertiary strength: case counts, after letters and accents.
icu::Collator* caseTieCollator() noexcept {
    thread_local const std::unique_ptr<icu::Collator> shared = numericCollator(icu::Collator::TERTIARY);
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

std::string nameSortKey(std::string_view name) {
    icu::Collator* rules = caseTieCollator();
    if (rules != nullptr && fitsICU(name)) {
        const icu::UnicodeString text =
            icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
        // Four bytes a UTF-16 unit hold the key of most names; a longer one is asked for again.
        std::string key(std::min<std::size_t>(static_cast<std::size_t>(text.length()) * 4 + 16,
                                              std::numeric_limits<std::int32_t>::max()),
                        '\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::int32_t needed = rules->getSortKey(text, reinterpret_cast<std::uint8_t*>(key.data()),
                                                          static_cast<std::int32_t>(key.size()));
            if (needed <= 0) break;
            const bool fitted = static_cast<std::size_t>(needed) <= key.size();
            key.resize(static_cast<std::size_t>(needed));
            if (fitted) {
                key.pop_back();  // the terminating zero: std::string compares lengths itself
                return key;
            }
        }
    }
    // Without collation data: case-blind code point order, the name itself breaking ties. The
    // zero byte sorts a name before every longer one that shares its folded form.
    std::string key = lowercased(name);
    key.push_back('\0');
    key.append(name);
    return key;
}

}  // namespace velmo

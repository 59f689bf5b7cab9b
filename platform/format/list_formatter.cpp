#include "platform/format/list_formatter.hpp"

#include <unicode/listformatter.h>

#include <mutex>
#include <utility>

#include "platform/format/locale.hpp"

namespace velmo {

// ICU does not promise that one list formatter may be used by several threads at once, so calls
// take the lock. A locale ICU has no list pattern for falls back to joining with ", ".
struct ListFormatter::Implementation {
    std::unique_ptr<icu::ListFormatter> format;
    mutable std::mutex lock;
};

ListFormatter::ListFormatter(std::shared_ptr<const Implementation> implementation) noexcept
    : implementation_(std::move(implementation)) {}

ListFormatter ListFormatter::conjunction(const Locale& locale) {
    auto implementation = std::make_shared<Implementation>();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> format(icu::ListFormatter::createInstance(
        icu::Locale(locale.identifier().c_str()), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    if (U_SUCCESS(status)) implementation->format = std::move(format);
    return ListFormatter(std::move(implementation));
}

std::string ListFormatter::string(const std::vector<std::string>& items) const {
    if (items.empty()) return {};
    if (items.size() == 1) return items.front();
    std::vector<icu::UnicodeString> units;
    units.reserve(items.size());
    for (const auto& item : items) units.push_back(icu::UnicodeString::fromUTF8(item));
    icu::UnicodeString joined;
    UErrorCode status = U_ZERO_ERROR;
    if (implementation_->format) {
        std::lock_guard guard(implementation_->lock);
        implementation_->format->format(units.data(), static_cast<std::int32_t>(units.size()), joined, status);
    }
    if (!implementation_->format || U_FAILURE(status)) {
        std::string plain = items.front();
        for (std::size_t index = 1; index < items.size(); ++index) plain += ", " + items[index];
        return plain;
    }
    std::string text;
    joined.toUTF8String(text);
    return text;
}

}  // namespace velmo

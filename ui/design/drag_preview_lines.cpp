/*
 * Builds the title and optional count line of a drag card; both factories leave the count to one
 * helper, so they share its threshold of two.
 */
#include "ui/design/drag_preview_lines.hpp"

#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"

namespace velmo {
namespace {

std::optional<std::string> countLine(long long count, const char* word, const Locale& locale) {
    // Zero and negative counts also give no line.
    if (count < 2) return std::nullopt;
    // The word brings its own leading space.
    return NumberFormatter::integer(locale).string(static_cast<std::int64_t>(count)) + word;
}

}  // namespace

DragPreviewLines DragPreviewLines::threads(const std::string& subject, long long count, const Locale& locale) {
    return {subject.empty() ? std::string("No subject") : subject, countLine(count, " threads", locale)};
}

DragPreviewLines DragPreviewLines::files(const std::vector<std::string>& names, const Locale& locale) {
    // Tested first because front() on an empty vector is undefined.
    return {names.empty() ? std::string() : names.front(),
            countLine(static_cast<long long>(names.size()), " files", locale)};
}

}  // namespace velmo

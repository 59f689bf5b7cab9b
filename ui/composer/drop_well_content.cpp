/*
 * Decides what a drop well says and whether a drop would be refused, from the files, the bytes
 * already attached and the limit. Refusals return early in order of precedence, leaving the hint
 * unset. An accepted drop gets its sentence last, perhaps with a warning about the total.
 */
#include "ui/composer/drop_well_content.hpp"

#include <algorithm>
#include <limits>

#include "ui/composer/drop_wording.hpp"

namespace velmo {

namespace {

// Sizes come from the file system and the owner's closures; a sum that would overflow is as
// large as a count can be, which is over any limit.
std::int64_t saturatingSum(std::int64_t first, std::int64_t second) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(first, second, &sum)) {
        // Two numbers overflow only when their signs agree, so the second alone tells which end
        // was passed.
        return second > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

}  // namespace

DropWellContent::DropWellContent(DropPurpose purpose, const std::vector<DropCandidate>& files, std::int64_t count,
                                 std::int64_t attachedBytes, std::int64_t limitBytes, const Locale& locale) {
    if (std::any_of(files.begin(), files.end(), [](const DropCandidate& file) { return file.isFolder; })) {
        line = std::string(DropWording::folders);
        refusal = DropRefusal::folder();
        return;
    }
    if (std::any_of(files.begin(), files.end(), [](const DropCandidate& file) { return file.isSpecial; })) {
        line = std::string(DropWording::onlyFiles);
        refusal = DropRefusal::notAFile();
        return;
    }
    // With no files a count of 3 stays 3 and 0 becomes 1; two measured files override a count of
    // 5.
    const std::int64_t shownCount = std::max<std::int64_t>(files.empty() ? count : std::int64_t(files.size()), 1);
    if (limitBytes >= 1 && !files.empty()) {
        const auto largest =
            std::max_element(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.size < b.size; })->size;
        if (largest > limitBytes) {
            line = DropWording::tooLargeToAttach(largest, limitBytes, locale);
            refusal = DropRefusal::tooLarge(largest, limitBytes);
            return;
        }
    }
    // With 20 MB attached, a 10 MB file makes 30 MB, which warns at a limit of 25 MB but refuses
    // nothing.
    std::int64_t total = attachedBytes;
    for (const auto& file : files) total = saturatingSum(total, file.size);
    if (limitBytes > 0 && limitBytes < total) hint = DropWording::tooLargeToSend(total, limitBytes, locale);
    line = purpose == DropPurpose::newMail ? DropWording::newMail(shownCount) : DropWording::attach(shownCount);
}

}  // namespace velmo

#include "core/sending/send_limits.hpp"

#include <limits>

#include "core/content/mail_builder.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::int64_t totalBytes(const std::vector<std::int64_t>& sizes) noexcept {
    std::int64_t total = 0;
    for (const std::int64_t size : sizes) {
        if (__builtin_add_overflow(total, size, &total)) {
            return size > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        }
    }
    return total;
}

bool SendLimits::allows(const std::vector<std::int64_t>& attachmentBytes, std::int64_t textBytes) const noexcept {
    if (totalBytes(attachmentBytes) > maxAttachmentBytes) return false;
    return MailBuilder::estimatedSize(textBytes, attachmentBytes) <= maxMessageBytes;
}

}  // namespace velmo

std::size_t std::hash<velmo::SendLimits>::operator()(const velmo::SendLimits& limits) const noexcept {
    return velmo::hashFields(limits.maxAttachmentBytes, limits.maxMessageBytes);
}

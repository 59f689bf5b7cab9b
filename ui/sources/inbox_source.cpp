/*
 * Supplies the fallback for a source that has no way to fetch attachment files.
 */
#include "ui/sources/inbox_source.hpp"

#include "core/accounts/attachment_failure.hpp"

namespace velmo {

asio::awaitable<std::filesystem::path> InboxSource::attachmentFile(AttachmentSummary, ThreadID, ProgressFunction) {
    throw AttachmentFailure(AttachmentFailure::Case::unavailable);
    // Never reached, but it makes the function a coroutine, so the failure is thrown when the
    // result is awaited, not at the call.
    co_return std::filesystem::path{};
}

}  // namespace velmo

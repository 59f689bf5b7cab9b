#include "core/sync/attachment_download_error.hpp"

#include "core/gmail/gmail_error.hpp"
#include "core/sync/sync_error.hpp"

namespace velmo {
namespace {

const char* attachmentDownloadErrorName(AttachmentDownloadError::Case which) {
    using Case = AttachmentDownloadError::Case;
    switch (which) {
        case Case::offline: return "attachment download: offline";
        case Case::needsReauth: return "attachment download: needsReauth";
        case Case::notFound: return "attachment download: notFound";
        case Case::unavailable: return "attachment download: unavailable";
        case Case::failed: return "attachment download: failed";
    }
    return "attachment download";
}

AttachmentDownloadError::Case attachmentDownloadCaseOfGmail(const GmailError& error) {
    using Case = AttachmentDownloadError::Case;
    switch (error.which()) {
        case GmailError::Case::offline: return Case::offline;
        case GmailError::Case::api: return error.status() == 404 ? Case::notFound : Case::failed;
        case GmailError::Case::transport:
            return error.code() == UrlError::Code::notConnectedToInternet ||
                           error.code() == UrlError::Code::networkConnectionLost
                       ? Case::offline
                       : Case::failed;
        case GmailError::Case::needsReauth: return Case::needsReauth;
        case GmailError::Case::notFound: return Case::notFound;
        default: return Case::failed;
    }
}

}  // namespace

AttachmentDownloadError::AttachmentDownloadError(Case which)
    : std::runtime_error(attachmentDownloadErrorName(which)), which_(which) {}

AttachmentDownloadError AttachmentDownloadError::from(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AttachmentDownloadError& known) {
        return known;
    } catch (const SyncError& sync) {
        if (sync.which() == SyncError::Case::offline) return AttachmentDownloadError(Case::offline);
        if (sync.which() == SyncError::Case::needsReauth) return AttachmentDownloadError(Case::needsReauth);
        return AttachmentDownloadError(Case::failed);
    } catch (const GmailError& gmail) {
        return AttachmentDownloadError(attachmentDownloadCaseOfGmail(gmail));
    } catch (...) {
        // Any other error is a download that failed for no reason the user can act on.
        return AttachmentDownloadError(Case::failed);
    }
}

}  // namespace velmo

/*
 * Reduces a download error to one of four cases and fixes the user's sentence for it at
 * construction. The case alone decides the text, so no detail of the download error reaches
 * what().
 */
#include "core/accounts/attachment_failure.hpp"

#include "core/sync/attachment_download_error.hpp"

namespace velmo {
namespace {

const char* sentence(AttachmentFailure::Case which) {
    switch (which) {
    case AttachmentFailure::Case::offline:
        return "You’re offline, and this file isn’t on this computer yet.";
    case AttachmentFailure::Case::failed:
        return "Couldn’t get this file.";
    case AttachmentFailure::Case::notFound:
        return "This file is no longer on the server.";
    case AttachmentFailure::Case::unavailable:
        return "This file can’t be opened on this computer.";
    }
    return "";
}

// Whatever has no counterpart falls through to `failed`: `needsReauth` becomes `failed`, and the
// user reads "Couldn’t get this file."
AttachmentFailure::Case attachmentFailureOf(AttachmentDownloadError::Case which) {
    switch (which) {
    case AttachmentDownloadError::Case::offline:
        return AttachmentFailure::Case::offline;
    case AttachmentDownloadError::Case::notFound:
        return AttachmentFailure::Case::notFound;
    case AttachmentDownloadError::Case::unavailable:
        return AttachmentFailure::Case::unavailable;
    case AttachmentDownloadError::Case::needsReauth:
    case AttachmentDownloadError::Case::failed:
        break;
    }
    return AttachmentFailure::Case::failed;
}

}  // namespace

AttachmentFailure::AttachmentFailure(Case which) : std::runtime_error(sentence(which)), which_(which) {}

// Delegates to the constructor above, so the stored case and the sentence come from the same
// mapped value and cannot disagree.
AttachmentFailure::AttachmentFailure(const AttachmentDownloadError& error)
    : AttachmentFailure(attachmentFailureOf(error.which())) {}

}  // namespace velmo

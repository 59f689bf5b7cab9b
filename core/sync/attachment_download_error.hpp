#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace velmo {

// Why an attachment download failed. It carries no words for the user: callers choose what they
// show; what() names the case for the log.
class AttachmentDownloadError : public std::runtime_error {
public:
    enum class Case {
        offline,      // no connection
        needsReauth,  // the account must sign in again
        notFound,     // the attachment, its message or its bytes no longer exist
        unavailable,  // this engine has no attachments folder
        failed,       // anything else, disk errors included
    };

    explicit AttachmentDownloadError(Case which);

    [[nodiscard]] Case which() const noexcept { return which_; }

    // Any error of a download as one of the cases: connection loss and a revoked sign-in from the
    // sync or Gmail side, Gmail's 404 as notFound, everything else failed.
    [[nodiscard]] static AttachmentDownloadError from(const std::exception_ptr& error);

    bool operator==(const AttachmentDownloadError& other) const noexcept { return which_ == other.which_; }

private:
    Case which_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::AttachmentDownloadError> {
    std::size_t operator()(const velmo::AttachmentDownloadError& error) const noexcept {
        return std::hash<int>{}(static_cast<int>(error.which()));
    }
};

#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>

namespace velmo {

class AttachmentDownloadError;

// Why an attachment's file could not be had. what() is the case's text for the user.
class AttachmentFailure : public std::runtime_error {
public:
    enum class Case {
        offline,      // no connection, and the file is not on this computer
        failed,       // the fetch failed for another reason
        notFound,     // the message or the attachment no longer exists on the server
        unavailable,  // the file cannot be provided on this computer
    };

    explicit AttachmentFailure(Case which);
    // The core's download error as the user sees it: a sign-in that must be renewed is a plain
    // failure here, since the account's own notice asks for the sign-in.
    explicit AttachmentFailure(const AttachmentDownloadError& error);

    [[nodiscard]] Case which() const noexcept { return which_; }

    bool operator==(const AttachmentFailure& other) const noexcept { return which_ == other.which_; }

private:
    Case which_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::AttachmentFailure> {
    std::size_t operator()(const velmo::AttachmentFailure& failure) const noexcept {
        return std::hash<int>{}(static_cast<int>(failure.which()));
    }
};

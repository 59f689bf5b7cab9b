#include "core/accounts/attachment_failure.hpp"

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

}  // namespace

AttachmentFailure::AttachmentFailure(Case which) : std::runtime_error(sentence(which)), which_(which) {}

}  // namespace velmo

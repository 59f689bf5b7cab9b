#include "core/sending/send_error.hpp"

#include <string_view>
#include <utility>

#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

std::string_view describe(SendError::Case which) noexcept {
    switch (which) {
        case SendError::Case::draftMissing: return "This draft is no longer there.";
        case SendError::Case::accountMissing: return "The account of this draft is no longer there.";
        case SendError::Case::blocked: return "This mail cannot be sent yet.";
        case SendError::Case::alreadySent: return "This mail has already been sent.";
        case SendError::Case::sourceMissing: return "There is no sent mail in this thread to send again.";
        case SendError::Case::receiptNotRequested: return "There is no read-receipt request in this message to answer.";
    }
    return "";
}

}  // namespace

SendError::SendError(Case which, std::optional<SendFriction> friction)
    : std::runtime_error(std::string(describe(which))), which_(which), friction_(std::move(friction)) {}

SendError SendError::draftMissing() { return {Case::draftMissing, std::nullopt}; }
SendError SendError::accountMissing() { return {Case::accountMissing, std::nullopt}; }
SendError SendError::blocked(SendFriction friction) { return {Case::blocked, std::move(friction)}; }
SendError SendError::alreadySent() { return {Case::alreadySent, std::nullopt}; }
SendError SendError::sourceMissing() { return {Case::sourceMissing, std::nullopt}; }
SendError SendError::receiptNotRequested() { return {Case::receiptNotRequested, std::nullopt}; }

}  // namespace velmo

std::size_t std::hash<velmo::SendError>::operator()(const velmo::SendError& error) const noexcept {
    return velmo::hashFields(error.which(), error.friction());
}

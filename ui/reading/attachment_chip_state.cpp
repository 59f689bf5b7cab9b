/*
 * Gives chip states and preview requests a hash built from their fields, so they can be used as
 * keys in unordered containers.
 */
#include "ui/reading/attachment_chip_state.hpp"

#include "platform/hash/hash_fields.hpp"

// The case number leads, then the payload.
std::size_t std::hash<velmo::AttachmentChipState>::operator()(const velmo::AttachmentChipState& state) const noexcept {
    if (const auto* downloading = std::get_if<velmo::AttachmentChipState::Downloading>(&state.value)) {
        return velmo::hashFields(state.value.index(), downloading->progress);
    }
    if (const auto* failed = std::get_if<velmo::AttachmentChipState::Failed>(&state.value)) {
        return velmo::hashFields(state.value.index(), failed->failure);
    }
    // Remote and Downloaded carry no payload, so the index (0 or 2) is all that tells their hashes
    // apart.
    return velmo::hashFields(state.value.index());
}

std::size_t std::hash<velmo::AttachmentPreview>::operator()(const velmo::AttachmentPreview& preview) const noexcept {
    return velmo::hashFields(preview.fileID, preview.url.native());
}

#pragma once
// What one attachment chip of the reading pane shows, and the preview window's request.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "core/accounts/attachment_failure.hpp"

namespace velmo {

// Two `downloading` states are equal when their progress is (a NaN progress equals nothing).
struct AttachmentChipState {
    struct Remote {  // not on this computer and not being fetched
        bool operator==(const Remote&) const = default;
    };
    struct Downloading {
        double progress = 0;  // from 0 to 1
        bool operator==(const Downloading&) const = default;
    };
    struct Downloaded {  // the file is on this computer
        bool operator==(const Downloaded&) const = default;
    };
    struct Failed {  // the last fetch failed
        AttachmentFailure failure;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Remote, Downloading, Downloaded, Failed> value;

    [[nodiscard]] static AttachmentChipState remote() { return {Remote{}}; }
    [[nodiscard]] static AttachmentChipState downloading(double progress) { return {Downloading{progress}}; }
    [[nodiscard]] static AttachmentChipState downloaded() { return {Downloaded{}}; }
    [[nodiscard]] static AttachmentChipState failed(AttachmentFailure::Case failure) {
        return {Failed{AttachmentFailure(failure)}};
    }

    [[nodiscard]] bool isDownloading() const noexcept { return std::holds_alternative<Downloading>(value); }

    bool operator==(const AttachmentChipState&) const = default;
};

// A file shown in the preview window; `fileID` is the attachment's key.
struct AttachmentPreview {
    std::string fileID{};
    std::filesystem::path url{};

    bool operator==(const AttachmentPreview&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::AttachmentChipState> {
    std::size_t operator()(const velmo::AttachmentChipState& state) const noexcept;
};

template <>
struct std::hash<velmo::AttachmentPreview> {
    std::size_t operator()(const velmo::AttachmentPreview& preview) const noexcept;
};

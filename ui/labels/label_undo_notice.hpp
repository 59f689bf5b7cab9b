#pragma once
#include <chrono>

#include "core/actions/label_receipt.hpp"

namespace velmo {

// The offer to undo a Gmail label action (rename, merge, delete), from the moment it was made
// until the receipt's deadline.
struct LabelUndoNotice {
    LabelReceipt receipt{};
    std::chrono::system_clock::time_point startedAt{};

    // The end of its countdown: the receipt's deadline, milliseconds since 1970 read as a date.
    [[nodiscard]] std::chrono::system_clock::time_point deadline() const noexcept {
        return std::chrono::system_clock::time_point(receipt.undoableUntil.date());
    }

    bool operator==(const LabelUndoNotice&) const = default;
};

}  // namespace velmo

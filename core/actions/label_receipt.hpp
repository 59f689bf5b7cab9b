#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/label_action_kind.hpp"
#include "core/actions/label_change.hpp"
#include "core/actions/label_patch.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// What a label request hands back so that the user can undo it for a while; kept in memory only
// (the labels manager shows it as an undo notice), never stored.
struct LabelReceipt {
    // One queued step of the request.
    struct Entry {
        std::string actionID{};  // its pending_action row's
        std::string accountID{};
        LabelPatch inverse{};             // what applying the step's forward patch returned
        std::optional<LabelChange> undo{};  // reverses the step once it reached Gmail

        bool operator==(const Entry& other) const;
    };

    std::string id{};  // the request's group id; identifies the receipt
    LabelActionKind kind = LabelActionKind::rename;
    std::string accountID{};
    std::string labelID{};  // the label acted on; for a merge, the one merged away
    std::string title{};    // shown to the user
    std::vector<Entry> entries{};  // in the order the steps were queued
    Timestamp undoableUntil{};

    bool operator==(const LabelReceipt& other) const;
};

}  // namespace velmo

template <>
struct std::hash<velmo::LabelReceipt::Entry> {
    std::size_t operator()(const velmo::LabelReceipt::Entry& entry) const noexcept;
};

template <>
struct std::hash<velmo::LabelReceipt> {
    std::size_t operator()(const velmo::LabelReceipt& receipt) const noexcept;
};

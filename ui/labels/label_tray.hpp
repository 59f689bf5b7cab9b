#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmo {

struct LabelCheckFinding;

// The label-action panel open in the labels screen: each case names the label it acts on and the
// anchor text of the element it is attached to. Every field counts for equality, so typing in the
// draft, moving the highlight or flipping the flag changes the tray.
struct LabelTray {
    struct Rename {
        std::string accountID;
        std::string labelID;
        std::string draft;  // the name being typed
        std::string anchor;
        bool operator==(const Rename&) const = default;
    };
    struct Merge {
        std::string accountID;
        std::string labelID;
        std::optional<std::string> target;       // the label id to merge into, once picked
        std::optional<std::string> highlighted;  // the label id highlighted among the targets
        bool deleteAfter = false;
        std::string anchor;
        bool operator==(const Merge&) const = default;
    };
    struct Delete {
        std::string accountID;
        std::string labelID;
        std::string anchor;
        bool operator==(const Delete&) const = default;
    };

    std::variant<Rename, Merge, Delete> value;

    [[nodiscard]] const std::string& anchor() const noexcept;

    bool operator==(const LabelTray&) const = default;
};

// The anchor a label's row registers its bounds under: "row/" + account id + "/" + label id.
[[nodiscard]] std::string labelRowAnchor(std::string_view accountID, std::string_view labelID);
// The anchor of the line showing a check finding: "check/" + the finding's identifier text
// ("empty/L7", "similar/Bills/bills", "space/S2/Clients", "both/L7", "unseen/L7").
[[nodiscard]] std::string checkFindingAnchor(const LabelCheckFinding& finding);

}  // namespace velmo

template <>
struct std::hash<velmo::LabelTray> {
    std::size_t operator()(const velmo::LabelTray& tray) const noexcept;
};

#pragma once
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/design/geometry.hpp"

namespace velmo {

// The geometry tokens of the interface: the fixed sizes of its parts, in points, in the order
// the token style sheet lists them.
struct Layout {
    static constexpr double titleBarHeight = 52;
    static constexpr double sidebarWidth = 232;
    static constexpr double sidebarRowHeight = 28;
    static constexpr double rowHeight = 56;
    static constexpr double rowHeightCompact = 36;
    static constexpr double rowLinePitch = 19;
    static constexpr double rowInset = 8;
    static constexpr double rowTextPadding = 16;
    static constexpr double rowFillGap = 4;
    static constexpr double listLeadingInset = 32;
    static constexpr double listTrailingInset = 24;
    static constexpr double dateHeaderHeight = 32;
    static constexpr double stackHeaderHeight = 56;
    static constexpr double stackDotSize = 8;
    static constexpr double unreadMarkSize = 6;
    static constexpr double timeColumnMinWidth = 44;
    static constexpr double spaceChipHeight = 20;
    static constexpr double chipHeight = 24;
    static constexpr double controlHeight = 28;
    static constexpr double keyHintSize = 18;
    static constexpr double floatingBarHeight = 36;
    static constexpr double floatingBarInset = 16;
    static constexpr double countdownRingSize = 14;
    static constexpr double trayRowHeight = 36;
    static constexpr double trayMinWidth = 240;
    static constexpr double todoRowHeight = 36;
    static constexpr double todoCheckSize = 16;
    static constexpr double replyFieldHeight = 40;
    static constexpr double composerSendWidth = 112;
    static constexpr double rewriteTrayWidth = 400;
    static constexpr double threadColumnMaxWidth = 696;
    static constexpr double sidebarRowGap = 2;
    static constexpr double filterBarHeight = 36;
    static constexpr double listFooterHeight = 64;
    static constexpr double syncStatusHeight = 20;
    static constexpr double subjectMinWidth = 140;
    static constexpr double subjectFloorWidth = 64;
    static constexpr double accountLabelMaxWidth = 72;
    static constexpr double spaceChipMaxWidth = 112;
    static constexpr double textOverhang = 1;
    static constexpr double toolbarButton = 28;
    static constexpr double toolbarGroupGap = 16;
    static constexpr double threadGutter = 24;
    static constexpr double threadTrailingGutter = 28;
    static constexpr double ownMessageIndent = 32;
    static constexpr double foldedMessageHeight = 44;
    static constexpr double readingWidth = 520;
    static constexpr double composerLabelWidth = 52;
    static constexpr double composerBodyMinHeight = 72;
    static constexpr double recipientChipMaxWidth = 220;
    static constexpr double chipRemoveButton = 16;
    static constexpr double trayTextWidth = 264;
    static constexpr double todoRowTwoLineHeight = 56;
    static constexpr double todoHeaderHeight = 32;
    static constexpr double hitTarget = 28;
    static constexpr double addressPillGap = 6;
    static constexpr double addressPillHorizontal = 8;

    // The main window's size when it first opens, and the least it may be made.
    static constexpr Size defaultWindowSize{1280, 800};
    static constexpr Size minimumWindowSize{488, 480};

    // How thread rows are laid out: two lines (sender, then subject and snippet) or one.
    // A device setting, stored by its raw text.
    enum class RowDensity { twoLine, compact };

    [[nodiscard]] static constexpr double rowHeightFor(RowDensity density) noexcept {
        return density == RowDensity::compact ? rowHeightCompact : rowHeight;
    }
};

template <>
struct RawNames<Layout::RowDensity> {
    static constexpr std::pair<Layout::RowDensity, std::string_view> table[] = {
        {Layout::RowDensity::twoLine, "twoLine"},
        {Layout::RowDensity::compact, "compact"},
    };
};

// The raw text; any other text, or a value that is not a string, fails with the JSON library's
// type_error.
void to_json(nlohmann::json& json, Layout::RowDensity density);
void from_json(const nlohmann::json& json, Layout::RowDensity& density);

}  // namespace velmo

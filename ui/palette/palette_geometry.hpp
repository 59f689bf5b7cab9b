#pragma once
// The command palette's and the account quick switch's geometry, worked out by arithmetic so that
// the views never measure a row: the results list's height from its section and command counts,
// where each header and row stands in it, and where a keyboard move of the highlight scrolls to.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/palette/palette_command.hpp"

namespace velmo {

struct PaletteGeometry {
    static constexpr double kHeaderHeight = 28;
    static constexpr double kRowHeight = 38;
    // The panel stands this far below the top of the window's content, inset at both sides.
    static constexpr double kPanelTop = 96;
    static constexpr double kPanelSideInset = 24;
    static constexpr double kPanelMaxWidth = 560;
    // What the panel takes besides its list: field, footer, paddings and spacing (88), and a
    // margin below (16).
    static constexpr double kPanelChrome = 88 + 16;
    static constexpr double kLeastListHeight = 114;
    static constexpr double kMostListHeight = 361;

    // The tallest the list may grow in a content area `contentHeight` high:
    // min(max(H − 96 − 88 − 16, 114), 361).
    [[nodiscard]] static double listMaxHeight(double contentHeight) noexcept;
    // The sum over sections of a header and its rows; 0 for none.
    [[nodiscard]] static double contentHeight(const std::vector<PaletteSection>& sections) noexcept;
    // The list's height: its content, held to `limit`.
    [[nodiscard]] static double listHeight(const std::vector<PaletteSection>& sections, double limit) noexcept;
    // The panel's width in a content area `contentWidth` wide.
    [[nodiscard]] static double panelWidth(double contentWidth) noexcept;

    // Where the header of section `section` and the row of a command stand in the list's content.
    [[nodiscard]] static double headerTop(const std::vector<PaletteSection>& sections, std::size_t section) noexcept;
    // None when no section lists the command.
    [[nodiscard]] static std::optional<double> rowTop(const std::vector<PaletteSection>& sections,
                                                      const std::string& commandID);

    // The scroll offset that brings [top, top + height) into a view of `viewHeight` now at
    // `offset` with the least movement: unchanged when it is in view already.
    [[nodiscard]] static double revealing(double top, double height, double offset, double viewHeight) noexcept;

    // What a keyboard move of the highlight scrolls to.
    struct Scroll {
        enum class Kind { none, top, header, row };
        Kind kind = Kind::none;
        std::size_t section = 0;  // for `header`
        std::string commandID{};  // for `row`

        bool operator==(const Scroll&) const = default;
    };
    // After a keyboard move to `highlighted`, coming from `lastHighlight` (the highlight of the
    // previous keyboard move): the top when the first command of all is highlighted, so the first
    // header shows too; a section's header when the highlight moved up onto its first command;
    // else the highlighted row. Nothing without a highlight, which leaves `lastHighlight` alone;
    // otherwise `lastHighlight` becomes the highlight.
    [[nodiscard]] static Scroll afterKeyboardMove(const std::vector<PaletteSection>& sections,
                                                  const std::optional<std::string>& highlighted,
                                                  std::optional<std::string>& lastHighlight);
    // The new scroll offset for `scroll` in a view of `viewHeight` now at `offset`.
    [[nodiscard]] static double offsetFor(const Scroll& scroll, const std::vector<PaletteSection>& sections,
                                          double offset, double viewHeight);

    // The account quick switch: 40 per entry less one 4 pt gap, held to the room the host leaves
    // (its height − 48 − 52) but never below three entries' 120.
    static constexpr double kQuickSwitchEntryHeight = 40;
    static constexpr double kQuickSwitchGap = 4;
    static constexpr double kQuickSwitchWidth = 392;
    [[nodiscard]] static double quickSwitchListHeight(std::size_t entries, double hostHeight) noexcept;
};

}  // namespace velmo

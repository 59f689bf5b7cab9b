#pragma once
// The picture of one thread row as values: its styled runs of text and where the marks at the
// right end of the subject line go. The toolkit measures and draws; this decides what and where,
// so the choices can be checked without a display.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/utf16_ranges.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/geometry.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"

namespace velmo {

// The eight fonts of the drawn list rows.
enum class RowFont {
    sender,         // rowSender
    subject,        // rowSubject: a read subject and ", me"
    unreadSubject,  // rowSubjectUnread
    match,          // rowMatch: matches in sender and subject
    meta,           // metadata: snippet, labels, chips, label rows
    metaDigits,     // metadata with tabular digits: time, counts, the code chip, "+n"
    metaMatch,      // metadataMatch: matches in the snippet
    key,            // keyHint: key caps of label rows
};
inline constexpr std::size_t kRowFontCount = 8;

// Text with its font and colour given per byte span; spans cover the text in order, without gaps.
struct RowRun {
    struct Span {
        std::size_t begin = 0;  // bytes
        std::size_t end = 0;
        RowFont font = RowFont::meta;
        ColorToken color = ColorToken::textPrimary;
        bool operator==(const Span&) const = default;
    };

    std::string text;
    std::vector<Span> spans;
    // Where the main part ends and the suffix (", me", the count, the snippet) begins, in bytes.
    std::size_t mainLength = 0;

    RowRun() = default;
    RowRun(std::string_view text, RowFont font, ColorToken color);
    // Appends text in one style.
    void append(std::string_view more, RowFont font, ColorToken color);
    // Gives bytes begin..<end of the text another font, and another colour when one is given.
    void restyle(std::size_t begin, std::size_t end, RowFont font, std::optional<ColorToken> color = std::nullopt);
    // The span holding a byte; the last span for the text's end.
    [[nodiscard]] const Span* spanAt(std::size_t byte) const noexcept;
    [[nodiscard]] bool empty() const noexcept { return text.empty(); }

    bool operator==(const RowRun&) const = default;
};

// Match ranges in UTF-16 units of `text` as byte ranges of it, widened to whole characters; a
// range that is empty, or ends past the text, is dropped.
[[nodiscard]] std::vector<ByteRange> matchBytes(std::string_view text, const ThreadRowPresentation::Ranges& ranges);

// A coordinate rounded to the device pixel: half away from zero at `scale` pixels a point.
[[nodiscard]] double roundToPixel(double value, double scale) noexcept;

// The runs of a row, as the presentation gives them.
struct ThreadRowRuns {
    RowRun trailing;
    RowRun sender;   // the name, then ", me" and the count
    RowRun subject;  // the subject, then two spaces and the snippet

    explicit ThreadRowRuns(const ThreadRowPresentation& presentation);
};

// Baselines and the middle of the capitals of each line, rounded to device pixels.
struct ThreadRowLines {
    double firstBaseline = 0;
    double secondBaseline = 0;  // the same as the first in compact rows
    double firstCenter = 0;
    double secondCenter = 0;

    ThreadRowLines(Layout::RowDensity density, double height, double capHeight, double scale);
};

// Measures the width of a text set in one font, unrounded.
using RowMeasure = std::function<double(std::string_view text, RowFont font)>;

// The login-code chip at the right end of the subject line.
struct CodeChipPlan {
    static constexpr double kHeight = 20;
    static constexpr double kPadding = 16;       // both sides together
    static constexpr double kIconAndGap = 20;    // the done icon and its gap before "Copied"
    static constexpr double kSubjectRoom = 64;   // the subject keeps at least this
    static constexpr double kGapAfter = 8;

    enum class Shown { hidden, code, copied };

    // Where the subject must end; the room is taken whether or not the chip is shown.
    double limit = 0;
    std::optional<Rect> rect{};
    Shown shown = Shown::hidden;
    std::string codeText;     // "Copy 123 456"
    double codeWidth = 0;     // rounded up
    double copiedWidth = 0;   // "Copied" rounded up, with the icon and its gap
    // The clickable chip: only a shown code, never "Copied".
    [[nodiscard]] std::optional<Rect> clickTarget() const {
        return shown == Shown::code ? rect : std::nullopt;
    }
};

[[nodiscard]] CodeChipPlan planLoginCode(const ThreadRowPresentation& presentation, double minX, double maxX,
                                         double centerY, bool isHovered, bool isCopied,
                                         ThreadRowPresentation::Date now, const RowMeasure& measure);

// The location and account labels, the attachment mark and the space chips, right to left.
struct TrailingMarksPlan {
    static constexpr double kLabelMax = 72;
    static constexpr double kLabelGap = 8;
    static constexpr double kAttachmentSide = 16;
    static constexpr double kAttachmentStep = 24;
    static constexpr double kChipMax = 112;
    static constexpr double kChipPadding = 16;
    static constexpr double kChipGap = 4;
    static constexpr double kChipHeight = 20;
    static constexpr double kSubjectRoom = 64;
    static constexpr double kSubjectRoomWithChips = 140;

    struct Label {
        std::string text;
        double x = 0;
        double width = 0;
        bool operator==(const Label&) const = default;
    };
    struct Chip {
        std::string text;
        Rect rect{};
        bool isOverflow = false;
        bool operator==(const Chip&) const = default;
    };

    double limit = 0;  // where the subject must end
    std::vector<Label> labels;
    std::optional<Rect> attachment{};
    std::vector<Chip> chips;
};

// A space chip's width from its text's width; the "+n" chip is not capped.
[[nodiscard]] double spaceChipWidth(double textWidth) noexcept;
[[nodiscard]] double overflowChipWidth(double textWidth) noexcept;
// Chip widths laid side by side with their gaps.
[[nodiscard]] double chipRunWidth(const std::vector<double>& widths) noexcept;

// The chips shown: the first `shown` names and, when `overflow` is above 0, a "+overflow" chip.
struct ChipRunChoice {
    int shown = 0;
    int overflow = 0;
    double width = 0;
    bool operator==(const ChipRunChoice&) const = default;
};
// From all chips down to none, the first run that leaves `chipMinX` room before `limit`; with
// none fitting, the last one tried. None when the row has no chips at all.
[[nodiscard]] std::optional<ChipRunChoice> chooseChipRun(const std::vector<double>& chipWidths, int hiddenCount,
                                                         double limit, double chipMinX,
                                                         const std::function<double(int)>& overflowWidth);

[[nodiscard]] TrailingMarksPlan planTrailingMarks(const ThreadRowPresentation& presentation, double limit,
                                                  double minX, double chipMinX, double centerY,
                                                  const RowMeasure& measure);

}  // namespace velmo

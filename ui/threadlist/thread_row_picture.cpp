/*
 * Turns a row's presentation into styled text runs, baselines and rectangles. Runs get their base
 * style first and the matched bytes are restyled afterwards, which keeps the spans in order and
 * without gaps. The marks are planned from the right edge inwards: each one that fits lowers the
 * limit, and the limit left at the end is where the subject must stop. Text widths come from the
 * caller's measure function and are rounded up before use.
 */
#include "ui/threadlist/thread_row_picture.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text/utf8_text.hpp"
#include "ui/listlayout/login_code_wording.hpp"

namespace velmo {

// Leaves mainLength at 0: the builder of the run sets it once the main part is complete.
RowRun::RowRun(std::string_view text, RowFont font, ColorToken color) { append(text, font, color); }

void RowRun::append(std::string_view more, RowFont font, ColorToken color) {
    if (more.empty()) return;
    const std::size_t begin = text.size();
    text.append(more);
    spans.push_back({begin, text.size(), font, color});
}

// Rebuilds the span list, cutting each span that the range overlaps. Restyling bytes 4 to 10 of
// one span 0 to 16 gives 0 to 4, 4 to 10 and 10 to 16. An end past the text is clamped, and an
// empty range changes nothing.
void RowRun::restyle(std::size_t begin, std::size_t end, RowFont font, std::optional<ColorToken> color) {
    end = std::min(end, text.size());
    if (begin >= end) return;
    std::vector<Span> result;
    // One range has two edges, so it can split off at most two extra spans.
    result.reserve(spans.size() + 2);
    for (const Span& span : spans) {
        if (span.end <= begin || span.begin >= end) {
            result.push_back(span);
            continue;
        }
        if (span.begin < begin) result.push_back({span.begin, begin, span.font, span.color});
        result.push_back({std::max(span.begin, begin), std::min(span.end, end), font, color.value_or(span.color)});
        if (span.end > end) result.push_back({end, span.end, span.font, span.color});
    }
    spans = std::move(result);
}

// Null only when the run has no spans. The pointer goes into the spans, so a later append or
// restyle can leave it dangling.
const RowRun::Span* RowRun::spanAt(std::size_t byte) const noexcept {
    for (const Span& span : spans) {
        if (byte >= span.begin && byte < span.end) return &span;
    }
    return spans.empty() ? nullptr : &spans.back();
}

std::vector<ByteRange> matchBytes(std::string_view text, const ThreadRowPresentation::Ranges& ranges) {
    std::vector<ByteRange> result;
    if (ranges.empty()) return result;
    const std::size_t length = utf16Length(text);
    for (const auto& range : ranges) {
        // Both bounds count UTF-16 units, as length does; the byte size would let bad ranges
        // through in text that is not ASCII. A range past the end is dropped whole, not clipped.
        if (range.upperBound > length || range.lowerBound >= range.upperBound) continue;
        const ByteRange bytes = graphemeBytesOfUTF16Range(text, range.lowerBound, range.upperBound);
        if (bytes.end > bytes.begin) result.push_back(bytes);
    }
    return result;
}

double roundToPixel(double value, double scale) noexcept {
    // Written as a negation so that a NaN scale, like zero or a negative one, falls back to whole
    // points and never reaches the division.
    if (!(scale > 0)) return std::round(value);
    return std::round(value * scale) / scale;
}

ThreadRowRuns::ThreadRowRuns(const ThreadRowPresentation& p) {
    using Kind = ThreadRowPresentation::Trailing::Kind;
    const ColorToken trailingColor = p.trailing.kind == Kind::time     ? ColorToken::textTertiary
                                     : p.trailing.kind == Kind::status ? ColorToken::textSecondary
                                                                       : ColorToken::danger;
    trailing = RowRun(p.trailing.text, RowFont::metaDigits, trailingColor);
    trailing.mainLength = trailing.text.size();

    const ColorToken primary = p.isMuted ? ColorToken::textSecondary : ColorToken::textPrimary;
    sender = RowRun(p.sender, RowFont::sender, primary);
    for (const ByteRange& match : matchBytes(p.sender, p.senderMatches)) {
        sender.restyle(match.begin, match.end, RowFont::match);
    }
    // Taken before the suffixes are appended, so it marks the end of the name alone.
    sender.mainLength = sender.text.size();
    if (p.includesMe) sender.append(", me", RowFont::subject, ColorToken::textTertiary);
    if (p.messageCount) {
        sender.append("  " + std::to_string(*p.messageCount), RowFont::metaDigits, ColorToken::textTertiary);
    }

    subject = RowRun(p.subject, p.isUnread ? RowFont::unreadSubject : RowFont::subject, primary);
    for (const ByteRange& match : matchBytes(p.subject, p.subjectMatches)) {
        subject.restyle(match.begin, match.end, RowFont::match);
    }
    subject.mainLength = subject.text.size();
    if (!p.snippet.empty()) {
        // Snippet matches count from the snippet's own start, so they move by the subject and the
        // two spaces. After an 11-byte subject the shift is 13, and a match at 4 to 10 lands on 17
        // to 23.
        const std::size_t shift = subject.text.size() + 2;
        subject.append("  " + p.snippet, RowFont::meta, ColorToken::textSecondary);
        // A muted row keeps its snippet matches in the snippet's colour: only the weight marks them.
        const std::optional<ColorToken> matchColor =
            p.isMuted ? std::nullopt : std::optional(ColorToken::textPrimary);
        for (const ByteRange& match : matchBytes(p.snippet, p.snippetMatches)) {
            subject.restyle(match.begin + shift, match.end + shift, RowFont::metaMatch, matchColor);
        }
    }
}

ThreadRowLines::ThreadRowLines(Layout::RowDensity density, double height, double capHeight, double scale) {
    if (density == Layout::RowDensity::twoLine) {
        constexpr double kLineStep = 19;
        // Centres the block made of one line step and the capitals' height. With height 60 and
        // capitals of 10 the first baseline is (60 - 19 - 10) / 2 + 10 = 25.5, the second 44.5.
        const double first = (height - kLineStep - capHeight) / 2 + capHeight;
        firstBaseline = roundToPixel(first, scale);
        secondBaseline = roundToPixel(first + kLineStep, scale);
        // Taken from the rounded baseline, so that marks centred here line up with the capitals as
        // drawn.
        firstCenter = firstBaseline - capHeight / 2;
        secondCenter = secondBaseline - capHeight / 2;
        return;
    }
    firstBaseline = secondBaseline = roundToPixel((capHeight + height) / 2, scale);
    firstCenter = secondCenter = height / 2;
}

CodeChipPlan planLoginCode(const ThreadRowPresentation& presentation, double minX, double maxX, double centerY,
                           bool isHovered, bool isCopied, ThreadRowPresentation::Date now, const RowMeasure& measure) {
    CodeChipPlan plan;
    plan.limit = maxX;
    if (!presentation.loginCode) return plan;
    plan.codeText = LoginCodeWording::chip(*presentation.loginCode);
    plan.codeWidth = std::ceil(measure(plan.codeText, RowFont::metaDigits));
    plan.copiedWidth = std::ceil(measure(LoginCodeWording::copied, RowFont::metaDigits)) + CodeChipPlan::kIconAndGap;
    // Sized for the wider of the two texts, so the chip keeps its place when the code gives way to
    // "Copied". A code of 50 against 36 + 20 = 56 gives 56 + 16 = 72.
    const double width = std::max(plan.codeWidth, plan.copiedWidth) + CodeChipPlan::kPadding;
    // Too narrow: rect stays empty and limit stays at maxX, though the texts and widths are
    // already filled in.
    if (maxX - width < minX + CodeChipPlan::kSubjectRoom) return plan;
    plan.rect = Rect{{maxX - width, centerY - CodeChipPlan::kHeight / 2}, {width, CodeChipPlan::kHeight}};
    plan.limit = plan.rect->origin.x - CodeChipPlan::kGapAfter;
    // Copied is tested first, so it wins over hovering and does not depend on the code still being
    // fresh.
    if (isCopied) {
        plan.shown = CodeChipPlan::Shown::copied;
    } else if (isHovered && presentation.loginCodeChip(now)) {
        plan.shown = CodeChipPlan::Shown::code;
    }
    return plan;
}

double spaceChipWidth(double textWidth) noexcept {
    return std::min(std::ceil(textWidth) + TrailingMarksPlan::kChipPadding, TrailingMarksPlan::kChipMax);
}

double overflowChipWidth(double textWidth) noexcept { return std::ceil(textWidth) + TrailingMarksPlan::kChipPadding; }

double chipRunWidth(const std::vector<double>& widths) noexcept {
    // Without this the unsigned size minus 1 below would wrap around to a huge gap count.
    if (widths.empty()) return 0;
    double sum = 0;
    for (const double width : widths) sum += width;
    return sum + TrailingMarksPlan::kChipGap * static_cast<double>(widths.size() - 1);
}

std::optional<ChipRunChoice> chooseChipRun(const std::vector<double>& chipWidths, int hiddenCount, double limit,
                                           double chipMinX, const std::function<double(int)>& overflowWidth) {
    const int count = static_cast<int>(chipWidths.size());
    std::optional<ChipRunChoice> last;
    // Each step drops the last name and counts it in the overflow: with 2 hidden and 1 of 3 names
    // shown, the chip says "+4". The counter is signed, so the loop can end below 0.
    for (int shown = count; shown >= 0; --shown) {
        const int overflow = hiddenCount + (count - shown);
        std::vector<double> widths(chipWidths.begin(), chipWidths.begin() + shown);
        // Measured anew for each count, because "+10" is wider than "+9".
        if (overflow > 0) widths.push_back(overflowWidth(overflow));
        if (widths.empty()) return std::nullopt;
        last = ChipRunChoice{shown, std::max(overflow, 0), chipRunWidth(widths)};
        if (limit - last->width - TrailingMarksPlan::kLabelGap >= chipMinX) return last;
    }
    // Here no names are left and even the overflow chip misses chipMinX; the caller decides
    // whether it may still be drawn.
    return last;
}

TrailingMarksPlan planTrailingMarks(const ThreadRowPresentation& presentation, double limit, double minX,
                                    double chipMinX, double centerY, const RowMeasure& measure) {
    TrailingMarksPlan plan;
    const double start = limit;
    for (const auto* label : {&presentation.location, &presentation.account}) {
        if (!*label) continue;
        const double width = std::min(std::ceil(measure(**label, RowFont::meta)), TrailingMarksPlan::kLabelMax);
        // Skips only this label: a shorter one after it may still fit.
        if (limit - width < minX) continue;
        plan.labels.push_back({**label, limit - width, width});
        limit -= width + TrailingMarksPlan::kLabelGap;
    }
    if (presentation.hasAttachment && limit - TrailingMarksPlan::kAttachmentSide >= minX) {
        const double side = TrailingMarksPlan::kAttachmentSide;
        plan.attachment = Rect{{limit - side, centerY - side / 2}, {side, side}};
        limit -= TrailingMarksPlan::kAttachmentStep;
    }

    std::vector<double> widths;
    widths.reserve(presentation.spaceChips.size());
    for (const auto& name : presentation.spaceChips) widths.push_back(spaceChipWidth(measure(name, RowFont::meta)));
    const auto overflowText = [](int count) { return "+" + std::to_string(count); };
    const auto choice =
        chooseChipRun(widths, presentation.hiddenSpaceCount, limit, chipMinX, [&](int count) {
            return overflowChipWidth(measure(overflowText(count), RowFont::metaDigits));
        });
    // A looser test than chipMinX, meant for that last candidate. With minX 32 and a chip 28 wide,
    // a limit of 124 leaves 96 = 32 + 64 and the chip stays; 123 drops it.
    if (choice && limit - choice->width >= minX + TrailingMarksPlan::kSubjectRoom) {
        limit -= choice->width;
        // The run ends at the right, but its chips are placed left to right from its left edge,
        // the overflow chip last.
        double x = limit;
        const auto place = [&](std::string text, double width, bool isOverflow) {
            plan.chips.push_back({std::move(text),
                                  Rect{{x, centerY - TrailingMarksPlan::kChipHeight / 2},
                                       {width, TrailingMarksPlan::kChipHeight}},
                                  isOverflow});
            x += width + TrailingMarksPlan::kChipGap;
        };
        for (int k = 0; k < choice->shown; ++k) place(presentation.spaceChips[static_cast<std::size_t>(k)], widths[static_cast<std::size_t>(k)], false);
        if (choice->overflow > 0) {
            const std::string text = overflowText(choice->overflow);
            place(text, overflowChipWidth(measure(text, RowFont::metaDigits)), true);
        }
    }
    const bool drewAny = !plan.labels.empty() || plan.attachment || !plan.chips.empty();
    // With nothing drawn the subject gets the full width back, without a gap.
    plan.limit = drewAny ? limit - TrailingMarksPlan::kChipGap : start;
    return plan;
}

}  // namespace velmo

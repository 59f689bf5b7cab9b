#pragma once
// What one thread row of the list shows and where: its texts and flags, the spans of its text
// columns, and a typeset line shortened to a width. Plain values; the table draws them.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/design/geometry.hpp"
#include "ui/design/layout.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/listlayout/row_time_formatter.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

struct ThreadRowPresentation {
    using Date = std::chrono::system_clock::time_point;
    using Ranges = std::vector<SearchHighlight::Range>;

    // What stands at the row's right edge.
    struct Trailing {
        enum class Kind { time, status, failure };
        Kind kind = Kind::time;
        std::string text{};

        [[nodiscard]] static Trailing time(std::string text) { return {Kind::time, std::move(text)}; }
        [[nodiscard]] static Trailing status(std::string text) { return {Kind::status, std::move(text)}; }
        [[nodiscard]] static Trailing failure(std::string text) { return {Kind::failure, std::move(text)}; }
        bool operator==(const Trailing&) const = default;
    };

    // A login code is offered from five minutes before its message's date (clock skew) until
    // fifteen minutes after it.
    static constexpr std::chrono::seconds kLoginCodeLifetime{900};
    static constexpr std::chrono::seconds kLoginCodeSkew{300};

    // `currentSpace` is the space whose list is shown: its chip is left out. `accountLabels` is
    // empty when the list shows one account. `terms` are the folded search words, none outside
    // search.
    ThreadRowPresentation(const ThreadSummary& thread, const std::map<std::string, std::string>& spaceNames,
                          const RowTimeFormatter& time, const std::optional<std::string>& currentSpace,
                          const std::map<std::string, std::string>& accountLabels,
                          const std::vector<std::string>& terms);

    std::string sender;
    bool includesMe = false;
    std::optional<std::int64_t> messageCount{};  // two or more
    std::string subject;
    std::string snippet;
    Trailing trailing{};
    bool isUnread = false;
    bool hasAttachment = false;
    bool isMuted = false;  // pending or snoozed: drawn subdued
    std::vector<std::string> spaceChips{};
    int hiddenSpaceCount = 0;
    std::optional<std::string> account{};
    std::vector<std::string> allSpaceNames{};
    bool isSnoozed = false;
    std::optional<std::string> location{};  // a search result's, outside the inbox
    Ranges senderMatches{};
    Ranges subjectMatches{};
    Ranges snippetMatches{};
    std::optional<std::string> loginCode{};
    std::optional<Date> loginCodeExpiry{};

    // The row read as one sentence; the snippet is not read.
    [[nodiscard]] std::string accessibilityLabel() const;
    // "Copy 123 456" while the code is fresh at `now`; none from its expiry on.
    [[nodiscard]] std::optional<std::string> loginCodeChip(Date now) const;

    bool operator==(const ThreadRowPresentation&) const = default;
};

// "Unknown sender", one name or address, "Ann, Bob", "Ann, Bob +3".
[[nodiscard]] std::string senderLine(const std::vector<Participant>& participants);

// The card and the text column spans of one row, in points from the row's left edge.
struct ThreadRowGeometry {
    // Never of negative width: `maxX` is at least `minX`.
    struct Span {
        double minX = 0;
        double maxX = 0;
        Span() = default;
        Span(double min, double max) : minX(min), maxX(max < min ? min : max) {}
        [[nodiscard]] double width() const noexcept { return maxX - minX; }
        bool operator==(const Span&) const = default;
    };

    static constexpr double kTextStart = 32;
    static constexpr double kTrailingInset = 24;
    static constexpr double kMinTimeWidth = 44;
    static constexpr double kGap = 12;
    static constexpr double kSubjectReserve = 64;
    static constexpr double kMinCompactSender = 72;
    static constexpr double kMaxCompactSender = 148;

    // `timeWidth` is the typeset time text's width, rounded up to a whole point.
    ThreadRowGeometry(Size size, Layout::RowDensity density, double timeWidth);

    // The row's bounds inset 8 points left and right, 2 top and bottom.
    [[nodiscard]] static Rect card(Size size) noexcept;

    Rect cardRect{};
    Span text{};
    Span time{};
    Span sender{};
    Span subjectLine{};

    bool operator==(const ThreadRowGeometry&) const = default;
};

// Shortens a typeset line to a width with a truncation token. The typesetting stays with the
// caller: it gives the widths and a function that truncates a line at its end to a width.
struct RowLineCut {
    template <typename Line>
    struct Cut {
        Line line;
        double width = 0;
    };

    // The line truncated to at most the width with the token as its mark, and its width; none
    // when the typesetter gives no line.
    template <typename Line>
    using Truncate = std::function<std::optional<Cut<Line>>(const Line& line, double width, const Line& token)>;

    // The line itself when it fits; else up to four truncations, each aimed lower by how far the
    // last one overshot; else the token alone when it fits; else none.
    template <typename Line>
    [[nodiscard]] static std::optional<Cut<Line>> cut(const Cut<Line>& line, double width, const Cut<Line>& token,
                                                      const Truncate<Line>& truncate) {
        if (line.width <= width) return line;
        if (width > 0) {
            double aim = width;
            for (int attempt = 0; attempt < 4 && aim > 0; ++attempt) {
                auto result = truncate(line.line, aim, token.line);
                if (!result) break;
                if (result->width <= width) return result;
                aim -= result->width - width + 0.5;
            }
        }
        if (token.width <= width) return token;
        return std::nullopt;
    }
};

}  // namespace velmo

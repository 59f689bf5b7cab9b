#include "ui/threadlist/thread_row_picture.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace velmo {
namespace {

using namespace std::chrono_literals;

const Calendar kPictureYork = *Calendar::gregorian("America/New_York", "en_US");
const ThreadRowPresentation::Date kPictureNow = *kPictureYork.dateFrom({2024, 3, 19, 10, 0, 0});

ThreadRowPresentation picturePresentation() {
    ThreadSummary thread;
    thread.id = {"a1", "t1"};
    thread.subject = "Plans";
    thread.participants = {{"Ann", "ann@x.org"}};
    thread.lastDate = kPictureNow - 1h;
    thread.messageCount = 1;
    const RowTimeFormatter time(kPictureNow, kPictureYork, *Locale::named("en_US"));
    ThreadRowPresentation presentation(thread, {}, time, std::nullopt, {}, {});
    presentation.snippet.clear();
    return presentation;
}

// Every byte is 6 points wide, in every font.
double pictureMeasure(std::string_view text, RowFont) { return static_cast<double>(text.size()) * 6; }

struct SpanSeen {
    std::string text;
    RowFont font;
    ColorToken color;
    bool operator==(const SpanSeen&) const = default;
};

std::vector<SpanSeen> spansOf(const RowRun& run) {
    std::vector<SpanSeen> seen;
    for (const auto& span : run.spans) {
        seen.push_back({run.text.substr(span.begin, span.end - span.begin), span.font, span.color});
    }
    return seen;
}

TEST(ThreadRowRuns, StyleSenderSubjectSnippetAndTrailingByTheRowsState) {
    auto presentation = picturePresentation();
    presentation.sender = "Ann Lee";
    presentation.includesMe = true;
    presentation.messageCount = 3;
    presentation.subject = "Budget plan";
    presentation.snippet = "the budget is in";
    presentation.isUnread = true;
    presentation.isMuted = true;
    presentation.senderMatches = {{0, 3}};
    presentation.subjectMatches = {{0, 6}};
    presentation.snippetMatches = {{4, 10}};
    presentation.trailing = ThreadRowPresentation::Trailing::failure("Couldn't send");

    const ThreadRowRuns muted(presentation);
    using C = ColorToken;
    using F = RowFont;
    EXPECT_EQ(spansOf(muted.sender), (std::vector<SpanSeen>{{"Ann", F::match, C::textSecondary},
                                                            {" Lee", F::sender, C::textSecondary},
                                                            {", me", F::subject, C::textTertiary},
                                                            {"  3", F::metaDigits, C::textTertiary}}));
    EXPECT_EQ(muted.sender.mainLength, 7U);
    // A muted unread row: secondary colours, the semibold subject, snippet matches by weight only.
    EXPECT_EQ(spansOf(muted.subject), (std::vector<SpanSeen>{{"Budget", F::match, C::textSecondary},
                                                             {" plan", F::unreadSubject, C::textSecondary},
                                                             {"  the ", F::meta, C::textSecondary},
                                                             {"budget", F::metaMatch, C::textSecondary},
                                                             {" is in", F::meta, C::textSecondary}}));
    EXPECT_EQ(muted.subject.mainLength, 11U);
    EXPECT_EQ(spansOf(muted.trailing), (std::vector<SpanSeen>{{"Couldn't send", F::metaDigits, C::danger}}));

    presentation.isMuted = false;
    presentation.isUnread = false;
    presentation.trailing = ThreadRowPresentation::Trailing::status("Sending");
    const ThreadRowRuns plain(presentation);
    EXPECT_EQ(spansOf(plain.subject)[1], (SpanSeen{" plan", F::subject, C::textPrimary}));
    EXPECT_EQ(spansOf(plain.subject)[3], (SpanSeen{"budget", F::metaMatch, C::textPrimary}));
    EXPECT_EQ(plain.trailing.spans[0].color, C::textSecondary);
    presentation.trailing = ThreadRowPresentation::Trailing::time("9:41");
    EXPECT_EQ(ThreadRowRuns(presentation).trailing.spans[0].color, C::textTertiary);
}

TEST(ThreadRowRuns, MatchRangesBecomeWholeCharactersAndOutOfRangeOnesAreDropped) {
    struct Case {
        std::string text;
        SearchHighlight::Range range;
        std::vector<ByteRange> bytes;
    };
    const std::vector<Case> cases = {
        {"Plans", {1, 5}, {{1, 5}}},            // ends at the text's end: kept
        {"Plans", {1, 6}, {}},                  // one past it: dropped
        {"Plans", {3, 3}, {}},                  // empty
        {"Café au", {3, 4}, {{3, 5}}},          // é is two bytes
        {"a😀b", {1, 3}, {{1, 5}}},             // a surrogate pair is one four-byte character
        {"a😀b", {3, 4}, {{5, 6}}},
        {"a😀b", {2, 3}, {{1, 5}}},             // half a pair widens to the whole character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchBytes(c.text, {c.range}), c.bytes) << c.text << " " << c.range.lowerBound;
    }
}

TEST(ThreadRowLines, BaselinesRoundToDevicePixels) {
    // Half a device pixel rounds away from zero.
    EXPECT_EQ(roundToPixel(10.25, 2), 10.5);
    EXPECT_EQ(roundToPixel(10.5, 1), 11);
    EXPECT_EQ(roundToPixel(-10.5, 1), -11);
    EXPECT_EQ(roundToPixel(10.2, 2), 10);

    // Two lines 19 apart around the middle; capitals 9.5 high.
    const ThreadRowLines two(Layout::RowDensity::twoLine, 64, 9.5, 2);
    EXPECT_EQ(two.firstBaseline, 27.5);   // (64 - 19 - 9.5) / 2 + 9.5 = 27.25
    EXPECT_EQ(two.secondBaseline, 46.5);  // 46.25
    EXPECT_EQ(two.secondCenter, 46.5 - 4.75);
    const ThreadRowLines one(Layout::RowDensity::twoLine, 64, 9.5, 1);
    EXPECT_EQ(one.firstBaseline, 27);
    EXPECT_EQ(one.secondBaseline, 46);
    const ThreadRowLines compact(Layout::RowDensity::compact, 36, 9.5, 2);
    EXPECT_EQ(compact.firstBaseline, 23);  // 22.75
    EXPECT_EQ(compact.firstCenter, 18);
}

TEST(CodeChipPlan, TakesItsRoomWhetherShownOrNotAndShowsOnlyWhenFreshOrCopied) {
    auto presentation = picturePresentation();
    presentation.loginCode = "123456";
    presentation.loginCodeExpiry = kPictureNow + 5min;
    // "Copy 123 456" is 12 bytes (72), "Copied" 36 + 20: the chip is 72 + 16 wide.
    struct Case {
        bool hovered;
        bool copied;
        std::optional<ThreadRowPresentation::Date> expiry;
        CodeChipPlan::Shown shown;
    };
    const std::vector<Case> cases = {
        {false, false, kPictureNow + 5min, CodeChipPlan::Shown::hidden},
        {true, false, kPictureNow + 5min, CodeChipPlan::Shown::code},
        {true, false, kPictureNow - 1s, CodeChipPlan::Shown::hidden},
        {true, false, std::nullopt, CodeChipPlan::Shown::hidden},
        {false, true, kPictureNow + 5min, CodeChipPlan::Shown::copied},
    };
    for (const auto& c : cases) {
        presentation.loginCodeExpiry = c.expiry;
        const auto plan = planLoginCode(presentation, 32, 400, 40, c.hovered, c.copied, kPictureNow, pictureMeasure);
        EXPECT_EQ(plan.rect, (Rect{{312, 30}, {88, 20}}));
        EXPECT_EQ(plan.limit, 304);  // the subject stops 8 before the chip in every case
        EXPECT_EQ(plan.shown, c.shown);
        EXPECT_EQ(plan.clickTarget().has_value(), c.shown == CodeChipPlan::Shown::code);
    }
    EXPECT_EQ(planLoginCode(presentation, 32, 400, 40, false, false, kPictureNow, pictureMeasure).codeText,
              "Copy 123 456");

    // Without 64 points left for the subject there is no chip and no room taken.
    const auto narrow = planLoginCode(presentation, 32, 32 + 88 + 63, 40, true, true, kPictureNow, pictureMeasure);
    EXPECT_FALSE(narrow.rect);
    EXPECT_EQ(narrow.limit, 32 + 88 + 63);
    presentation.loginCode.reset();
    EXPECT_FALSE(planLoginCode(presentation, 32, 400, 40, true, true, kPictureNow, pictureMeasure).rect);
}

std::vector<std::string> chipTexts(const TrailingMarksPlan& plan) {
    std::vector<std::string> texts;
    for (const auto& chip : plan.chips) texts.push_back(chip.text);
    return texts;
}

TEST(TrailingMarksPlan, SpaceChipsGiveWayToAnOverflowChipOneAtATime) {
    auto presentation = picturePresentation();
    presentation.spaceChips = {"Work", "Home", "Trips"};  // 40, 40 and 46 wide
    // All three with gaps take 134; each step trades a chip for "+n" (28 wide).
    struct Case {
        double limit;
        std::vector<std::string> chips;
    };
    const std::vector<Case> cases = {
        {32 + 140 + 8 + 134, {"Work", "Home", "Trips"}},
        {32 + 140 + 8 + 133, {"Work", "Home", "+1"}},
        {32 + 140 + 8 + 115, {"Work", "+2"}},
        {32 + 140 + 8 + 71, {"+3"}},
        {32 + 140 + 8 + 27, {"+3"}},  // nothing fits the 140: the last candidate stands
        {32 + 64 + 27, {}},           // and leaves under 64 for the subject: no chips
    };
    for (const auto& c : cases) {
        const auto plan = planTrailingMarks(presentation, c.limit, 32, 32 + 140, 40, pictureMeasure);
        EXPECT_EQ(chipTexts(plan), c.chips) << c.limit;
    }

    const auto all = planTrailingMarks(presentation, 500, 32, 172, 40, pictureMeasure);
    ASSERT_EQ(all.chips.size(), 3U);
    EXPECT_EQ(all.chips[0].rect, (Rect{{366, 30}, {40, 20}}));
    EXPECT_EQ(all.chips[2].rect, (Rect{{454, 30}, {46, 20}}));
    EXPECT_EQ(all.limit, 366 - 4);

    // Hidden spaces alone show "+2" whenever that leaves 64 for the subject.
    presentation.spaceChips.clear();
    presentation.hiddenSpaceCount = 2;
    EXPECT_EQ(chipTexts(planTrailingMarks(presentation, 32 + 64 + 28, 32, 172, 40, pictureMeasure)),
              std::vector<std::string>{"+2"});
    EXPECT_TRUE(planTrailingMarks(presentation, 32 + 64 + 27, 32, 172, 40, pictureMeasure).chips.empty());
    presentation.hiddenSpaceCount = 0;
    const auto none = planTrailingMarks(presentation, 300, 32, 172, 40, pictureMeasure);
    EXPECT_TRUE(none.chips.empty());
    EXPECT_EQ(none.limit, 300);

    // A long name is capped at 112.
    EXPECT_EQ(spaceChipWidth(200), 112);
    EXPECT_EQ(overflowChipWidth(200.2), 217);
}

TEST(TrailingMarksPlan, LabelsAndTheAttachmentGoRightToLeftWithinTheirLimits) {
    auto presentation = picturePresentation();
    presentation.location = "Archive of old things";  // 126 wide: cut at 72
    presentation.account = "Work";                      // 24
    presentation.hasAttachment = true;
    const auto plan = planTrailingMarks(presentation, 400, 32, 172, 40, pictureMeasure);
    ASSERT_EQ(plan.labels.size(), 2U);
    EXPECT_EQ(plan.labels[0], (TrailingMarksPlan::Label{"Archive of old things", 328, 72}));
    EXPECT_EQ(plan.labels[1], (TrailingMarksPlan::Label{"Work", 296, 24}));
    EXPECT_EQ(plan.attachment, (Rect{{272, 32}, {16, 16}}));
    EXPECT_EQ(plan.limit, 264 - 4);

    // A label that does not fit is skipped and the next one tried.
    const auto tight = planTrailingMarks(presentation, 32 + 40, 32, 172, 40, pictureMeasure);
    ASSERT_EQ(tight.labels.size(), 1U);
    EXPECT_EQ(tight.labels[0].text, "Work");
    EXPECT_FALSE(tight.attachment);  // 40 is left after the label: the mark would cross 32
}

TEST(ThreadRowGeometry, CompactSenderColumnGrowsWithItsRoomBetween72And148) {
    // (row width, time width) → sender span end; the time starts at width − 24 − max(time, 44).
    const std::vector<std::tuple<double, double, double>> cases = {
        {260, 44, 32 + 72},   // room under 72: still 72
        {262, 44, 32 + 74},   // grows with the room
        {600, 44, 32 + 148},  // capped
        {180, 44, 100},       // never within 12 of the time (which starts at 112)
        {600, 400, 32 + 72},  // a wide failure text pushes the column narrower
    };
    for (const auto& [width, timeWidth, end] : cases) {
        const ThreadRowGeometry geometry({width, 36}, Layout::RowDensity::compact, timeWidth);
        EXPECT_EQ(geometry.sender.maxX, end) << width;
        EXPECT_LE(geometry.sender.maxX, geometry.time.minX - 12);
        EXPECT_EQ(geometry.subjectLine.minX, geometry.sender.maxX + 12);
    }
}

}  // namespace
}  // namespace velmo

/*
 * Checks the chip rules as plain functions, with no window or toolkit. Most tests run a table of
 * named cases through one function and compare the result with literal expected values, so a
 * change of wording, colour or threshold shows up here. The wording and the locale are fixed to
 * English and UTC, because the expected strings depend on them.
 */
#include "ui/reading/attachment_chip_rule.hpp"

#include <gtest/gtest.h>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/reading/thread_wording.hpp"

namespace velmo {
namespace {

// A fixed instant and time zone keep the wording independent of the clock and settings of the
// machine that runs the test.
ThreadWording chipWording() {
    return ThreadWording(std::chrono::system_clock::time_point(std::chrono::hours(490000)), *Calendar::gregorian("UTC"),
                         *Locale::named("en_US"), {"me@example.com"});
}

// Covers the four alternatives of the state, with known and unknown sizes. Focus, hover and risk
// stay off, so a difference between cases can come only from the file and its state.
TEST(AttachmentChipRule, ShowsEachStateItsOwnWay) {
    const Locale locale = *Locale::named("en_US");
    // 2,000,000 bytes must read as "2 MB", so the sizes count in decimal units.
    const AttachmentSummary sized{"m1", "a1", "report.pdf", "application/pdf", 2'000'000};
    // Without a size the detail stays empty and the spoken label skips that part, leaving no stray
    // comma.
    const AttachmentSummary unsized{"m1", "a2", "notes.txt", "text/plain", std::nullopt};
    const struct {
        const char* name;
        AttachmentSummary file;
        AttachmentChipState state;
        std::optional<Icon> icon;
        ColorToken iconColour;
        std::optional<double> ringTrim;
        // For a download this is the percentage and for a failure its wording; the size then
        // appears only in the label.
        std::optional<std::string> detail;
        bool showsRetry;
        std::string label;
    } cases[] = {
        {"remote of unknown size shows no detail", unsized, AttachmentChipState::remote(), Icon::fileText,
         ColorToken::textSecondary, std::nullopt, std::nullopt, false, "notes.txt, Not downloaded"},
        {"downloaded of unknown size", unsized, AttachmentChipState::downloaded(), Icon::fileText,
         ColorToken::textPrimary, std::nullopt, std::nullopt, false, "notes.txt, Downloaded"},
        {"remote with size", sized, AttachmentChipState::remote(), Icon::filePDF, ColorToken::textSecondary,
         std::nullopt, "2 MB", false, "report.pdf, 2 MB, Not downloaded"},
        {"0 % still shows a short arc", sized, AttachmentChipState::downloading(0), std::nullopt,
         ColorToken::textSecondary, 0.02, "0%", false, "report.pdf, 2 MB, Downloading, 0%"},
        {"progress past the start", sized, AttachmentChipState::downloading(0.42), std::nullopt,
         ColorToken::textSecondary, 0.42, "42%", false, "report.pdf, 2 MB, Downloading, 42%"},
        {"failed names its failure and offers a retry", sized,
         AttachmentChipState::failed(AttachmentFailure::Case::offline), Icon::filePDF, ColorToken::textSecondary,
         std::nullopt, "Offline", true, "report.pdf, 2 MB, Offline"},
    };
    for (const auto& c : cases) {
        // Adds the case name to any failure below, since the expectations in the loop share the
        // same lines.
        SCOPED_TRACE(c.name);
        const auto look = AttachmentChipRule::look(c.file, c.state, false, false, false, chipWording(), locale);
        EXPECT_EQ(look.icon, c.icon);
        // While the ring replaces the icon there is nothing to colour, so the colour is compared
        // only when an icon is expected.
        if (c.icon) EXPECT_EQ(look.iconColour, c.iconColour);
        EXPECT_EQ(look.ringTrim, c.ringTrim);
        EXPECT_EQ(look.detail, c.detail);
        EXPECT_EQ(look.showsRetry, c.showsRetry);
        EXPECT_EQ(look.accessibilityLabel, c.label);
    }
}

// Keeps the file and state the same across three looks and varies only hover, focus and risk.
TEST(AttachmentChipRule, GroundFocusRingAndHintFollowHoverFocusAndRisk) {
    const Locale locale = *Locale::named("en_US");
    const AttachmentSummary file{"m1", "a1", "page.html", "text/html", 300};
    const auto rest = AttachmentChipRule::look(file, AttachmentChipState::remote(), false, false, false, chipWording(),
                                               locale);
    EXPECT_EQ(rest.fill, ColorToken::fillQuiet);
    EXPECT_FALSE(rest.showsFocusRing);
    EXPECT_EQ(rest.hintNote, "Double-click opens");

    // Hover and risk are switched on together; they can be checked apart because hover affects the
    // fill and risk affects the hint.
    const auto hovered = AttachmentChipRule::look(file, AttachmentChipState::remote(), false, true, true,
                                                  chipWording(), locale);
    const auto both = AttachmentChipRule::look(file, AttachmentChipState::remote(), true, true, true, chipWording(),
                                               locale);
    EXPECT_EQ(hovered.fill, ColorToken::surfaceSelected);
    EXPECT_EQ(hovered.hintNote, "Opens from the file manager only");
    // Hovered and focused looks like hovered, plus the ring.
    auto withoutRing = both;
    // Clearing the ring and comparing whole structs proves that focus changes nothing else on a
    // hovered chip, including fields added later.
    withoutRing.showsFocusRing = false;
    EXPECT_EQ(withoutRing, hovered);
    EXPECT_TRUE(both.showsFocusRing);
    EXPECT_EQ(both.retryAccessibilityLabel, "Try again: page.html");
}

// The expected values list title, enabled, available, hint and label in the struct's field order,
// so reordering those fields would silently change their meaning here.
TEST(AttachmentChipRule, DownloadButtonFollowsTheSaveMarksAndTheHandler) {
    const struct {
        const char* name;
        std::size_t files;
        // Saving disables the button but keeps it available, while a missing handler switches both
        // off and shows the hint. Two files are the smallest count that gives "Download all".
        bool saving, saved, canDownload;
        AttachmentDownloadButton expected;
    } cases[] = {
        {"one file", 1, false, false, true, {"Download", true, true, false, "Download"}},
        {"several files", 3, false, false, true, {"Download all", true, true, false, "Download all"}},
        {"while saving", 3, true, false, true, {"Saving\u2026", false, true, false, "Saving\u2026"}},
        {"saved stays enabled", 3, false, true, true, {"Saved", true, true, false, "Saved"}},
        {"no saving handler", 2, false, false, false,
         {"Download all", false, false, true, "Download all, not available yet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentChipRule::downloadButton(c.files, c.saving, c.saved, c.canDownload), c.expected);
    }
}

// Each acting key appears once with its exact modifiers, and space, return and C appear again with
// a wrong set, which must clear the focus.
TEST(AttachmentChipRule, KeysActOnlyWithTheirOwnModifiers) {
    using Key = AttachmentKeyPress::Key;
    const struct {
        const char* name;
        // Modifiers left out of an initialiser default to false, so {Key::space} is a bare press.
        AttachmentKeyPress press;
        AttachmentKeyEffect effect;
    } cases[] = {
        {"space previews", {Key::space}, AttachmentKeyEffect::preview},
        {"return opens", {Key::return_}, AttachmentKeyEffect::open},
        {"keypad enter opens", {Key::keypadEnter}, AttachmentKeyEffect::open},
        {"ctrl+c copies", {.key = Key::c, .control = true}, AttachmentKeyEffect::copy},
        {"plain c passes", {Key::c}, AttachmentKeyEffect::clearFocus},
        {"ctrl+shift+c passes", {.key = Key::c, .shift = true, .control = true}, AttachmentKeyEffect::clearFocus},
        {"escape", {Key::escape}, AttachmentKeyEffect::escape},
        {"shift+space passes", {.key = Key::space, .shift = true}, AttachmentKeyEffect::clearFocus},
        {"alt+return passes", {.key = Key::return_, .alt = true}, AttachmentKeyEffect::clearFocus},
        {"any other key passes", {Key::other}, AttachmentKeyEffect::clearFocus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentChipRule::keyEffect(c.press), c.effect);
        // Uses the expected effect rather than the computed one, so a wrong mapping is not
        // reported a second time here.
        EXPECT_EQ(AttachmentChipRule::consumes(c.effect), c.effect != AttachmentKeyEffect::clearFocus);
    }
}

// Covers the same file, another file of the same message, and no focus at all.
TEST(AttachmentChipRule, OnlyTheStillFocusedFileWinsThePreview) {
    EXPECT_TRUE(AttachmentChipRule::previewWins(std::string("m1/a1"), "m1/a1"));
    EXPECT_FALSE(AttachmentChipRule::previewWins(std::string("m1/a2"), "m1/a1"));
    EXPECT_FALSE(AttachmentChipRule::previewWins(std::nullopt, "m1/a1"));
}

}  // namespace
}  // namespace velmo

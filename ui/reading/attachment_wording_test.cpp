/*
 * Pins the exact wording of attachment chips: failure texts, percentages in two locales and the
 * full spoken label.
 */
#include "ui/reading/attachment_wording.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"
#include "ui/reading/attachment_chip_state.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {
namespace {

// Dereferenced during static initialization, so the en_US locale must be available before any test
// runs.
const Locale kChipEnglish = *Locale::named("en_US");

TEST(AttachmentWording, NamesEachFailure) {
    using Case = AttachmentFailure::Case;
    EXPECT_EQ(AttachmentWording::failure(AttachmentFailure(Case::offline)), "Offline");
    EXPECT_EQ(AttachmentWording::failure(AttachmentFailure(Case::failed)), "Couldn't download");
    EXPECT_EQ(AttachmentWording::failure(AttachmentFailure(Case::notFound)), "No longer there");
    EXPECT_EQ(AttachmentWording::failure(AttachmentFailure(Case::unavailable)), "Not on this computer");
}

TEST(AttachmentWording, WritesProgressAsWholePercentages) {
    EXPECT_EQ(AttachmentWording::percent(0, kChipEnglish), "0%");
    // 42.6 percent rounds to 43; cutting off the fraction would give 42.
    EXPECT_EQ(AttachmentWording::percent(0.426, kChipEnglish), "43%");
    EXPECT_EQ(AttachmentWording::percent(1, kChipEnglish), "100%");
    // German puts a no-break space before the sign. The locale also changes on the same thread
    // here, so a formatter still cached for English would fail this check.
    EXPECT_EQ(AttachmentWording::percent(0.5, *Locale::named("de_DE")), "50\u00a0%");
}

TEST(AttachmentWording, DescribesAChipAloud) {
    const AttachmentSummary report{.messageID = "m1", .attachmentID = "a1", .filename = "report.pdf"};
    const std::optional<std::string> twoMegabytes = "2 MB";
    // The rows cover the four chip states. Without a size, its separator must vanish too, leaving
    // just name and state. The locale matters only in the downloading row.
    const struct {
        const char* name;
        AttachmentChipState state;
        std::optional<std::string> size;
        const char* expected;
    } cases[] = {
        {"downloading", AttachmentChipState::downloading(0.4), twoMegabytes, "report.pdf, 2 MB, Downloading, 40%"},
        {"failed", AttachmentChipState::failed(AttachmentFailure::Case::notFound), twoMegabytes,
         "report.pdf, 2 MB, No longer there"},
        {"remote, without a size: two parts", AttachmentChipState::remote(), std::nullopt, "report.pdf, Not downloaded"},
        {"downloaded", AttachmentChipState::downloaded(), twoMegabytes, "report.pdf, 2 MB, Downloaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentWording::accessibilityLabel(report, c.state, c.size, kChipEnglish), c.expected);
    }
}

}  // namespace
}  // namespace velmo

/*
 * Checks both drag card factories on either side of the two-item threshold, and with empty input.
 */
#include "ui/design/drag_preview_lines.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"

namespace velmo {
namespace {

TEST(DragPreviewLines, ThreadsNameTheSubjectAndCountInTheCallersLocale) {
    const Locale us = *Locale::named("en_US");
    const Locale de = *Locale::named("de_DE");
    EXPECT_EQ(DragPreviewLines::threads("", 1, us), (DragPreviewLines{"No subject", std::nullopt}));
    // Only a truly empty subject is replaced; three spaces are not empty.
    EXPECT_EQ(DragPreviewLines::threads("   ", 1, us), (DragPreviewLines{"   ", std::nullopt}));
    EXPECT_EQ(DragPreviewLines::threads("Lunch", 2, us), (DragPreviewLines{"Lunch", "2 threads"}));
    // Four digits are the shortest number that shows grouping, which is what tells the two locales
    // apart: a comma here, a point in German.
    EXPECT_EQ(DragPreviewLines::threads("Lunch", 1234, us).count, "1,234 threads");
    // The number follows the locale; the word is never translated.
    EXPECT_EQ(DragPreviewLines::threads("Lunch", 1234, de).count, "1.234 threads");
}

TEST(DragPreviewLines, FilesNameTheFirstAndCountFromTwoOn) {
    const Locale us = *Locale::named("en_US");
    EXPECT_EQ(DragPreviewLines::files({"a.pdf"}, us), (DragPreviewLines{"a.pdf", std::nullopt}));
    EXPECT_EQ(DragPreviewLines::files({"a.pdf", "b.png", "c.txt"}, us), (DragPreviewLines{"a.pdf", "3 files"}));
    // Without names the title is an empty string, not a placeholder as for threads.
    EXPECT_EQ(DragPreviewLines::files({}, us), (DragPreviewLines{"", std::nullopt}));
}

}  // namespace
}  // namespace velmo

/*
 * Checks the rule that turns a drag into a sentence, a hint and a refusal, through one table of
 * cases. Each row is built into a content with fixed English texts and compared whole with what is
 * expected, so a stray hint or a missing refusal fails as surely as a wrong sentence. The rows
 * cover the precedence of refusals, both sides of the limit and the sums.
 */
#include "ui/composer/drop_well_content.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/format/locale.hpp"

namespace velmo {

// GoogleTest finds this by the argument's namespace, so it stands in velmo and not in the unnamed
// namespace below. It prints that a drop was refused but not why; two contents that differ only in
// the refusal's kind or numbers print alike.
void PrintTo(const DropWellContent& content, std::ostream* out) {
    *out << "line \"" << content.line << "\", hint \"" << content.hint.value_or("(none)") << "\", "
         << (content.refusal ? "refused" : "accepted");
}

namespace {

// A named locale keeps the expected texts, with their digit grouping, independent of the machine's
// settings.
const Locale kContentEnglish = *Locale::named("en_US");
constexpr std::int64_t kContentMegabyte = 1'000'000;
// Megabytes are decimal here: 25,000,000 bytes reads as 25 MB in the expected texts.
constexpr std::int64_t kLimit = 25 * kContentMegabyte;

DropCandidate file(std::int64_t size, const char* name = "file.pdf") { return {name, size, false}; }
// Size 0, as a measured folder has, so the refusal must come from the flag and not from the size.
DropCandidate folder(const char* name = "Photos") { return {name, 0, true}; }

TEST(DropWellContent, FollowsTheWellsRule) {
    const struct {
        const char* name;
        DropPurpose purpose;
        std::vector<DropCandidate> files;
        // Counts only while the files are empty; the row with two files and a count of 5 expects
        // 2.
        std::int64_t count;
        // Starts the sum that the hint judges. With the largest 64-bit value here and two files of
        // 25 MB, the sum stays at that value, shown as 9,223,372.04 TB, instead of wrapping to a
        // negative total that would give no hint.
        std::int64_t attached;
        // The comparison is strict: one file of exactly 25 MB passes without a hint. At 0 or -1
        // even 900 MB passes.
        std::int64_t limit;
        DropWellContent expected;
    } cases[] = {
        {"unmeasured drag says its count", DropPurpose::attach, {}, 3, 0, kLimit,
         {"Drop 3 files to attach", std::nullopt, std::nullopt}},
        {"a count of 0 reads as one", DropPurpose::attach, {}, 0, 0, kLimit, {"Drop to attach", std::nullopt, std::nullopt}},
        {"measured files outnumber the count", DropPurpose::attach, {file(1), file(2)}, 5, 0, kLimit,
         {"Drop 2 files to attach", std::nullopt, std::nullopt}},
        {"new mail with one file", DropPurpose::newMail, {file(10)}, 1, 0, kLimit,
         {"Drop to start a new mail with this", std::nullopt, std::nullopt}},
        {"new mail with two files", DropPurpose::newMail, {file(10), file(20)}, 2, 0, kLimit,
         {"Drop to start a new mail with these", std::nullopt, std::nullopt}},
        {"a folder refuses the whole drop first", DropPurpose::attach, {file(30 * kContentMegabyte), folder()}, 2, 0, kLimit,
         {"Folders can\u2019t be attached. Drop the files in it.", std::nullopt, DropRefusal::folder()}},
        {"a folder refuses a new mail too", DropPurpose::newMail, {folder(), file(1)}, 2, 0, kLimit,
         {"Folders can\u2019t be attached. Drop the files in it.", std::nullopt, DropRefusal::folder()}},
        {"a special file refuses the whole drop", DropPurpose::attach, {file(1), {"pipe", 0, false, true}}, 2, 0, kLimit,
         {"Only files can be attached.", std::nullopt, DropRefusal::notAFile()}},
        {"a folder is named before a special file", DropPurpose::newMail, {{"pipe", 0, false, true}, folder()}, 2, 0,
         kLimit, {"Folders can\u2019t be attached. Drop the files in it.", std::nullopt, DropRefusal::folder()}},
        {"one file over the limit", DropPurpose::attach, {file(30 * kContentMegabyte)}, 1, 0, kLimit,
         {"Too large to attach: 30 MB of 25 MB", std::nullopt, DropRefusal::tooLarge(30 * kContentMegabyte, kLimit)}},
        {"the largest file is named", DropPurpose::newMail, {file(26 * kContentMegabyte), file(40 * kContentMegabyte)}, 2, 0, kLimit,
         {"Too large to attach: 40 MB of 25 MB", std::nullopt, DropRefusal::tooLarge(40 * kContentMegabyte, kLimit)}},
        {"two files that together pass the limit are taken with a hint", DropPurpose::attach,
         {file(15 * kContentMegabyte), file(15 * kContentMegabyte)}, 2, 0, kLimit,
         {"Drop 2 files to attach", "Too large to send: 30 MB of 25 MB", std::nullopt}},
        {"a file exactly at the limit passes", DropPurpose::attach, {file(kLimit)}, 1, 0, kLimit,
         {"Drop to attach", std::nullopt, std::nullopt}},
        {"with what is attached the mail passes the limit", DropPurpose::attach, {file(10 * kContentMegabyte)}, 1,
         20 * kContentMegabyte, kLimit, {"Drop to attach", "Too large to send: 30 MB of 25 MB", std::nullopt}},
        {"attached bytes alone give the hint before measuring", DropPurpose::attach, {}, 2, 26 * kContentMegabyte, kLimit,
         {"Drop 2 files to attach", "Too large to send: 26 MB of 25 MB", std::nullopt}},
        {"no limit: nothing is too large", DropPurpose::attach, {file(900 * kContentMegabyte)}, 1, 900 * kContentMegabyte, 0,
         {"Drop to attach", std::nullopt, std::nullopt}},
        {"a negative limit is none", DropPurpose::attach, {file(900 * kContentMegabyte)}, 1, 0, -1,
         {"Drop to attach", std::nullopt, std::nullopt}},
        {"sizes too large to add stay over the limit", DropPurpose::attach, {file(kLimit), file(kLimit)}, 2,
         std::numeric_limits<std::int64_t>::max(), kLimit,
         {"Drop 2 files to attach", "Too large to send: 9,223,372.04 TB of 25 MB", std::nullopt}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since the rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DropWellContent(c.purpose, c.files, c.count, c.attached, c.limit, kContentEnglish), c.expected);
    }
}

}  // namespace
}  // namespace velmo

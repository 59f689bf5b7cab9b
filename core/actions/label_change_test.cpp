/*
 * Checks the stored JSON text, equality and hashing of LabelChange, and the cases, texts and
 * equality of LabelActionError. The storage tests go through two small helpers, one to the column
 * text and one back, so a value can be checked in both directions against a literal string. The
 * equality tests share one word in two Unicode spellings and expect both to count as the same
 * text, while a difference in letter case still makes two values. The tests keep no state between
 * them and need no database.
 */
#include "core/actions/label_change.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/label_action_error.hpp"
#include "core/store/json_column.hpp"

namespace velmo {
namespace {

using C = LabelChange;

// The two spellings look alike but differ in bytes, five here and six in the next, so a plain byte
// comparison would tell them apart.
constexpr std::string_view kComposed = "Caf\xC3\xA9";     // é as one code point
constexpr std::string_view kDecomposed = "Cafe\xCC\x81";  // e and a combining acute accent

// Goes through the JSON conversion and then the column writer, so the literals in the tests fix
// the exact text, key order included.
std::string labelChangeStored(const LabelChange& change) { return columnWriter().write(nlohmann::json(change)); }
// Exceptions from reading or converting pass through to the caller, which the refusal tests rely
// on.
LabelChange labelChangeRead(std::string_view text) { return columnReader().read(text).get<LabelChange>(); }

TEST(LabelChange, StoresEachCaseInItsOneKeyForm) {
    const struct {
        LabelChange change;
        std::string_view json;
    } cases[] = {
        {{C::Rename{.labelID = "Label_1", .name = "Trips"}}, R"({"rename":{"labelID":"Label_1","name":"Trips"}})"},
        {{C::Merge{.from = "Label_1", .into = "Label_2"}}, R"({"merge":{"from":"Label_1","into":"Label_2"}})"},
        {{C::Relabel{}}, R"({"relabel":{"threads":[]}})"},
        {{C::Relabel{.threads = {{.threadID = "t1", .add = {"Label_1"}, .remove = {"Label_2", "INBOX"}},
                                 {.threadID = "t2"}}}},
         R"({"relabel":{"threads":[{"add":["Label_1"],"remove":["Label_2","INBOX"],"threadID":"t1"},)"
         R"({"add":[],"remove":[],"threadID":"t2"}]}})"},
        {{C::Delete{.labelID = "Label_3"}}, R"({"delete":{"labelID":"Label_3"}})"},
    };
    // Each direction is compared with the literal, because a writer and a reader that shared a
    // mistake would still agree in a plain round trip. The empty Relabel shows that an empty list
    // is written as [] and not left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(labelChangeStored(c.change), c.json);
        EXPECT_EQ(labelChangeRead(c.json), c.change);
    }
    // Keys are written sorted whatever order the text was read in.
    EXPECT_EQ(labelChangeStored(labelChangeRead(R"({"rename":{"name":"Trips","labelID":"Label_1","x":0},"y":1})")),
              R"({"rename":{"labelID":"Label_1","name":"Trips"}})");
}

// What counts is the number of known case keys: the unknown y beside rename is accepted in the
// test above, while relabelThreads alone counts as none. No known key and two known keys end in
// the same error.
TEST(LabelChange, RefusesAnythingButExactlyOneCaseKey) {
    for (const std::string_view json : {R"({})", R"({"relabelThreads":{"threads":[]}})",
                                        R"({"rename":{"labelID":"L","name":"N"},"delete":{"labelID":"L"}})"}) {
        SCOPED_TRACE(json);
        EXPECT_THAT([json] { (void)labelChangeRead(json); },
                    testing::ThrowsMessage<nlohmann::json::type_error>(
                        testing::HasSubstr("Invalid number of keys found, expected one.")));
    }
}

// An absent, null or mistyped field is refused, also inside a thread entry, where a missing remove
// is not read as an empty list.
TEST(LabelChange, RefusesMissingOrMistypedFields) {
    for (const std::string_view json :
         {R"({"rename":{"labelID":"Label_1"}})", R"({"rename":{"name":"Trips"}})", R"({"merge":{"from":"L"}})",
          R"({"relabel":{}})", R"({"relabel":{"threads":[{"threadID":"t1","add":[]}]}})",
          R"({"relabel":{"threads":[{"threadID":"t1","add":[1],"remove":[]}]}})", R"({"delete":{"labelID":null}})",
          R"({"delete":"Label_1"})"}) {
        SCOPED_TRACE(json);
        // The library's base exception is expected, so the test does not fix which kind of error
        // each input raises.
        EXPECT_THROW((void)labelChangeRead(json), nlohmann::json::exception);
    }
}

TEST(LabelChange, EquatesCanonicallyEquivalentNamesButNotOtherCase) {
    const LabelChange composed{C::Rename{.labelID = "Label_1", .name = std::string(kComposed)}};
    const LabelChange decomposed{C::Rename{.labelID = "Label_1", .name = std::string(kDecomposed)}};
    // Ends in the composed capital letter, so it differs from the first value in letter case
    // alone.
    const LabelChange upper{C::Rename{.labelID = "Label_1", .name = "CAF\xC3\x89"}};
    EXPECT_EQ(composed, decomposed);
    // Unordered containers need equal values to hash alike; without this the set below could keep
    // both spellings.
    EXPECT_EQ(std::hash<LabelChange>{}(composed), std::hash<LabelChange>{}(decomposed));
    EXPECT_NE(composed, upper);

    // The same rule must hold for ids nested in the lists of a thread change.
    const LabelChange relabel{C::Relabel{.threads = {{.threadID = "t1", .add = {std::string(kComposed)}}}}};
    const LabelChange relabelDecomposed{C::Relabel{.threads = {{.threadID = "t1", .add = {std::string(kDecomposed)}}}}};
    EXPECT_EQ(relabel, relabelDecomposed);
    EXPECT_EQ(std::hash<LabelChange>{}(relabel), std::hash<LabelChange>{}(relabelDecomposed));

    // The same fields under another case, or in another order, are another change.
    const std::unordered_set<LabelChange> distinct = {
        composed,
        upper,
        {C::Merge{.from = "Label_1", .into = "Label_2"}},
        {C::Merge{.from = "Label_2", .into = "Label_1"}},
        {C::Delete{.labelID = "Label_1"}},
        relabel,
        {C::Relabel{.threads = {{.threadID = "t1", .remove = {std::string(kComposed)}}}}},
        decomposed,
    };
    // Eight values go in and seven stay, because decomposed equals composed. The two merges differ
    // in direction, and the two relabels in whether the id is added or removed.
    EXPECT_EQ(distinct.size(), 7u);
}

TEST(LabelActionError, GivesEachCaseItsText) {
    const struct {
        LabelActionError error;
        LabelActionError::Case which;
        std::string_view text;
    } cases[] = {
        {LabelActionError::emptyName(), LabelActionError::Case::emptyName, "Give the label a name."},
        {LabelActionError::sameName(), LabelActionError::Case::sameName, "The label has this name already."},
        {LabelActionError::nameTaken("Work/Trips"), LabelActionError::Case::nameTaken,
         "Work/Trips is taken. Merge into it instead."},
        {LabelActionError::nameTaken("\"Quoted\" "), LabelActionError::Case::nameTaken,
         "\"Quoted\"  is taken. Merge into it instead."},
        {LabelActionError::reservedName(), LabelActionError::Case::reservedName,
         "Velmo uses this name for its own labels."},
        {LabelActionError::labelMissing(), LabelActionError::Case::labelMissing, "This label is gone."},
        {LabelActionError::sameLabel(), LabelActionError::Case::sameLabel, "Choose another label."},
        {LabelActionError::notEmpty(), LabelActionError::Case::notEmpty, "This label still holds mail."},
    };
    // The taken name goes into the text unchanged: the quoted name keeps its quotes and its
    // trailing space, hence the two spaces before "is".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.which(), c.which);
        EXPECT_EQ(c.error.what(), c.text);
    }
}

TEST(LabelActionError, ComparesTakenNamesAsTextWhereCaseMatters) {
    EXPECT_NE(LabelActionError::nameTaken("Trips"), LabelActionError::nameTaken("trips"));
    EXPECT_EQ(LabelActionError::nameTaken(std::string(kComposed)), LabelActionError::nameTaken(std::string(kDecomposed)));
    EXPECT_NE(LabelActionError::emptyName(), LabelActionError::sameName());
    // Of the four errors three remain: the first two are spellings of one name, and the third
    // starts with a small c and so stays apart.
    EXPECT_EQ(std::unordered_set<LabelActionError>({LabelActionError::nameTaken(std::string(kComposed)),
                                                    LabelActionError::nameTaken(std::string(kDecomposed)),
                                                    LabelActionError::nameTaken("caf\xC3\xA9"),
                                                    LabelActionError::notEmpty()})
                  .size(),
              3u);
}

}  // namespace
}  // namespace velmo

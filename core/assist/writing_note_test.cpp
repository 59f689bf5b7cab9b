/*
 * Checks how writing notes normalise their tags, when they count as empty, how they compare and
 * hash, which levels a context reaches, and how the notes of several levels combine. Rules with
 * many inputs run as tables of named cases, and SCOPED_TRACE puts the case's name into a failure
 * message. The locale belongs to the whole process, so the one test that changes it does so
 * through a guard object that puts it back. The values are built in place, with no database behind
 * them.
 */
#include "core/assist/writing_note.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/assist/assist_text.hpp"
#include "core/assist/writing_note_context.hpp"
#include "core/assist/writing_notes.hpp"
#include "platform/text/repeated_text.hpp"

namespace velmo {
namespace {

using LevelKind = WritingNoteLevel::Kind;

// The process's and ICU's locale set to another language for one scope, and put back after.
class ProcessLocale {
public:
    // previousICU_ already holds ICU's old default when this body runs, because member
    // initialisers come first. The body therefore saves only LANG and the C library's locale.
    explicit ProcessLocale(const char* posixName, const char* icuName) {
        // An unset LANG leaves the optional empty, which tells the destructor to unset the
        // variable again and not to set it to an empty text.
        if (const char* lang = std::getenv("LANG")) previousLang_ = lang;
        // Copied at once, since a later setlocale call may overwrite the text behind the returned
        // pointer.
        if (const char* current = std::setlocale(LC_ALL, nullptr)) previousLocale_ = current;
        ::setenv("LANG", posixName, 1);
        // The empty name makes setlocale take the locale from the environment, so LANG has to be
        // set before this call.
        std::setlocale(LC_ALL, "");
        UErrorCode status = U_ZERO_ERROR;
        // ICU keeps a default locale of its own, which setlocale does not change.
        icu::Locale::setDefault(icu::Locale(icuName), status);
    }
    ~ProcessLocale() {
        if (previousLang_) ::setenv("LANG", previousLang_->c_str(), 1);
        else ::unsetenv("LANG");
        // Restores by the saved name, so it does not depend on what LANG holds by now.
        std::setlocale(LC_ALL, previousLocale_.c_str());
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousICU_, status);
    }
    // A copy would restore the locale a second time, perhaps in the middle of another guard's
    // scope.
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

private:
    std::optional<std::string> previousLang_;
    std::string previousLocale_ = "C";
    icu::Locale previousICU_ = icu::Locale::getDefault();
};

// Notes with a single field filled, so that a test shows the effect of that field alone.
WritingNote toned(WritingTone tone) { return WritingNote("", {}, tone); }
WritingNote tagged(std::vector<std::string> tags) { return WritingNote("", std::move(tags)); }

TEST(WritingNote, NormalisesEachTag) {
    const std::string letters40 = repeatedText("a", 40);
    // With " c" added this joins to 33 characters, so the cut at 32 falls right behind the hyphen.
    const std::string letters31 = repeatedText("b", 31);
    // The case with 33 two-byte characters must keep 64 bytes; a limit in bytes would keep only 16
    // characters. The capitals case splits its literals because B and E are hex digits and would
    // be read as part of the escape before them.
    const struct {
        const char* name;
        std::string tag;
        std::optional<std::string> expected;
    } cases[] = {
        {"white space, capitals, a hash, two words and a comma", "  #Client Work, ", "client-work"},
        {"runs of spaces and tabs between words", "big \t  deal", "big-deal"},
        {"any number of hashes", "###urgent", "urgent"},
        {"only hashes", "###", std::nullopt},
        {"only separators and white space", ",; ", std::nullopt},
        {"a hash behind a comma stays", ",#x", "#x"},
        {"a comma behind a hash goes", "#,x", "x"},
        {"40 letters keep the first 32", letters40, repeatedText("a", 32)},
        {"the cut after joining ends in a hyphen", letters31 + " c", letters31 + "-"},
        {"characters are counted, not bytes", repeatedText("\xC3\xA9", 33), repeatedText("\xC3\xA9", 32)},
        {"capitals beyond ASCII", "\xC3\x9C" "BER", "\xC3\xBC" "ber"},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WritingNote::normalizedTag(c.tag), c.expected);
    }
}

TEST(WritingNote, LowerCasesTheSameUnderATurkishLocale) {
    // Named so that it lives until the end of the test; an unnamed temporary would put the locale
    // back at once.
    const ProcessLocale turkish("tr_TR.UTF-8", "tr_TR");
    // A Turkish lower-casing would give a dotless "ı".
    EXPECT_EQ(WritingNote::normalizedTag("TITLE"), "title");
    // If lower-casing followed the locale, these two would differ and both would be kept.
    EXPECT_EQ(WritingNote::normalizedTags({"TITLE", "title"}), (std::vector<std::string>{"title"}));
}

TEST(WritingNote, NormalisesATagListInOrderWithoutRepeatsUpToFive) {
    // In the last case "A" repeats "a" and "###" gives nothing, so the fifth tag kept is "e" and
    // the loop stops before "f".
    const struct {
        const char* name;
        std::vector<std::string> tags;
        std::vector<std::string> expected;
    } cases[] = {
        {"one word written three ways", {"Tag", "tag", "#tag"}, {"tag"}},
        {"seven tags keep the first five", {"a", "b", "c", "d", "e", "f", "g"}, {"a", "b", "c", "d", "e"}},
        {"an empty text is dropped", {"x", "", "y"}, {"x", "y"}},
        {"the cap counts kept tags, not inputs", {"a", "A", "###", "b", "c", "d", "e", "f"}, {"a", "b", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WritingNote::normalizedTags(c.tags), c.expected);
        // The constructor has to give the same list as the static function.
        EXPECT_EQ(WritingNote("", c.tags).tags, c.expected);
    }
    // Assigning the field bypasses the constructor, so normalized() does the work here: "#Later"
    // becomes "later", and the second tag is then a repeat.
    WritingNote direct;
    direct.tags = {"#Later", "later"};
    EXPECT_EQ(direct.normalized().tags, (std::vector<std::string>{"later"}));
}

TEST(WritingNote, IsEmptyWithABlankBriefNoTagsAndNoTone) {
    EXPECT_TRUE(WritingNote("  \n").isEmpty());
    // The only tag normalises to nothing, which leaves the note without tags.
    EXPECT_TRUE(WritingNote("", {"###"}).isEmpty());
    EXPECT_TRUE(WritingNote("", {}, std::nullopt, Timestamp{5}).isEmpty());
    EXPECT_FALSE(WritingNote("  \n", {}, WritingTone::neutral).isEmpty());
    EXPECT_FALSE(WritingNote("  \n", {"one"}).isEmpty());
    EXPECT_FALSE(WritingNote(" Be brief. ").isEmpty());
    EXPECT_FALSE(presentWithText(std::nullopt));
    EXPECT_FALSE(presentWithText(std::string(" \t\n")));
    EXPECT_TRUE(presentWithText(std::string(" x")));
}

TEST(WritingNote, EqualityAndHashTakeEveryField) {
    const WritingNote stored("Brief.", {"a"}, WritingTone::warm, Timestamp{1});
    const WritingNote later("Brief.", {"a"}, WritingTone::warm, Timestamp{2});
    EXPECT_NE(stored, later);
    // The constructor lower-cases "A", so the two notes are equal though they were given different
    // tags.
    EXPECT_EQ(stored, WritingNote("Brief.", {"A"}, WritingTone::warm, Timestamp{1}));
    // The third note equals the first, so two remain. That works only if equal notes have equal
    // hashes.
    const std::unordered_set<WritingNote> notes{stored, later, WritingNote("Brief.", {"a"}, WritingTone::warm, Timestamp{1})};
    EXPECT_EQ(notes.size(), 2u);
}

TEST(WritingTone, HasItsRawTextsTitlesAndPresets) {
    std::vector<std::string> titles;
    // The titles are compared in the order of allCases, so adding, removing or moving a tone fails
    // here just as a changed title does.
    for (const WritingTone tone : allCases<WritingTone>()) titles.emplace_back(title(tone));
    EXPECT_EQ(titles, (std::vector<std::string>{"Neutral", "Warm", "Formal", "Brief", "Direct", "My tone"}));
    // Five of the six tones are presets; the one titled "My tone" is not among them.
    EXPECT_EQ(std::vector<WritingTone>(writingTonePresets.begin(), writingTonePresets.end()),
              (std::vector<WritingTone>{WritingTone::neutral, WritingTone::warm, WritingTone::formal,
                                        WritingTone::brief, WritingTone::direct}));
    EXPECT_EQ(fromRaw<WritingTone>("mine"), WritingTone::mine);
    // "Warm" is a title, not a raw text, and the match is exact about capitals.
    EXPECT_EQ(fromRaw<WritingTone>("Warm"), std::nullopt);
    EXPECT_EQ(nlohmann::json(WritingTone::formal).dump(), "\"formal\"");
    EXPECT_EQ(nlohmann::json::parse("\"brief\"").get<WritingTone>(), WritingTone::brief);
    // The JSON conversion throws on an unknown text, where fromRaw gives an empty optional.
    EXPECT_THROW((void)nlohmann::json::parse("\"cheerful\"").get<WritingTone>(), nlohmann::json::exception);
}

TEST(WritingNoteContext, ReachesThreadSpaceAndAccountOnlyWithTheirIds) {
    // Ids that a case does not name are absent, which is different from the empty texts in the
    // last case.
    const struct {
        const char* name;
        WritingNoteContext context;
        std::vector<WritingNoteLevel> expected;
    } cases[] = {
        {"account and space", {.accountID = "a", .spaceID = "s"},
         {WritingNoteLevel::space("s"), WritingNoteLevel::account("a")}},
        {"a thread id alone", {.threadID = "t"}, {}},
        {"all three", {.accountID = "a", .threadID = "t", .spaceID = "s"},
         {WritingNoteLevel::thread("a", "t"), WritingNoteLevel::space("s"), WritingNoteLevel::account("a")}},
        {"an empty id counts as present", {.accountID = "", .threadID = ""},
         {WritingNoteLevel::thread("", ""), WritingNoteLevel::account("")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.context.levels(), c.expected);
    }
    const WritingNoteContext spaceOnly{.spaceID = "s"};
    EXPECT_EQ(spaceOnly.level(LevelKind::space), WritingNoteLevel::space("s"));
    EXPECT_EQ(spaceOnly.level(LevelKind::account), std::nullopt);
}

TEST(WritingNoteLevel, KindsRunFromThreadToAccount) {
    EXPECT_EQ(WritingNoteLevel::thread("a", "t").kind(), LevelKind::thread);
    EXPECT_EQ(WritingNoteLevel::space("s").kind(), LevelKind::space);
    EXPECT_EQ(WritingNoteLevel::account("a").kind(), LevelKind::account);
    // Kinds compare by number, and a lower number means a more specific level.
    EXPECT_LT(LevelKind::thread, LevelKind::space);
    EXPECT_LT(LevelKind::space, LevelKind::account);
    EXPECT_EQ(WritingNoteLevel::kindFromRaw(2), LevelKind::account);
    EXPECT_EQ(WritingNoteLevel::kindFromRaw(3), std::nullopt);
    EXPECT_EQ(WritingNoteLevel::kindFromRaw(-1), std::nullopt);
    // The same id at two levels is two levels.
    EXPECT_NE(WritingNoteLevel::space("x"), WritingNoteLevel::account("x"));
    // The repeated account is taken once, and the space stays beside it despite the same id.
    const std::unordered_set<WritingNoteLevel> levels{WritingNoteLevel::space("x"), WritingNoteLevel::account("x"),
                                                      WritingNoteLevel::account("x")};
    EXPECT_EQ(levels.size(), 2u);
}

TEST(WritingNotes, TheMostSpecificToneWinsAndBroaderOnesAreInherited) {
    WritingNotes notes;
    // A brief without a tone: the search for a tone has to pass over this note and go on to the
    // space.
    notes.thread = WritingNote("Reply by Friday.");
    notes.space = toned(WritingTone::warm);
    notes.account = toned(WritingTone::formal);
    using Tone = WritingNotes::Sourced<WritingTone>;
    EXPECT_EQ(notes.tone(), (Tone{WritingTone::warm, LevelKind::space}));
    EXPECT_EQ(notes.resolvedTone(), WritingTone::warm);
    // Inheriting looks only at levels broader than the one named, so the thread gets the space's
    // tone, the space gets the account's, and the account gets none.
    EXPECT_EQ(notes.inheritedTone(LevelKind::thread), (Tone{WritingTone::warm, LevelKind::space}));
    EXPECT_EQ(notes.inheritedTone(LevelKind::space), (Tone{WritingTone::formal, LevelKind::account}));
    EXPECT_EQ(notes.inheritedTone(LevelKind::account), std::nullopt);
    // firstTone follows the order it is given, so the account's tone wins here although the space
    // is more specific.
    const std::vector<LevelKind> accountFirst{LevelKind::account, LevelKind::space};
    EXPECT_EQ(notes.firstTone(accountFirst), (Tone{WritingTone::formal, LevelKind::account}));

    // Notes are present but none has a tone: tone() reports that, while resolvedTone() falls back
    // to neutral.
    const WritingNotes toneless{.thread = WritingNote("x"), .space = std::nullopt, .account = tagged({"a"})};
    EXPECT_EQ(toneless.tone(), std::nullopt);
    EXPECT_EQ(toneless.resolvedTone(), WritingTone::neutral);
}

TEST(WritingNotes, GathersTagsAndBriefsOfEveryLevel) {
    WritingNotes notes;
    notes.thread = WritingNote("  \n\t", {"a", "b"});
    // The outer white space is there for briefs() to trim, and "b" is shared with the thread to
    // test repeats.
    notes.account = WritingNote("\n Line one\nline two \n", {"b", "c"});
    EXPECT_EQ(notes.allTags(), (std::vector<std::string>{"a", "b", "c"}));
    using Tags = WritingNotes::Sourced<std::vector<std::string>>;
    // Unlike allTags(), this keeps each level's list whole and names its level: "b" stays although
    // the thread has it too.
    EXPECT_EQ(notes.inheritedTags(LevelKind::thread), (std::vector<Tags>{{{"b", "c"}, LevelKind::account}}));
    EXPECT_EQ(notes.inheritedTags(LevelKind::account), std::vector<Tags>{});
    // The blank thread brief adds nothing; inner line breaks stay.
    using Brief = WritingNotes::Sourced<std::string>;
    EXPECT_EQ(notes.briefs(), (std::vector<Brief>{{"Line one\nline two", LevelKind::account}}));
}

TEST(WritingNotes, SlotsAreReadAndWrittenByKindAndEmptyNotesCountAsNone) {
    WritingNotes notes;
    EXPECT_TRUE(notes.isEmpty());
    notes[LevelKind::space] = WritingNote(" ");
    EXPECT_TRUE(notes.isEmpty());
    // The blank note is still in its slot; isEmpty() goes by what the notes hold, not by whether a
    // slot is filled.
    EXPECT_EQ(notes.space, WritingNote(" "));
    notes[LevelKind::account] = toned(WritingTone::brief);
    EXPECT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes[LevelKind::account], toned(WritingTone::brief));
    EXPECT_EQ(notes[LevelKind::thread], std::nullopt);
}

}  // namespace
}  // namespace velmo

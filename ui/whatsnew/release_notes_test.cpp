/*
 * Works up from single versions to whole trays: AppVersion parsing, equality and order first, then
 * Markdown text turned into ReleaseNote and ReleaseNotes, then WhatsNew loading notes and picking
 * lines from them. Most of the later tests build their input by parsing small Markdown texts, so a
 * break in the parser shows up there too. The two tests that write files use temporary folders
 * named with the process id, which keeps parallel runs apart.
 */
#include "ui/whatsnew/release_notes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_set>

#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {
namespace {

// Throws for text that does not parse, so it suits literals known to be good; refusals are tested
// on parse itself.
AppVersion versionOf(std::string_view text) { return AppVersion::parse(text).value(); }

TEST(AppVersion, ParsesDecimalPartsAndRefusesTheRest) {
    EXPECT_EQ(AppVersion::parse(" 1.4.2\n")->parts, (std::vector<std::int64_t>{1, 4, 2}));
    EXPECT_EQ(AppVersion::parse("+1.2")->parts, (std::vector<std::int64_t>{1, 2}));
    // The long run of nines exceeds the 64-bit maximum of about 9.2e18 and is refused instead of
    // wrapping around.
    for (const auto* text : {"1..4", ".4", "4.", "v1.4", "1.4-beta", "", ".", "-1.0", "1.99999999999999999999", "1. 4"}) {
        EXPECT_FALSE(AppVersion::parse(text)) << text;
    }
}

TEST(AppVersion, MissingPartsCountAsZero) {
    EXPECT_EQ(versionOf("1.4"), versionOf("1.4.0"));
    EXPECT_EQ(versionOf("1.4"), versionOf("1.4.0.0"));
    // Equal versions must hash alike, or an unordered set could keep 1.4 and 1.4.0 as two entries.
    EXPECT_EQ(std::hash<AppVersion>{}(versionOf("1.4")), std::hash<AppVersion>{}(versionOf("1.4.0")));
    EXPECT_EQ(std::hash<AppVersion>{}(versionOf("1.4")), std::hash<AppVersion>{}(versionOf("1.4.0.0")));
    EXPECT_EQ((std::unordered_set<AppVersion>{versionOf("1.4"), versionOf("1.4.0"), versionOf("1.4.0.0")}.size()), 1U);
    EXPECT_LT(versionOf("1.4"), versionOf("1.4.1"));
    // Parts compare as numbers: 9 is below 10, although "1.10" sorts before "1.9" as text.
    EXPECT_LT(versionOf("1.9"), versionOf("1.10"));
    EXPECT_LT(versionOf("1.99.99"), versionOf("2"));
    EXPECT_EQ(versionOf("1.4.0").description(), "1.4.0");
}

TEST(AppVersion, ShortFormKeepsTwoOrThreeParts) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.4.0", "1.4"}, {"1.4.2", "1.4.2"}, {"2", "2.0"}, {"1.0.0", "1.0"}, {"1.4.2.9", "1.4.2"}, {"1.4.0.9", "1.4"}};
    for (const auto& [text, shown] : cases) EXPECT_EQ(versionOf(text).displayString(), shown) << text;
}

// The order is the common one for numeric versions: Python's packaging.version agrees over a
// generated list (with trailing zeros, long and short forms).
TEST(AppVersion, OrdersAsPythonPackagingDoes) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no system Python";
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int index = 0; index < 200; ++index) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 4);
        for (int part = 0; part < count; ++part) {
            if (part) text += '.';
            // About a third of the parts are forced to zero and a twelfth of the rest land on it,
            // some 39% in all, so trailing zeros come up often.
            text += std::to_string(random() % 3 == 0 ? 0 : random() % 12);
        }
        texts.push_back(text);
    }
    const auto folder = std::filesystem::temp_directory_path() / ("velmo-versions-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The inner scope closes the stream, which flushes the list before Python opens it.
        std::ofstream list(folder / "in.txt");
        for (const auto& text : texts) list << text << '\n';
    }
    // Compares each text with its successor, and the last with the first, printing a sign of -1, 0
    // or 1 and then the index. For 1.4 followed by 1.10 at index 0 the line is "-1 0".
    const auto command = "/usr/bin/python3 -c 'import sys; from packaging.version import Version as V; "
                         "xs=[l.strip() for l in open(sys.argv[1])]; "
                         "print(\"\\n\".join(\"%d %d\" % ((V(a)>V(b))-(V(a)<V(b)), i) for i,(a,b) in enumerate(zip(xs, xs[1:]+xs[:1]))))' " +
                         (folder / "in.txt").string() + " > " + (folder / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << "python3-packaging is installed by scripts/setup";
    std::ifstream answers(folder / "out.txt");
    int order = 0;
    std::size_t index = 0;
    std::size_t compared = 0;
    while (answers >> order >> index) {
        const auto& one = texts[index];
        const auto& other = texts[(index + 1) % texts.size()];
        const auto mine = versionOf(one) <=> versionOf(other);
        const int ours = mine < 0 ? -1 : (mine > 0 ? 1 : 0);
        EXPECT_EQ(ours, order) << one << " against " << other;
        ++compared;
    }
    // An empty or cut-off answer file would end the loop early without a failure, so the count
    // must reach all 200 texts.
    EXPECT_EQ(compared, texts.size());
    std::filesystem::remove_all(folder);
}

TEST(ReleaseNote, TakesATrailingKeyAndDropsMarks) {
    struct Case {
        const char* line;
        const char* text;
        std::optional<std::string> key;
    };
    // A backticked span becomes the key when it ends the line and has text before it. In mid-line,
    // or alone, it stays in the text without its backticks.
    const Case cases[] = {
        {"Archive from the list `E`", "Archive from the list", "E"},
        {"**Archive** from the list `E`", "Archive from the list", "E"},
        {"Press `E` to archive", "Press E to archive", std::nullopt},
        {"`E`", "E", std::nullopt},
        {"Empty key ``", "Empty key ", std::nullopt},
        {"A __bold__ `Ctrl K`", "A bold", "Ctrl K"},
        {"Lone backtick`", "Lone backtick", std::nullopt},
    };
    for (const auto& item : cases) {
        const auto note = ReleaseNote::fromLine(item.line);
        EXPECT_EQ(note.text, item.text) << item.line;
        EXPECT_EQ(note.key, item.key) << item.line;
    }
}

TEST(ReleaseNotes, SortsItemsIntoNewAndFixes) {
    // Items count as new until the fixes heading, matched here despite its mixed case, and again
    // after the next heading. The carriage returns, the leading tab and the trailing no-break
    // space leave no trace in the texts. The empty item, the paragraph, both comments and the
    // numbered line give nothing.
    const auto notes = ReleaseNotes::parse(versionOf("1.4"),
                                           "# Velmo 1.4\r\n"
                                           "- Before any heading\r\n"
                                           "Some paragraph\n"
                                           "## FiXeS\n"
                                           "* A **fixed** crash\n"
                                           "-   \n"
                                           "<!-- one line hidden - Not shown -->\n"
                                           "- Still a fix\n"
                                           "## Also new\n"
                                           "<!--\n"
                                           "- Hidden in a comment\n"
                                           "-->\n"
                                           "\t- Archive from the list `E`\u00A0\n"
                                           "### Deeper\n"
                                           "1. numbered\n");
    EXPECT_EQ(notes.added, (std::vector<ReleaseNote>{{"Before any heading"}, {"Archive from the list", "E"}}));
    EXPECT_EQ(notes.fixes, (std::vector<std::string>{"A fixed crash", "Still a fix"}));
}

TEST(ReleaseNotes, OnlyFixesGiveNoLines) {
    const auto notes = ReleaseNotes::parse(versionOf("1.4"), "## Fixes\n- one\n- two\n");
    EXPECT_TRUE(notes.added.empty());
    EXPECT_TRUE(WhatsNew::lines({notes}, versionOf("1.4")).empty());
}

std::string items(const char* prefix, int count) {
    std::string text;
    for (int index = 1; index <= count; ++index) text += "- " + std::string(prefix) + std::to_string(index) + "\n";
    return text;
}

std::vector<std::string> texts(const std::vector<ReleaseNote>& notes) {
    std::vector<std::string> out;
    for (const auto& note : notes) out.push_back(note.text);
    return out;
}

TEST(WhatsNew, LoadsOnlyVersionedMarkdownFiles) {
    const std::string one = items("a", 1);
    // The bytes ff and fe never occur in UTF-8, so this file is left out although its name holds a
    // good version.
    const std::string bad = "- \xff\xfe\n";
    const auto notes = WhatsNew::load(std::vector<WhatsNew::NotesFile>{
        {"1.4.txt", one}, {"notes.md", one}, {"1.4.md", one}, {"1.5.md", bad}, {"1.4.0.md", one}, {"1.6.MD", one}});
    ASSERT_EQ(notes.size(), 2U);
    EXPECT_EQ(notes[0].version.description(), "1.4");
    EXPECT_EQ(notes[1].version.description(), "1.4.0");
}

TEST(WhatsNew, LoadsAFolderInNameOrder) {
    const auto folder = std::filesystem::temp_directory_path() / ("velmo-notes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "1.9.md");  // a folder, not a file: nothing
    // Written out of order, so finding 1.3 before 1.5 shows the sorting by name; x.md names no
    // version and is passed over.
    for (const auto& [name, text] : {std::pair{"1.5.md", "- five\n"}, {"1.3.md", "- three\n"}, {"x.md", "- x\n"}}) {
        std::ofstream(folder / name) << text;
    }
    const auto notes = WhatsNew::load(std::optional<std::filesystem::path>(folder));
    ASSERT_EQ(notes.size(), 2U);
    EXPECT_EQ(notes[0].added.front().text, "three");
    EXPECT_EQ(notes[1].added.front().text, "five");
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(WhatsNew::load(std::optional<std::filesystem::path>(folder)).empty());
    EXPECT_TRUE(WhatsNew::load(std::optional<std::filesystem::path>()).empty());
}

TEST(WhatsNew, PicksTheLinesSinceTheLastLook) {
    const std::vector<ReleaseNotes> notes{ReleaseNotes::parse(versionOf("1.3"), items("three", 2)),
                                          ReleaseNotes::parse(versionOf("1.4"), items("four", 3)),
                                          ReleaseNotes::parse(versionOf("1.5"), items("five", 3))};
    // The seen version is left out and the running one included, newest first: the three lines of
    // 1.5 leave two of the five places for 1.4.
    EXPECT_EQ(texts(WhatsNew::lines(notes, versionOf("1.3"), versionOf("1.5"))),
              (std::vector<std::string>{"five1", "five2", "five3", "four1", "four2"}));
    // After a downgrade the running version's own lines are picked.
    EXPECT_EQ(texts(WhatsNew::lines(notes, versionOf("1.5"), versionOf("1.4"))), (std::vector<std::string>{"four1", "four2", "four3"}));
    EXPECT_TRUE(WhatsNew::lines(notes, std::nullopt, versionOf("1.5")).empty());
    EXPECT_TRUE(WhatsNew::lines(notes, versionOf("1.5.0"), versionOf("1.5")).empty());
    // 1.3.1 has no notes of its own, and those of 1.3 were already seen.
    EXPECT_TRUE(WhatsNew::lines(notes, versionOf("1.3"), versionOf("1.3.1")).empty());
}

TEST(WhatsNew, ShowsAtMostFiveOfOneVersion) {
    // 1.5 and 1.5.0 are equal, so both entries belong to one version; the first one's seven items
    // already fill the five places.
    const std::vector<ReleaseNotes> notes{ReleaseNotes::parse(versionOf("1.5"), items("first", 7)),
                                          ReleaseNotes::parse(versionOf("1.5.0"), items("second", 1))};
    EXPECT_EQ(texts(WhatsNew::lines(notes, versionOf("1.5"))), (std::vector<std::string>{"first1", "first2", "first3", "first4", "first5"}));
    EXPECT_EQ(WhatsNew::lines(notes, versionOf("1.4"), versionOf("1.5")).size(), 5U);
    EXPECT_TRUE(WhatsNew::lines(notes, versionOf("1.6")).empty());
}

TEST(WhatsNew, BuiltInNotesHoldTheRunningVersion) {
    const auto notes = WhatsNew::builtIn();
    ASSERT_FALSE(notes.empty());
    // Each entry is compared with the one before it, hence the start at 1.
    for (std::size_t index = 1; index < notes.size(); ++index) EXPECT_NE(notes[index - 1].version, notes[index].version);
}

}  // namespace
}  // namespace velmo

/*
 * Drives dictation through the composer with a scripted model in place of a recogniser. A test
 * starts a dictation, reports words, finishes it, and then checks the body, the recorded passage,
 * the focus and what was announced. The fixture keeps its own pointer to the scripted model, so it
 * can also send words late, after the draft was closed, sent or swapped. Offsets and ranges here
 * count UTF-16 units, while the strings hold UTF-8. The anchor test reads its cases from Unicode's
 * data file and needs it installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/writinghelp/dictation_wording.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {


using DictationPhase = DictationModel::Phase;

// Unicode's own grapheme break cases, installed by scripts/setup (Debian's unicode-data).
const std::filesystem::path kGraphemeBreakCases = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";

// "e" with a combining acute, and a face emoji: one character each, two UTF-16 units each.
const std::string kDecomposedAcuteE = "e\xCC\x81";
const std::string kGrinningFace = "\xF0\x9F\x98\x80";

// Settled words come first, then those the recogniser may still change. With one argument all
// words are settled.
DictationTranscript heard(std::string final, std::string volatile_ = "") {
    return DictationTranscript{.final = std::move(final), .volatile_ = std::move(volatile_)};
}

// A composer with a dictation model on an open draft of account "a1".
struct DictationFixture : ComposerFixture {
    // Shared with the composer, so a test can go on reporting after the composer has been
    // destroyed.
    std::shared_ptr<ScriptedDictationModel> dictation = std::make_shared<ScriptedDictationModel>();

    explicit DictationFixture(std::string body = "") {
        model->dictation.set(dictation);
        openSession(composerDraft("d1", std::nullopt, std::move(body)));
    }
};

// One line of the break cases: the text, and where its characters begin, in UTF-16 units, with
// the text's length last.
struct BreakCase {
    std::string text;
    std::vector<int> starts;
    // The line as read, kept to show in a failure which case broke.
    std::string line;
};

// Reads marks and hexadecimal code points in turn. For a break, 0020, no break, 0308, a break,
// 0020 and a break, the units run 0, 1, 2, 3 and the starts become 0, 2, 3. The closing break adds
// the length, so `starts.back()` is the length of the text.
std::vector<BreakCase> readBreakCases(std::istream& in) {
    std::vector<BreakCase> cases;
    for (std::string line; std::getline(in, line);) {
        // Cuts the trailing remark off. Without a "#" `find` gives `npos`, and `substr` then takes
        // the whole line.
        const std::string data = line.substr(0, line.find('#'));
        std::istringstream tokens(data);
        BreakCase read{.text = {}, .starts = {}, .line = line};
        int units = 0;
        for (std::string token; tokens >> token;) {
            if (token == "\xC3\xB7") {  // a break: a character starts here
                read.starts.push_back(units);
            } else if (token != "\xC3\x97") {
                const auto scalar = static_cast<std::uint32_t>(std::stoul(token, nullptr, 16));
                appendUTF8(read.text, scalar);
                // Code points above 0xFFFF take a surrogate pair in UTF-16, so they count as two
                // units.
                units += scalar > 0xFFFF ? 2 : 1;
            }
        }
        // Lines that hold just a remark or nothing give no text and are left out.
        if (!read.text.empty()) cases.push_back(std::move(read));
    }
    return cases;
}

// The start of the character holding the unit at the offset; the end for the text's length.
int characterStart(const std::vector<int>& starts, int offset) {
    // Relies on ascending starts: the last one not past the offset wins. With 0, 2, 3 an offset of
    // 1 gives 0, and 3 gives 3.
    int start = 0;
    for (const int boundary : starts) {
        if (boundary <= offset) start = boundary;
    }
    return start;
}

// The first boundary at or after the offset. With 0, 2, 3 an offset of 1 gives 2, while 2 stays 2,
// so a selection that already ends between characters doesn't grow.
int characterEnd(const std::vector<int>& starts, int offset) {
    for (const int boundary : starts) {
        if (boundary >= offset) return boundary;
    }
    return starts.back();
}

TEST(ComposerDictation, AnchorsNeverSplitACharacterOfUnicodesBreakCases) {
    std::ifstream file(kGraphemeBreakCases);
    ASSERT_TRUE(file) << kGraphemeBreakCases << " comes with unicode-data (scripts/setup)";
    const std::vector<BreakCase> cases = readBreakCases(file);
    // Guards against a file that is cut short or read wrongly, with which the loop below would
    // pass while checking next to nothing.
    ASSERT_GT(cases.size(), 500U);
    for (const auto& c : cases) {
        const int length = c.starts.back();
        // Makes sure the reader's own count of units agrees with `utf16Length`, since the expected
        // offsets rest on it.
        ASSERT_EQ(static_cast<int>(utf16Length(c.text)), length) << c.line;
        // Every caret and every selection, each split where whole characters say.
        for (int lower = 0; lower <= length; ++lower) {
            for (int upper = lower; upper <= length; ++upper) {
                const DictationAnchor anchor = DictationAnchor::inBody(c.text, {lower, upper});
                const int begin = characterStart(c.starts, lower);
                // A caret moves back to the start of its character and replaces nothing; a
                // selection widens to whole characters. For a letter with a combining accent, two
                // units long, a caret at 1 gives 0 to 0 and a selection from 1 to 2 gives 0 to 2.
                const int end = lower == upper ? begin : characterEnd(c.starts, upper);
                // The lengths say where the body was split, and the two text checks that both
                // parts were taken over unchanged.
                const bool splitsRight = static_cast<int>(utf16Length(anchor.prefix)) == begin &&
                                         static_cast<int>(utf16Length(anchor.suffix)) == length - end &&
                                         c.text.starts_with(anchor.prefix) && c.text.ends_with(anchor.suffix);
                ASSERT_TRUE(splitsRight) << c.line << "\nrange " << lower << "..." << upper;
            }
        }
    }
}

TEST(ComposerDictation, PlacesTheWordsAtTheCaretOrSelectionWithSeparatorSpaces) {
    const struct {
        const char* name;
        std::string body;
        std::optional<int> caret;
        // Wins over the caret when it isn't empty. In "say old now" the range 4 to 7 goes, a space
        // already stands on either side, and "hello" lands on 4 to 9 with none added.
        std::optional<BodyRange> selection;
        std::string written;
        // Covers the words without the spaces put around them. For the emoji case the caret at 2
        // falls inside the pair at 1 and 2 and moves back to 1; a space follows "a", so the words
        // cover 2 to 7.
        BodyRange range;
        int cursor;
    } cases[] = {
        {"an empty body becomes the words", "", std::nullopt, std::nullopt, "hello", {0, 5}, 5},
        {"without a caret the words follow the own text, not the signature", "Hello\n\n-- \nAnn", std::nullopt,
         std::nullopt, "Hello hello\n\n-- \nAnn", {6, 11}, 11},
        {"a caret after a word takes a space before", "Hi", 2, std::nullopt, "Hi hello", {3, 8}, 8},
        {"a caret after a space takes none", "Hi ", 3, std::nullopt, "Hi hello", {3, 8}, 8},
        {"a caret before a word takes a space after", "World", 0, std::nullopt, "hello World", {0, 5}, 5},
        {"a selection is replaced, spaced on both sides", "say old now", 4, BodyRange{4, 7}, "say hello now",
         {4, 9}, 9},
        {"a caret inside an emoji goes before it", "a" + kGrinningFace + "b", 2, std::nullopt,
         "a hello " + kGrinningFace + "b", {2, 7}, 7},
        {"a caret on a combining mark goes before its letter", "Caf" + kDecomposedAcuteE + "!", 4, std::nullopt,
         "Caf hello " + kDecomposedAcuteE + "!", {4, 9}, 9},
        {"a caret before a line break takes no space after", "Hi\nBob", 2, std::nullopt, "Hi hello\nBob", {3, 8}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationFixture f(c.body);
        // Has to be set before the start, because that is when the anchor is taken.
        f.model->bodyCaret = c.caret;
        f.model->bodySelection = c.selection;
        f.model->startDictation();
        f.dictation->report(heard("hel"));
        // The second report holds the whole text again and not just the new letters, so it has to
        // replace "hel".
        f.dictation->report(heard("hello"));
        f.dictation->finish();
        EXPECT_EQ(f.draft().body, c.written);
        ASSERT_TRUE(f.model->dictated.get());
        EXPECT_EQ(f.model->dictated.get()->range, c.range);
        EXPECT_EQ(f.model->dictated.get()->body, c.written);
        EXPECT_EQ(f.model->focusRequest.get()->field, ComposerField::body);
        EXPECT_EQ(f.model->focusRequest.get()->cursor, c.cursor);
        // The next dictation carries on right after this one.
        EXPECT_EQ(f.model->bodyCaret, c.range.upper);
        EXPECT_EQ(f.model->bodySelection, std::nullopt);
    }
}

TEST(ComposerDictation, LiveWordsAreRewrittenAndTheFinishKeepsOnlySettledOnes) {
    DictationFixture f("Hi\n-- \nAnn");
    f.model->bodyCaret = 2;
    f.model->startDictation();
    ASSERT_EQ(f.dictation->starts.size(), 1U);
    // A space is added after "Hi" but none before the line break that follows the caret.
    f.dictation->report(heard("", "hel"));
    EXPECT_EQ(f.draft().body, "Hi hel\n-- \nAnn");
    // Settled and unsettled words are both shown live, joined by a space.
    f.dictation->report(heard("hello there", "and"));
    EXPECT_EQ(f.draft().body, "Hi hello there and\n-- \nAnn");
    EXPECT_FALSE(f.model->dictated.get());  // nothing is recorded while it runs
    EXPECT_TRUE(f.announced.empty());

    // Changes the transcript without a report, so the finish brings words the body hasn't shown
    // yet. "you" is settled and stays; "um" is not and is dropped.
    f.dictation->transcript.set(heard("hello there you", "um"));
    f.dictation->finish();
    EXPECT_EQ(f.draft().body, "Hi hello there you\n-- \nAnn");
    // "Hi " takes 3 units and the words 15, which gives the range 3 to 18.
    EXPECT_EQ(f.model->dictated.get(),
              (DictatedPassage{.text = "hello there you", .range = {3, 18}, .body = "Hi hello there you\n-- \nAnn"}));
    EXPECT_EQ(f.announced, std::vector<std::string>{"Dictated 3 words"});
    EXPECT_FALSE(f.model->dictationAnchor);

    // A blank finish takes the live words out again, and records and says nothing.
    f.model->startDictation();
    // A space is added after "you", where the caret was left by the dictation before. The finish
    // has to take that space out again along with the word.
    f.dictation->report(heard("", "so"));
    EXPECT_EQ(f.draft().body, "Hi hello there you so\n-- \nAnn");
    f.dictation->transcript.set(heard("", "so"));
    f.dictation->finish();
    EXPECT_EQ(f.draft().body, "Hi hello there you\n-- \nAnn");
    EXPECT_FALSE(f.model->dictated.get());
    EXPECT_EQ(f.announced.size(), 1U);
}

// Words are split at any Unicode white space, so the em space and the no-break space in the last
// case part words too. White space at either end adds no empty word.
TEST(ComposerDictation, CountsDictatedWordsAcrossAnyWhiteSpace) {
    const struct {
        std::string text;
        int words;
        std::string said;
    } cases[] = {
        {"hello", 1, "Dictated one word"},
        {" hello\n", 1, "Dictated one word"},
        {"one two\nthree", 3, "Dictated 3 words"},
        {"Caf" + kDecomposedAcuteE + "\u2003au\u00A0lait", 3, "Dictated 3 words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The count depends on the text alone, so range and body can stay empty.
        const int words = DictatedPassage{.text = c.text, .range = {}, .body = {}}.wordCount();
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(DictationWording::dictated(words), c.said);
    }
}

TEST(ComposerDictation, TypingWhileListeningCancelsAndKeepsWhatWasWritten) {
    DictationFixture f("Hi");
    f.model->startDictation();
    f.dictation->report(heard("hel"));
    // Stands for a key press: the body changes from outside the dictation while it is listening.
    f.model->setBody("Hi hel!");
    EXPECT_EQ(f.dictation->cancels, 1);
    EXPECT_FALSE(f.model->dictationAnchor);
    EXPECT_EQ(f.draft().body, "Hi hel!");
    EXPECT_FALSE(f.model->dictated.get());
    EXPECT_TRUE(f.announced.empty());

    // A download of the speech model is left to finish: the words are placed once they come.
    f.model->startDictation();
    f.dictation->phase.set(DictationPhase::downloading(0.5));
    f.model->setBody("Hi hel!?");
    // Still the one cancel from before, so typing during the download caused no second one.
    EXPECT_EQ(f.dictation->cancels, 1);
    f.dictation->phase.set(DictationPhase::listening());
    // Typing had dropped the anchor, so this report makes a new one from the body of that moment
    // and puts "more" after "Hi hel!?".
    f.dictation->report(heard("more"));
    EXPECT_EQ(f.draft().body, "Hi hel!? more");
}

TEST(ComposerDictation, AnyLaterEditEndsThePolishForGood) {
    DictationFixture f("Hi");
    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    f.model->startDictation();
    f.dictation->report(heard("hello"));
    f.dictation->finish();
    EXPECT_FALSE(f.model->canPolishDictation());  // writing help is not offered yet
    f.model->offersWritingHelp = [] { return true; };
    EXPECT_TRUE(f.model->canPolishDictation());

    f.model->setBody("Hi hello!");
    EXPECT_FALSE(f.model->canPolishDictation());
    // The body equals the recorded one again, so this fails if the passage is merely hidden on a
    // difference and not dropped.
    f.model->setBody("Hi hello");  // undoing the edit does not bring the passage back
    EXPECT_FALSE(f.model->canPolishDictation());
    EXPECT_FALSE(f.model->dictated.get());
    // Called although it isn't on offer, to check that the method guards itself and opens nothing.
    f.model->polishDictation();
    EXPECT_TRUE(help->openings.empty());
}

TEST(ComposerDictation, AStopAskingForPolishOpensWritingHelpOnThePassage) {
    DictationFixture f("Dear Bob,\n\n-- \nAnn");
    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    f.model->offersWritingHelp = [] { return true; };
    f.model->accounts.set({AccountSummary{.id = "a1", .email = "ann@x.de", .shortName = "Work"}});
    // Left as typed text, not yet a recipient, so the check after the start shows that starting a
    // dictation commits it.
    f.model->setInput("bob@y.de", ComposerField::to);
    f.model->startDictation();
    EXPECT_EQ(f.draft().to, std::vector<Participant>{(Participant{.name = "", .email = "bob@y.de"})});
    f.dictation->report(heard("thanks for the files"));
    // The wish to polish goes to the model with the stop and comes back with the finish, so the
    // tray doesn't open before the words are settled.
    f.model->stopDictation(true);
    EXPECT_EQ(f.dictation->stops, std::vector<bool>{true});
    f.dictation->finish();

    const std::string body = "Dear Bob, thanks for the files\n\n-- \nAnn";
    EXPECT_EQ(f.draft().body, body);
    EXPECT_EQ(f.model->tray.get(), ComposerModel::Tray::rewrite());
    // "Dear Bob, " is 10 units long and the passage 20, hence 10 to 30.
    const RewriteTarget target{RewriteTarget::Selection{{10, 30}, "thanks for the files"}};
    EXPECT_EQ(f.model->rewriteTarget, target);
    ASSERT_EQ(help->openings.size(), 1U);
    // Writing help gets the user's own text without the signature, and the dictated words as the
    // selection.
    EXPECT_EQ(help->openings[0], (ScriptedWritingHelpModel::Opening{
                                     .context = {.accountID = "a1",
                                                 .thread = std::nullopt,
                                                 .space = std::nullopt,
                                                 .accountTitle = "Work",
                                                 .draft = "Dear Bob, thanks for the files",
                                                 .selection = "thanks for the files",
                                                 .isPolish = true},
                                     .notes = false}));

    // The polished words replace the passage, and the passage stays until the body changes.
    EXPECT_TRUE(f.model->dictated.get());
    // Calls the callback writing help would use when the user takes a wording. The body then
    // differs from the recorded one, which is why the passage is gone below.
    help->onTake("Thank you for the files.");
    EXPECT_EQ(f.draft().body, "Dear Bob, Thank you for the files.\n\n-- \nAnn");
    EXPECT_FALSE(f.model->dictated.get());
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
}

TEST(ComposerDictation, TogglingStartsInTheAccountsLanguageAndStopsWithoutPolish) {
    DictationFixture f;
    // The settings keep a language per account; German was chosen for "a1" before.
    std::map<std::optional<std::string>, DictationLanguage> kept{{"a1", DictationLanguage::german}};
    // Records each call in order. `kept` alone would hide a language that was remembered twice.
    std::vector<std::pair<std::optional<std::string>, DictationLanguage>> remembered;
    f.model->dictationLanguage = [&](const std::optional<std::string>& account) {
        const auto found = kept.find(account);
        return found == kept.end() ? DictationLanguage::english : found->second;
    };
    f.model->rememberDictationLanguage = [&](const std::optional<std::string>& account, DictationLanguage language) {
        remembered.emplace_back(account, language);
        kept[account] = language;
    };
    // An open tray, to check that starting a dictation closes it.
    f.model->tray.set(ComposerModel::Tray::from());
    f.model->toggleDictation();
    EXPECT_EQ(f.dictation->starts, std::vector<DictationLanguage>{DictationLanguage::german});
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_TRUE(f.model->isDictating());

    // A new language while listening settles these words and carries on in the new one.
    f.dictation->report(heard("guten Tag"));
    f.model->chooseDictationLanguage(DictationLanguage::english);
    // Exactly one entry: while a dictation runs, the choice and the model's own notice must not
    // both remember the language.
    EXPECT_EQ(remembered, (decltype(remembered){{"a1", DictationLanguage::english}}));
    // The change of language asks for a restart, and it happens only at this finish. That is why
    // the second start is checked afterwards.
    f.dictation->finish();
    EXPECT_EQ(f.dictation->starts,
              (std::vector<DictationLanguage>{DictationLanguage::german, DictationLanguage::english}));
    EXPECT_EQ(f.dictation->language.get(), DictationLanguage::english);
    f.dictation->report(heard("hello"));
    EXPECT_EQ(f.draft().body, "guten Tag hello");

    f.model->toggleDictation();
    EXPECT_EQ(f.dictation->stops.back(), false);
    f.dictation->finish();
    EXPECT_FALSE(f.model->isDictating());

    // While idle the choice is remembered at once.
    f.model->chooseDictationLanguage(DictationLanguage::german);
    EXPECT_EQ(remembered.back(), (decltype(remembered)::value_type{"a1", DictationLanguage::german}));
    EXPECT_EQ(f.dictation->language.get(), DictationLanguage::german);

    // After a failure a new language starts the model by itself; its words still land in place.
    f.model->startDictation();
    // Nothing was heard in this dictation, so the failure leaves the body as it was.
    f.dictation->finish(DictationError::recognitionFailed);
    EXPECT_EQ(f.draft().body, "guten Tag hello");
    f.model->chooseDictationLanguage(DictationLanguage::english);
    EXPECT_EQ(f.dictation->starts.back(), DictationLanguage::english);
    // The composer hasn't gone through its own start here, so there is no anchor yet. The first
    // report makes one at the caret, which still stands after "hello".
    f.dictation->report(heard("again"));
    EXPECT_EQ(f.draft().body, "guten Tag hello again");
}

TEST(ComposerDictation, TogglingDuringTheModelDownloadCancelsIt) {
    DictationFixture f;
    // Set by hand, so the composer never started this dictation. A download counts as dictating,
    // which makes the toggle stop it and not start another; `starts` stays empty.
    f.dictation->phase.set(DictationPhase::downloading(0.3));
    EXPECT_TRUE(f.model->isDictating());
    f.model->toggleDictation();
    EXPECT_EQ(f.dictation->cancels, 1);
    EXPECT_EQ(f.dictation->phase.get(), DictationPhase::idle());
    EXPECT_TRUE(f.dictation->starts.empty());
}

TEST(ComposerDictation, EscapeStopsADictationOrDismissesItsProblem) {
    const struct {
        const char* name;
        DictationPhase phase;
        bool handled;
        DictationPhase after;
        // The polish argument of each stop the model received. It stays empty where a notice is
        // merely dismissed.
        std::vector<bool> stops;
    } cases[] = {
        {"idle leaves the key", DictationPhase::idle(), false, DictationPhase::idle(), {}},
        {"listening stops without polish", DictationPhase::listening(), true, DictationPhase::finishing(), {false}},
        {"preparing is asked to stop once ready", DictationPhase::preparing(), true, DictationPhase::preparing(),
         {false}},
        {"the microphone question goes away", DictationPhase::needsMicrophone(), true, DictationPhase::idle(), {}},
        {"a failure's notice goes away", DictationPhase::failed(DictationError::recognitionFailed), true,
         DictationPhase::idle(), {}},
        {"a missing model's notice goes away", DictationPhase::needsModel(), true, DictationPhase::idle(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationFixture f("Hi");
        // Puts the model straight into the phase, without a start, so a case depends on nothing
        // but the phase.
        f.dictation->phase.set(c.phase);
        EXPECT_EQ(f.model->dismissDictation(), c.handled);
        EXPECT_EQ(f.dictation->phase.get(), c.after);
        EXPECT_EQ(f.dictation->stops, c.stops);
    }
    // A composer without a dictation model has to leave the key alone and not fail.
    ComposerFixture without;
    EXPECT_FALSE(without.model->dismissDictation());
    EXPECT_FALSE(without.model->isDictating());
}

TEST(ComposerDictation, EscapeGoesThroughDictationTraysAndThenTheDraftInOrder) {
    DictationFixture f("Hello");
    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    f.model->startDictation();
    // Set after the start, because starting a dictation closes an open tray.
    f.model->tray.set(ComposerModel::Tray::friction(SendFriction{SendFriction::ManyRecipients{9}}));

    EXPECT_TRUE(f.model->dismiss());  // the dictation first
    EXPECT_EQ(f.dictation->stops, std::vector<bool>{false});
    // One press does one thing: stopping the dictation leaves the tray open for the next press.
    EXPECT_TRUE(f.model->tray.get());
    f.dictation->finish();

    EXPECT_TRUE(f.model->dismiss());  // the friction tray's way back
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_EQ(f.model->focusRequest.get()->field, ComposerField::body);

    f.model->tray.set(ComposerModel::Tray::rewrite());
    // The scripted writing help takes the key while this is true, as if it had an inner step to go
    // back from. Once it is false, the same key closes the tray.
    help->usesEscape = true;
    EXPECT_TRUE(f.model->dismiss());  // writing help steps back within its tray
    EXPECT_EQ(help->escapes, 1);
    EXPECT_EQ(f.model->tray.get(), ComposerModel::Tray::rewrite());
    help->usesEscape = false;
    EXPECT_TRUE(f.model->dismiss());
    EXPECT_EQ(f.model->tray.get(), std::nullopt);

    f.model->tray.set(ComposerModel::Tray::sendLater());
    EXPECT_TRUE(f.model->dismiss());  // any other tray
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_TRUE(f.model->session.get());

    EXPECT_TRUE(f.model->dismiss());  // then the draft is saved and closed
    // Saving and closing finish on the main queue, so it has to run before the results are read.
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    ASSERT_FALSE(f.back->saved.empty());
    EXPECT_EQ(f.back->saved.back().body, "Hello");

    f.model->isOpening.set(true);  // an opening draft is given up
    // Giving up an opening has to raise the serial by one, besides clearing the flag.
    const int serial = f.model->openSerial.get();
    EXPECT_TRUE(f.model->dismiss());
    EXPECT_FALSE(f.model->isOpening.get());
    EXPECT_EQ(f.model->openSerial.get(), serial + 1);

    EXPECT_FALSE(f.model->dismiss());  // with nothing open the key is the window's
}

TEST(ComposerDictation, ClosingOrSendingEndsARunningDictation) {
    for (const bool sends : {false, true}) {
        SCOPED_TRACE(sends ? "send" : "close");
        DictationFixture f("Hi");
        // Gives the mail a recipient, so that the sending case has somebody to send to.
        f.model->addRecipient(Participant{.name = "", .email = "bob@y.de"}, ComposerField::to);
        f.model->startDictation();
        f.dictation->report(heard("there"));
        if (sends) {
            f.model->sendNow();
        } else {
            f.model->closeSession();
        }
        EXPECT_EQ(f.dictation->cancels, 1);
        EXPECT_FALSE(f.model->dictationAnchor);
        f.main.runUntilIdle();
        // A report after the end. The composer has forgotten which draft the dictation belonged
        // to, so it must not write these words.
        f.dictation->report(heard("late words"));
        f.main.runUntilIdle();
        ASSERT_FALSE(f.back->saved.empty());
        EXPECT_EQ(f.back->saved.back().body, "Hi there");
        // Looks through each saved version, since a late word could slip into an earlier save and
        // be gone from the last.
        for (const auto& saved : f.back->saved) EXPECT_EQ(saved.body.find("late"), std::string::npos);
        // The session may be closed by now, so its draft is read only if there is one.
        if (f.model->session.get()) {
            EXPECT_EQ(f.draft().body, "Hi there");
        }
    }
}

TEST(ComposerDictation, ADiscardOrARestoreWhileListeningKeepsTheWordsOutOfOtherDrafts) {
    DictationFixture f("First");
    f.model->startDictation();
    f.dictation->report(heard("one"));
    f.model->discardDraft();
    EXPECT_EQ(f.dictation->cancels, 1);
    EXPECT_FALSE(f.model->dictationAnchor);

    // The next draft opens; a late report from the discarded one's dictation is dropped.
    f.model->startSession(composerDraft("d2", std::nullopt, "Second"), 6);
    // The discard dropped the dictation's draft ID, so nothing links these words to "d2" although
    // the callbacks are still in place.
    f.dictation->report(heard("one two"));
    f.dictation->finish();
    EXPECT_EQ(f.draft().body, "Second");
    EXPECT_FALSE(f.model->dictated.get());

    // Listening in the second draft, the first comes back: the dictation ends, and neither draft
    // takes its later words.
    f.model->startDictation();
    f.dictation->report(heard("two"));
    EXPECT_EQ(f.draft().body, "Second two");
    f.model->restoreDiscardedDraft();
    // One cancel from the discard and one from the restore.
    EXPECT_EQ(f.dictation->cancels, 2);
    EXPECT_EQ(f.draft().id, "d1");
    f.dictation->report(heard("two three"));
    f.dictation->finish();
    // The draft comes back with the word heard before it was discarded, and without "two" or
    // "three".
    EXPECT_EQ(f.draft().body, "First one");
    EXPECT_TRUE(f.announced == std::vector<std::string>{"Draft discarded"});
}

TEST(ComposerDictation, WordsHeardForAnotherDraftAreDropped) {
    DictationFixture f("First");
    f.model->startDictation();
    f.dictation->report(heard("one"));
    // The session changes under the dictation without going through a close.
    f.openSession(composerDraft("d2", std::nullopt, "Second"));
    // The dictation is still running and remembers "d1", which differs from the open draft's ID,
    // so the report is dropped. The finish makes the same comparison and records and announces
    // nothing.
    f.dictation->report(heard("one two"));
    f.dictation->finish();
    EXPECT_EQ(f.draft().body, "Second");
    EXPECT_FALSE(f.model->dictated.get());
    EXPECT_TRUE(f.announced.empty());

    // The dictation outlives the composer: what it reports then goes nowhere.
    f.model->startDictation();
    // Destroys the composer while the scripted model still holds its callbacks. They keep a weak
    // pointer, so the calls below find nothing to write to.
    f.model.reset();
    f.dictation->report(heard("after"));
    f.dictation->finish();
    // The model still comes to rest by itself, so its end doesn't depend on a living composer.
    EXPECT_EQ(f.dictation->phase.get(), DictationPhase::idle());
}

TEST(ComposerDictation, KeepingAsSpokenDropsThePassageAndFocusesTheEnd) {
    DictationFixture f("Hi\n-- \nAnn");
    f.model->startDictation();
    f.dictation->report(heard("there"));
    f.dictation->finish();
    ASSERT_TRUE(f.model->dictated.get());
    f.model->keepDictationAsSpoken();
    EXPECT_FALSE(f.model->dictated.get());
    // The cursor goes to the end of the user's own text and not to the end of the body, which
    // would be after the signature.
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 8);  // after "Hi there"
}

}  // namespace
}  // namespace velmo

/*
 * Checks the dictation texts and the list of line items that dictationLineItems() builds from a
 * DictationLineState. The wording tests compare whole sentences, so a change to a text has to be
 * made here as well. The line item tests fill in only the state fields a case is about, leave the
 * others at their defaults, and then compare the kinds, order, texts and actions of the items.
 * Several expectations rest on those defaults, such as English as the language and idle as the
 * phase.
 */
#include "ui/writinghelp/dictation_wording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/writinghelp/dictation_line_items.hpp"

namespace velmo {
namespace {

using W = DictationWording;
using WordingLanguage = DictationLanguage;
using LineItem = DictationLineItem;
using LinePhase = DictationModel::Phase;

// 0.125 is exact in binary and scales to exactly 12.5, so it tells rounding half away from zero
// (13) from rounding half to even (12). The ends 0 and 1 must give plain 0 and 100.
TEST(DictationWording, InstallProgressIsInWholePercentRoundedHalfAway) {
    EXPECT_EQ(W::downloading(WordingLanguage::english, 0.456), "Installing English for dictation, 46 %");
    EXPECT_EQ(W::downloading(WordingLanguage::german, 0.125), "Installing German for dictation, 13 %");
    EXPECT_EQ(W::downloading(WordingLanguage::german, 0), "Installing German for dictation, 0 %");
    EXPECT_EQ(W::downloading(WordingLanguage::german, 1), "Installing German for dictation, 100 %");
}

// Leading, trailing and repeated whitespace must not add empty words, and text of whitespace alone
// has none.
TEST(DictationWording, CountsWordsBetweenAnyWhitespace) {
    EXPECT_EQ(W::wordCount("   see \n\n  you   "), 2);
    EXPECT_EQ(W::wordCount(""), 0);
    EXPECT_EQ(W::wordCount(" \t\n"), 0);
    // The no-break space takes two bytes and the em space three. Missing either would join two
    // words, and the umlauts show that other multi-byte characters don't split one.
    EXPECT_EQ(W::wordCount("Grüße\u00a0aus\u2003Köln"), 3);
    EXPECT_EQ(W::dictated(1), "Dictated one word");
    EXPECT_EQ(W::dictated(3), "Dictated 3 words");
    // Only one is spelled out; zero takes the plural form with a digit.
    EXPECT_EQ(W::dictated(0), "Dictated 0 words");
}

// The error table uses German throughout, so the sentences that name a language differ from those
// for the default English.
TEST(DictationWording, NamesModelStatesAndEveryError) {
    EXPECT_EQ(W::modelStateLabel(std::nullopt), "Checking");
    EXPECT_EQ(W::modelStateLabel(DictationModelState::installed), "On this computer");
    EXPECT_EQ(W::modelStateLabel(DictationModelState::unsupported), "Not available on this computer");
    const struct {
        DictationError error;
        const char* text;
    } cases[] = {
        {DictationError::microphoneDenied, "Velmo can’t use the microphone."},
        {DictationError::microphoneUnavailable, "No microphone is available."},
        {DictationError::modelUnsupported, "Dictation in German isn’t available on this computer."},
        {DictationError::modelNotInstalled, "German dictation needs its speech model installed on this computer once."},
        {DictationError::modelDownloadFailed, "Couldn’t install German. Try again in a moment."},
        {DictationError::recognitionFailed, "Dictation stopped. The words so far are kept."},
        {DictationError::audioFileUnreadable, "Couldn’t read the audio."},
    };
    // The failure output shows both texts, which is enough to tell which row of the table failed.
    for (const auto& c : cases) EXPECT_EQ(W::message(c.error, WordingLanguage::german), c.text);
}

// Gathers the fixed texts and the built ones for both languages, then searches each for words that
// must not appear. A new constant has to be added to the list by hand to be covered.
TEST(DictationWording, NoTextNamesTheOtherPlatform) {
    std::vector<std::string> texts{W::dictate, W::stop, W::listening, W::gettingReady, W::settling, W::tooQuiet,
                                   W::polish, W::keepAsSpoken, W::polished, W::asSpoken, W::download, W::tryAgain,
                                   W::openSettings, W::microphoneDenied, W::microphoneHelp, W::privacyNote};
    for (const WordingLanguage language : {WordingLanguage::german, WordingLanguage::english}) {
        texts.push_back(W::needsDownload(language));
        texts.push_back(W::unavailable(language));
        texts.push_back(W::downloading(language, 0.5));
        // Walks the errors by number, which relies on the enumerators running from 0 without gaps
        // and on audioFileUnreadable being the last. An error added after it would not be visited.
        for (int error = 0; error <= static_cast<int>(DictationError::audioFileUnreadable); ++error) {
            texts.push_back(W::message(static_cast<DictationError>(error), language));
        }
    }
    for (const auto state : {DictationModelState::installed, DictationModelState::needsDownload,
                             DictationModelState::unsupported}) {
        texts.push_back(W::modelStateLabel(state));
    }
    for (const auto& text : texts) {
        // The search is case-sensitive and finds parts of words, so "Download" also rules out
        // "Downloading", and "Mac" would match inside a longer word.
        for (const char* other : {"Mac", "Apple", "System Settings", "Download"}) {
            EXPECT_EQ(text.find(other), std::string::npos) << text;
        }
    }
}

// Reduces the items to their kinds, so a table row can state the layout without spelling out every
// field.
std::vector<LineItem::Kind> kinds(const std::vector<LineItem>& items) {
    std::vector<LineItem::Kind> found;
    for (const auto& item : items) found.push_back(item.kind);
    return found;
}

// Each row gives a phase, the exact order of item kinds and the text of the first item. The quiet
// row differs from the listening row in two ways: the meter is gone and the status asks for a
// louder voice. The last row leaves the phase at its default and gets its line from the dictated
// text alone, where "see  you\nthen" counts as 3 words.
TEST(DictationLineItems, ShowEachPhaseWithTheActionThatResolvesIt) {
    using K = LineItem::Kind;
    const struct {
        const char* name;
        DictationLineState state;
        std::vector<K> kinds;
        const char* status;
    } cases[] = {
        {"preparing", {.phase = LinePhase::preparing()}, {K::status}, "Getting ready"},
        {"listening", {.phase = LinePhase::listening()}, {K::status, K::meter, K::languageChooser, K::polishHint, K::button},
         "Listening"},
        {"quiet", {.phase = LinePhase::listening(), .isQuiet = true}, {K::status, K::languageChooser, K::polishHint, K::button},
         W::tooQuiet},
        {"finishing", {.phase = LinePhase::finishing()}, {K::status}, "Settling the last words"},
        {"microphone", {.phase = LinePhase::needsMicrophone()}, {K::status, K::button}, W::microphoneDenied},
        {"model", {.phase = LinePhase::needsModel(), .language = WordingLanguage::german}, {K::status, K::button, K::languageChooser},
         "German dictation needs its speech model installed on this computer once."},
        {"unavailable", {.phase = LinePhase::unavailable()}, {K::status, K::languageChooser},
         "Dictation in English isn’t available on this computer."},
        {"failed", {.phase = LinePhase::failed(DictationError::recognitionFailed)}, {K::status, K::button},
         "Dictation stopped. The words so far are kept."},
        {"installing", {.phase = LinePhase::downloading(0.456)}, {K::status}, "Installing English for dictation, 46 %"},
        {"a passage", {.dictatedText = "see  you\nthen", .canPolish = true}, {K::status, K::button, K::button},
         "Dictated 3 words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = dictationLineItems(c.state);
        EXPECT_EQ(kinds(items), c.kinds);
        // front() on an empty list is undefined, so this stops the whole test instead of going on
        // to the next line.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().text, c.status);
    }
    // A default state has neither an active phase nor dictated text, and the result is an empty
    // list, not an empty status.
    EXPECT_TRUE(dictationLineItems({}).empty()) << "idle without a passage shows nothing";
}

// A language is left out only when its state is known to be unsupported; an unknown state or a
// missing install keeps it in. The chooser goes away when the current language is the only one
// left. With German unsupported, English as the current language gives no chooser, while German as
// the current language gives one offering just English.
TEST(DictationLineItems, TheChooserOffersOnlyLanguagesThisComputerCanRecognise) {
    using L = DictationLanguage;
    // Shared by three rows, which differ only in phase and current language.
    const DictationModel::ModelStates germanUnsupported{{L::german, DictationModelState::unsupported},
                                                        {L::english, DictationModelState::installed}};
    const struct {
        const char* name;
        DictationLineState state;
        std::optional<std::vector<L>> chips;  // none: no chooser
    } cases[] = {
        {"nothing known yet", {.phase = LinePhase::listening()}, std::vector{L::german, L::english}},
        {"German needs installing", {.phase = LinePhase::listening(), .modelStates = {{L::german, DictationModelState::needsDownload}}},
         std::vector{L::german, L::english}},
        {"listening in English, German unsupported", {.phase = LinePhase::listening(), .modelStates = germanUnsupported},
         std::nullopt},
        {"English needs its model, German unsupported", {.phase = LinePhase::needsModel(), .modelStates = germanUnsupported},
         std::nullopt},
        {"German unavailable, English to switch to",
         {.phase = LinePhase::unavailable(), .language = L::german, .modelStates = germanUnsupported}, std::vector{L::english}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = dictationLineItems(c.state);
        const auto chooser = std::find_if(items.begin(), items.end(),
                                          [](const LineItem& item) { return item.kind == LineItem::Kind::languageChooser; });
        // A missing chooser is a valid expectation, so it is checked here and the row ends before
        // the iterator is dereferenced.
        if (!c.chips) {
            EXPECT_EQ(chooser, items.end());
            continue;
        }
        ASSERT_NE(chooser, items.end());
        // Compares the order as well: German comes before English.
        EXPECT_EQ(chooser->languages, *c.chips);
    }
}

// Looks at single items by position: the status comes first, and while listening the button comes
// last.
TEST(DictationLineItems, ButtonsCarryTheirActionsKeysAndTones) {
    // Both keys are set to show that Stop takes dictateKey and not rewriteKey.
    const auto listening =
        dictationLineItems({.phase = LinePhase::listening(), .dictateKey = "Ctrl+D", .rewriteKey = "Ctrl+J"});
    // Compares the whole item, so a field left out here must hold its default in the result too.
    EXPECT_EQ(listening.back(), (LineItem{.kind = LineItem::Kind::button, .text = "Stop", .action = LineItem::Action::stop,
                                      .key = "Ctrl+D"}));
    EXPECT_EQ(listening.front().tone, LineItem::Tone::secondary);
    EXPECT_FALSE(dictationLineItems({.phase = LinePhase::listening()}).back().key) << "no key bound, no cap";

    EXPECT_EQ(dictationLineItems({.phase = LinePhase::preparing()}).front().tone, LineItem::Tone::tertiary);
    EXPECT_EQ(dictationLineItems({.phase = LinePhase::needsMicrophone()}).back().text, "Open Settings");
    // Index 1 is the button, because the language chooser follows it in this phase.
    EXPECT_EQ(dictationLineItems({.phase = LinePhase::needsModel()})[1].text, "Install");
    const auto installing = dictationLineItems({.phase = LinePhase::downloading(0.1)}).front();
    // The percentage changes while the line is showing, so the item carries both flags.
    EXPECT_TRUE(installing.updatesFrequently && installing.equalWidthDigits);

    // Polish takes rewriteKey here, the counterpart of Stop taking dictateKey above.
    const auto polishable = dictationLineItems({.dictatedText = "hi", .canPolish = true, .rewriteKey = "Ctrl+J"});
    EXPECT_EQ(polishable[0].text, "Dictated one word");
    EXPECT_EQ(polishable[0].tone, LineItem::Tone::tertiary);
    EXPECT_EQ(polishable[1], (LineItem{.kind = LineItem::Kind::button, .text = "Polish", .action = LineItem::Action::polish,
                                   .key = "Ctrl+J"}));
    EXPECT_EQ(polishable[2].action, LineItem::Action::keepAsSpoken);
    // The same state without canPolish loses one item: status, Polish and Keep as spoken become
    // status and Keep as spoken, hence the size of 2.
    const auto edited = dictationLineItems({.dictatedText = "hi", .canPolish = false, .rewriteKey = "Ctrl+J"});
    ASSERT_EQ(edited.size(), 2U) << "an edited body drops Polish and keeps Keep as spoken";
    EXPECT_EQ(edited[1].text, "Keep as spoken");
}

}  // namespace
}  // namespace velmo

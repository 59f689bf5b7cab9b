/*
 * Checks the language choice, the reading of the environment, the names and JSON form of a
 * language, and the folding of updates into a transcript. Most tests walk a table of cases, and
 * the environment is a map handed in through a lambda, so results do not depend on the process
 * running them. The transcript tests build values directly where they check joining, and through
 * apply where they check folding.
 */
#include "core/dictation/dictation_values.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(DictationLanguage, TakesTheFirstPreferredLanguageDictationSpeaks) {
    struct Case {
        std::vector<std::string> preferred;
        DictationLanguage expected;
    };
    // An empty list and one with no known language both fall back to English. An unknown entry is
    // otherwise just skipped: "fr-FR" is passed over and "de-CH" decides before "en-US" is
    // reached. "DE_de.UTF-8" needs both the cut at the underscore and the lower-casing.
    const Case cases[] = {
        {{}, DictationLanguage::english},
        {{"fr_FR", "it"}, DictationLanguage::english},
        {{"fr-FR", "de-CH", "en-US"}, DictationLanguage::german},
        {{"DE_de.UTF-8"}, DictationLanguage::german},
        {{"de@euro"}, DictationLanguage::german},
        {{"en_GB", "de"}, DictationLanguage::english},
        {{"deu", "den", "de"}, DictationLanguage::german},  // a code is whole, not a prefix
    };
    // The rows have no names, so a failure prints the list of identifiers instead.
    for (const auto& c : cases) EXPECT_EQ(dictationLanguage(c.preferred), c.expected) << ::testing::PrintToString(c.preferred);
}

TEST(DictationLanguage, ReadsTheLanguageListBeforeTheFirstLocaleSet) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing set", {}, {}},
        {"the list, empty entries dropped, then the locale",
         {{"LANGUAGE", "fr_FR::de"}, {"LANG", "it_IT.UTF-8"}},
         {"fr_FR", "de", "it_IT.UTF-8"}},
        {"LC_ALL before LC_MESSAGES before LANG",
         {{"LC_ALL", "de_AT"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_GB"}},
         {"de_AT"}},
        {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}}, {"fr_FR"}},
        {"the C locale", {{"LANG", "C"}}, {"C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells a missing key, which gives nullopt, from a key with an empty value, which the
        // empty LC_ALL case needs.
        const auto languages = preferredLanguages([&](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(languages, c.expected);
    }
}

TEST(DictationLanguage, NamesAndCodesEachLanguage) {
    EXPECT_EQ(rawValue(DictationLanguage::german), "de");
    EXPECT_EQ(localeIdentifier(DictationLanguage::german), "de_DE");
    EXPECT_EQ(displayName(DictationLanguage::german), "German");
    EXPECT_EQ(shortName(DictationLanguage::english), "EN");
    EXPECT_EQ(nlohmann::json(DictationLanguage::english), "en");
    EXPECT_EQ(nlohmann::json("de").get<DictationLanguage>(), DictationLanguage::german);
    // Reading an unknown code must throw rather than fall back to English, unlike
    // dictationLanguage. The cast discards the value, as only the exception matters.
    EXPECT_THROW((void)nlohmann::json("fr").get<DictationLanguage>(), std::exception);
    // Raw values match by exact case, which is why dictationLanguage lower-cases a code before the
    // lookup.
    EXPECT_FALSE(fromRaw<DictationLanguage>("EN"));
}

TEST(DictationTranscript, JoinsItsPartsWithOneSpace) {
    struct Case {
        DictationTranscript transcript;
        std::string text;
        bool isBlank;
    };
    const Case cases[] = {
        {{"", ""}, "", true},
        {{"see you", ""}, "see you", false},
        {{"", "at ten"}, "at ten", false},
        {{"see you", "at ten"}, "see you at ten", false},
        {{" ", "\n"}, "  \n", true},
        {{"", "\u2003"}, "\u2003", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.transcript.text(), c.text);
        EXPECT_EQ(c.transcript.isBlank(), c.isBlank) << c.text;
    }
}

TEST(DictationTranscript, FoldsEachUpdateIntoNormalizedWords) {
    using Update = RecognitionUpdate;
    const struct {
        const char* name;
        std::vector<Update> updates;
        DictationTranscript folded;
    } cases[] = {
        {"a volatile update's words get single spaces", {Update::makeVolatile("a   b ")}, {"", "a b"}},
        {"a volatile update replaces the last",
         {Update::makeVolatile("see"), Update::makeVolatile("see you")},
         {"", "see you"}},
        {"a final update moves its own text and empties the volatile",
         {Update::makeVolatile("a   b "), Update::makeFinal(" a\tb\n")},
         {"a b", ""}},
        {"finals are appended with one space",
         {Update::makeFinal("see you"), Update::makeFinal("at ten")},
         {"see you at ten", ""}},
        {"a blank final empties the volatile and keeps the final",
         {Update::makeFinal("see"), Update::makeVolatile("you"), Update::makeFinal(" \u2003 ")},
         {"see", ""}},
        {"a volatile update leaves the final",
         {Update::makeFinal("see"), Update::makeVolatile(" you ")},
         {"see", "you"}},
        {"a blank volatile is empty", {Update::makeVolatile("   ")}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DictationTranscript transcript;
        // Only the state after the last update is compared, so a row that cares about a step in
        // between has to end there.
        for (const auto& update : c.updates) transcript.apply(update);
        EXPECT_EQ(transcript, c.folded);
    }
}

TEST(DictationTranscript, SettlesItsVolatileWordsAndConfirmsOnlyTheFinal) {
    DictationTranscript transcript;
    transcript.apply(RecognitionUpdate::makeFinal("Thursday"));
    transcript.apply(RecognitionUpdate::makeVolatile("works  fine"));
    // settled returns a new transcript and leaves this one alone, so the confirmed check below
    // still starts from "Thursday" with volatile words pending. The double space in "works  fine"
    // was already reduced by apply.
    EXPECT_EQ(transcript.settled(), (DictationTranscript{"Thursday works fine", ""}));
    EXPECT_EQ(transcript.confirmed(), (DictationTranscript{"Thursday", ""}));
    // With no final words the volatile ones stand alone, without a leading space.
    EXPECT_EQ((DictationTranscript{"", "only volatile"}).settled(), (DictationTranscript{"only volatile", ""}));
    EXPECT_EQ(DictationTranscript{}.settled(), DictationTranscript{});
}

}  // namespace
}  // namespace velmo

#include "ui/settings/writing_help_settings.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

using NoteTarget = WritingNotesEditor::Target;
using AccessoryPhase = ToneProfileModel::Phase;

const AccountSummary kNamed{.id = "a1", .email = "ann@example.com", .shortName = "Work"};
const AccountSummary kUnnamed{.id = "a2", .email = "bob@example.com"};
const SpaceSummary kSpace{.id = "s1", .name = "Family"};
const SpaceSummary kOtherSpace{.id = "s2", .name = "Travel"};

TEST(WritingNoteTargets, AccountsByShortNameOrAddressThenSpacesInTheirOrders) {
    EXPECT_EQ(writingNoteTargets({kNamed}, {}), (std::vector<NoteTarget>{{WritingNoteLevel::account("a1"), "Work"}}));
    EXPECT_EQ(writingNoteTargets({kUnnamed}, {}),
              (std::vector<NoteTarget>{{WritingNoteLevel::account("a2"), "bob@example.com"}}));
    EXPECT_EQ(writingNoteTargets({kUnnamed, kNamed}, {kOtherSpace, kSpace}),
              (std::vector<NoteTarget>{{WritingNoteLevel::account("a2"), "bob@example.com"},
                                   {WritingNoteLevel::account("a1"), "Work"},
                                   {WritingNoteLevel::space("s2"), "Travel"},
                                   {WritingNoteLevel::space("s1"), "Family"}}));
    EXPECT_TRUE(writingNoteTargets({}, {}).empty());
}

// The section reloads its editor with the targets of now, selecting what was selected.
TEST(WritingNoteTargets, ANewSpaceComesLastKeepingTheChoiceAndRemovingTheChosenOneChoosesTheFirst) {
    ManualMainExecutor main;
    const auto editor = WritingNotesEditor::make(nullptr, WritingNotesEditor::kBriefDelay, main.executor());
    const auto reload = [&](const std::vector<AccountSummary>& accounts, const std::vector<SpaceSummary>& spaces) {
        main.run(editor->load(writingNoteTargets(accounts, spaces), false, editor->selected.get()));
    };
    reload({kNamed, kUnnamed}, {});
    EXPECT_EQ(editor->selected.get(), WritingNoteLevel::account("a1"));
    editor->select(WritingNoteLevel::account("a2"));
    reload({kNamed, kUnnamed}, {kSpace});
    EXPECT_EQ(editor->targets->back(), (NoteTarget{WritingNoteLevel::space("s1"), "Family"}));
    EXPECT_EQ(editor->selected.get(), WritingNoteLevel::account("a2"));
    reload({kNamed}, {kSpace});
    EXPECT_EQ(editor->selected.get(), WritingNoteLevel::account("a1"));
    main.runUntilNoWork();
}

TEST(DictationModelLine, ARunningInstallOutranksAFailedOneWhichOutranksTheKnownStateWhichOutranksChecking) {
    using enum DictationLanguage;
    const DictationModel::ModelStates states{{german, DictationModelState::needsDownload}};
    const std::map<DictationLanguage, double> none;
    EXPECT_EQ(dictationModelLine(english, none, {}, states), "Checking");
    EXPECT_EQ(dictationModelLine(german, none, {}, states), "Installs once, when you first dictate");
    EXPECT_EQ(dictationModelLine(german, none, {german}, states), "Couldn\u2019t install German. Try again in a moment.");
    EXPECT_EQ(dictationModelLine(german, {{german, 0.426}}, {german}, states), "Installing German for dictation, 43 %");
    EXPECT_EQ(dictationModelLine(english, none, {}, {{english, DictationModelState::installed}}), "On this computer");
    EXPECT_EQ(dictationModelLine(german, none, {}, {{german, DictationModelState::unsupported}}),
              "Not available on this computer");
}

TEST(DictationModelLine, InstallIsOfferedOnlyForAModelThatNeedsItWhileNoInstallRuns) {
    using enum DictationLanguage;
    const DictationModel::ModelStates states{{german, DictationModelState::needsDownload},
                                             {english, DictationModelState::installed}};
    EXPECT_TRUE(offersModelInstall(german, {}, states));
    EXPECT_FALSE(offersModelInstall(german, {{german, 0.1}}, states));
    EXPECT_FALSE(offersModelInstall(english, {}, states));
    EXPECT_FALSE(offersModelInstall(german, {}, {}));
    EXPECT_EQ(WritingHelpSettingsWording::installLabel(german), "Install German for dictation");
}

class ToneAccessoryPlanTest : public ::testing::Test {
protected:
    ManualMainExecutor main;
    std::shared_ptr<ToneProfileModel> tone = ToneProfileModel::make(nullptr, nullptr, nullptr, main.executor());
    Calendar calendar = Calendar::current("en_US");
    Locale locale = *Locale::named("en_US");

    [[nodiscard]] ToneAccessoryPlan plan() const { return toneAccessoryPlan(*tone, kNamed, calendar, locale); }
    void store(std::string text, std::optional<Timestamp> learnedAt, std::int64_t samples) {
        tone->profiles.edit([&](auto& profiles) {
            profiles["a1"] = ToneProfile{.accountID = "a1", .text = std::move(text), .learnedAt = learnedAt,
                                         .sampleCount = samples};
        });
    }
};

TEST_F(ToneAccessoryPlanTest, WithoutSamplesLearningIsOfferedDisabledAndOneSampleEnablesIt) {
    ToneAccessoryPlan without = plan();
    EXPECT_EQ(without.sampleLine, "Needs sent mail on this computer. Nothing is sent.");
    EXPECT_TRUE(without.showsLearn);
    EXPECT_FALSE(without.learnEnabled);
    EXPECT_EQ(without.learnLabel, "Learn my tone for ann@example.com");
    EXPECT_FALSE(without.showsDelete);
    EXPECT_FALSE(without.learnedLine);
    tone->sampleCounts.set({{"a1", 1}});
    const ToneAccessoryPlan one = plan();
    EXPECT_TRUE(one.learnEnabled);
    EXPECT_EQ(one.sampleLine, "Sends your last sent mail, without quotes or addresses, to Anthropic once.");
}

TEST_F(ToneAccessoryPlanTest, ALearnedProfileShowsItsLineAndDeleteButAProfileOfSpacesShowsNeither) {
    store("Short and warm.", Timestamp{1767052800000}, 12);
    const ToneAccessoryPlan learned = plan();
    ASSERT_TRUE(learned.learnedLine);
    EXPECT_NE(learned.learnedLine->find("from 12 mails"), std::string::npos) << *learned.learnedLine;
    EXPECT_TRUE(learned.showsDelete);
    EXPECT_EQ(learned.deleteLabel, "Delete the tone profile of ann@example.com");
    store("   ", Timestamp{1767052800000}, 12);
    const ToneAccessoryPlan blank = plan();
    EXPECT_FALSE(blank.learnedLine);
    EXPECT_FALSE(blank.showsDelete);
    // Written by hand: no learned line, but it can be deleted.
    store("Plain.", std::nullopt, 0);
    EXPECT_FALSE(plan().learnedLine);
    EXPECT_TRUE(plan().showsDelete);
}

TEST_F(ToneAccessoryPlanTest, WhileLearningTheReadingLineReplacesBothButtonsAndAFailureShowsUnderThem) {
    store("Short and warm.", Timestamp{1767052800000}, 3);
    tone->sampleCounts.set({{"a1", 3}});
    tone->phases.set({{"a1", AccessoryPhase::learning(0)}});
    const ToneAccessoryPlan reading = plan();
    EXPECT_EQ(reading.readingLine, "Reading your mails");
    EXPECT_FALSE(reading.showsLearn);
    EXPECT_FALSE(reading.showsDelete);
    EXPECT_FALSE(reading.failure);
    tone->phases.set({{"a1", AccessoryPhase::learning(120)}});
    EXPECT_EQ(plan().readingLine, "Reading your mails, 120 characters so far");
    tone->phases.set({{"a1", AccessoryPhase::nothingToLearn()}});
    const ToneAccessoryPlan failed = plan();
    EXPECT_FALSE(failed.readingLine);
    EXPECT_TRUE(failed.showsLearn);
    EXPECT_TRUE(failed.learnEnabled);
    EXPECT_EQ(failed.failure, "No sent mail with your own words is on this computer yet.");
    tone->phases.set({});
    tone->notices.set({{"a1", "Couldn\u2019t delete the tone profile. Try again."}});
    EXPECT_EQ(plan().failure, "Couldn\u2019t delete the tone profile. Try again.");
}

}  // namespace
}  // namespace velmo

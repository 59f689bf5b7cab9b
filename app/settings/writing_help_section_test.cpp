/*
 * Checks the writing-help section and the dictation and tone settings against in-memory stores, so
 * that no keyring or disk is involved. Tasks run on a manual executor: what a section spawns waits
 * until the test runs it, which lets a test look at the state before and after a load or save.
 * Tests that need real mapping or sizes put the widgets in a window and turn the GTK main loop
 * until the layout is there. The last test runs in a process set up for accessibility checks and
 * builds its own objects instead of using the fixture.
 */
#include "app/settings/writing_help_section.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <iostream>
#include <memory>
#include <unordered_map>

#include "app/debug/layout_walk.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/settings/dictation_tone_settings.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/capped_width.hpp"
#include "app/writinghelp/writing_notes_form.hpp"
#include "core/assist/in_memory_assist_key_store.hpp"
#include "core/assist/writing_notes_store.hpp"
#include "core/dictation/consent_microphone_access.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/writinghelp/dictation_model.hpp"

namespace velmo {
namespace {

// Has no short name. Its id "a1" is the key under which the tests look up notes, chips and the
// dictation language.
const AccountSummary kSectionAccount{.id = "a1", .email = "ann@example.com"};

// Notes kept in a map, every write seen at once.
class KeptNotes final : public WritingNotesStore {
public:
    asio::awaitable<std::optional<WritingNote>> note(WritingNoteLevel level) override {
        const auto found = stored.find(level);
        // A level without a note gives nullopt, not an empty note.
        co_return found == stored.end() ? std::nullopt : std::optional<WritingNote>(found->second);
    }
    asio::awaitable<void> setNote(WritingNote note, WritingNoteLevel level) override {
        // Replaces a note already stored for the level.
        stored.insert_or_assign(std::move(level), std::move(note));
        co_return;
    }
    asio::awaitable<void> deleteNote(WritingNoteLevel level) override {
        stored.erase(level);
        co_return;
    }
    asio::awaitable<std::vector<std::string>> tagsInUse() override { co_return std::vector<std::string>{}; }
    AsyncStream<std::monostate> changes() override {
        auto [stream, continuation] = AsyncStream<std::monostate>::make();
        // Finished at once, so a reader of the changes sees the end of the stream instead of
        // waiting for news that never comes.
        continuation.finish();
        // A structured binding is not moved from implicitly on return, so the move is written out.
        return std::move(stream);
    }

    // Public, so that a test can look at what was written without going through a coroutine.
    std::unordered_map<WritingNoteLevel, WritingNote> stored;
};

// Member order matters here: GTK is started before the window is made, and the executor exists
// before the settings model that takes it. Destruction runs the other way round.
struct WritingHelpSectionTest : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<SettingsModel> settings =
        SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    std::shared_ptr<KeptNotes> notes = std::make_shared<KeptNotes>();
    std::shared_ptr<InMemoryAssistKeyStore> key = std::make_shared<InMemoryAssistKeyStore>();
    Gtk::Window window;

    ~WritingHelpSectionTest() override {
        window.unset_child();
        window.destroy();
        // Runs what the test left behind while the stores and the settings model it may use still
        // exist.
        main.runUntilNoWork();
    }

    // Passes no inbox, so the targets for notes come from the accounts alone.
    [[nodiscard]] std::unique_ptr<WritingHelpSection> make() {
        return std::make_unique<WritingHelpSection>(settings,
                                                    WritingHelpSection::Environment{.notesStore = notes, .keyStore = key});
    }
    // Waits for the mapping because a widget that was never mapped sends no unmap signal. The
    // assertion leaves just this helper when it fails, and the test body goes on.
    void present(Gtk::Widget& view) {
        window.set_child(view);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return view.get_mapped(); }));
    }
    // Only for rows that have a detail label, as it is used without a null check.
    [[nodiscard]] static std::string detail(OptionRow& row) { return row.text().detailLabel()->get_text(); }
};

TEST_F(WritingHelpSectionTest, TheSwitchSetsTheDeviceSettingAndFollowsIt) {
    const auto section = make();
    // Taken as the starting point, so the test holds whichever way the setting is by default.
    const bool before = settings->isWritingHelpEnabled();
    EXPECT_EQ(section->promiseLine().get_text(),
              "Sent from this computer to Anthropic with your own API key, only when you ask.");
    gtk_widget_activate(GTK_WIDGET(section->switchRow().control().gobj()));
    EXPECT_EQ(settings->isWritingHelpEnabled(), !before);
    // Set on the model and not by the switch, so the next check passes only if the switch follows
    // the model.
    settings->setWritingHelpEnabled(before);
    EXPECT_EQ(section->switchRow().control().isOn(), before);
}

TEST_F(WritingHelpSectionTest, AKeyIsStoredTrimmedAndLeavesTheFieldWhileAKeyWithASpaceInsideIsRefused) {
    const auto section = make();
    ASSERT_NE(section->keyRow(), nullptr);
    EXPECT_EQ(detail(*section->keyRow()), "No key yet. Writing help needs one.");
    EXPECT_FALSE(section->removeKeyButton()->get_sensitive());

    // The space is inside the key, where trimming cannot remove it.
    section->keyEntry().set_text("sk-te st");
    section->saveKey();
    EXPECT_EQ(key->read(), std::nullopt);
    ASSERT_NE(section->keyFailure(), nullptr);
    EXPECT_EQ(section->keyFailure()->get_text(), "That doesn\u2019t look like an API key.");
    // The refused text is still there to be corrected.
    EXPECT_EQ(section->keyEntry().get_text(), "sk-te st");

    section->keyEntry().set_text("  sk-test-1  ");
    section->saveKey();
    EXPECT_EQ(key->read(), "sk-test-1");
    EXPECT_EQ(section->keyEntry().get_text(), "");
    // The message from the refused key goes away once a good one is stored.
    EXPECT_EQ(section->keyFailure(), nullptr);
    EXPECT_EQ(detail(*section->keyRow()), "A key is saved in this computer\u2019s keyring.");
    EXPECT_TRUE(section->removeKeyButton()->get_sensitive());

    section->removeKey();
    EXPECT_EQ(key->read(), std::nullopt);
    EXPECT_EQ(detail(*section->keyRow()), "No key yet. Writing help needs one.");
}

TEST_F(WritingHelpSectionTest, NotesShowOnlyWithAStoreAndATargetAndABriefIsSavedAtOnceWhenTheyGoOffScreen) {
    const auto section = make();
    // There is a store but no account yet, so there is nothing to write notes for.
    EXPECT_EQ(section->notesModule(), nullptr);
    settings->accounts().set({kSectionAccount});
    // The module appears during the set() call itself, before the executor has run anything.
    ASSERT_NE(section->notesModule(), nullptr);
    // Runs the load that the new account started. Until then the editor has no targets loaded.
    main.runUntilIdle();
    ASSERT_TRUE(section->editor()->isLoaded.get());
    EXPECT_EQ(section->editor()->targets->size(), 1U);
    present(*section);
    section->editor()->setBrief("Keep it short.");
    // The brief is still waiting for its pause to end, so nothing has reached the store.
    EXPECT_TRUE(notes->stored.empty());
    // Leaving the section unmaps the notes well before the brief's pause is over.
    window.unset_child();
    // Unmapping only spawned the save. It runs here.
    main.runUntilIdle();
    // Asserted first, because at() below throws when the note is missing.
    ASSERT_TRUE(notes->stored.contains(WritingNoteLevel::account("a1")));
    EXPECT_EQ(notes->stored.at(WritingNoteLevel::account("a1")).brief, "Keep it short.");
}

TEST_F(WritingHelpSectionTest, WithoutAStoreOnlyTheSwitchModuleShows) {
    WritingHelpSection section(settings, {});
    // With an account present, the missing notes can only come from the missing store.
    settings->accounts().set({kSectionAccount});
    EXPECT_EQ(section.notesModule(), nullptr);
    EXPECT_EQ(section.keyRow(), nullptr);
}

TEST_F(WritingHelpSectionTest, DictationChipsStoreTheLanguageAndTheConsentSwitchTheStoredAnswer) {
    settings->accounts().set({kSectionAccount});
    const auto consent = std::make_shared<InMemoryUserDefaults>();
    DictationToneSettings block(settings, {.dictation = DictationModel::make(nullptr, DictationLanguage::english,
                                                                             main.executor()),
                                           .microphoneConsent = consent});
    const std::vector<StyledButton*> chips = block.chips("a1");
    ASSERT_EQ(chips.size(), 2U);
    // Chip 0 is German and chip 1 is English, as the stored "de" and "en" show.
    g_signal_emit_by_name(chips[0]->button().gobj(), "clicked");
    EXPECT_EQ(settings->device()->dictationLanguages.at("a1"), "de");
    EXPECT_TRUE(block.chips("a1")[0]->isToggled());
    EXPECT_FALSE(block.chips("a1")[1]->isToggled());
    // The chips are asked for again instead of using the first vector, so the test does not depend
    // on the same buttons surviving a change.
    g_signal_emit_by_name(block.chips("a1")[1]->button().gobj(), "clicked");
    EXPECT_EQ(settings->device()->dictationLanguages.at("a1"), "en");
    // No state is known for the German model here, so the row says it is checking and offers no
    // install button.
    EXPECT_EQ(block.languageRow(DictationLanguage::german)->text().detailLabel()->get_text(), "Checking");
    EXPECT_EQ(block.installButton(DictationLanguage::german), nullptr);

    ASSERT_NE(block.microphoneSwitch(), nullptr);
    EXPECT_FALSE(block.microphoneAllowed());
    gtk_widget_activate(GTK_WIDGET(block.microphoneSwitch()->control().gobj()));
    // The first flip stores true and the second an explicit false: turning consent off leaves an
    // answer behind instead of removing the value.
    EXPECT_EQ(consent->value(std::string(ConsentMicrophoneAccess::kDefaultsKey)), nlohmann::json(true));
    gtk_widget_activate(GTK_WIDGET(block.microphoneSwitch()->control().gobj()));
    EXPECT_EQ(consent->value(std::string(ConsentMicrophoneAccess::kDefaultsKey)), nlohmann::json(false));
}

TEST_F(WritingHelpSectionTest, ALanguageThisComputerCannotRecogniseIsNotOfferedUnlessItIsTheAccountsChoice) {
    settings->accounts().set({kSectionAccount});
    const auto dictation = DictationModel::make(nullptr, DictationLanguage::english, main.executor());
    DictationToneSettings block(settings, {.dictation = dictation});
    ASSERT_EQ(block.chips("a1").size(), 2U);
    EXPECT_TRUE(block.chips("a1")[0]->get_visible()) << "German, while nothing is known of its model";

    dictation->modelStates.set({{DictationLanguage::german, DictationModelState::unsupported},
                                {DictationLanguage::english, DictationModelState::installed}});
    // The chip is hidden and not taken out, so index 0 still means German.
    EXPECT_FALSE(block.chips("a1")[0]->get_visible());
    EXPECT_TRUE(block.chips("a1")[1]->get_visible());

    // The model is still unsupported at this point. Only the account's choice has changed, and
    // that alone brings the chip back.
    settings->setDictationLanguage(DictationLanguage::german, "a1");
    EXPECT_TRUE(block.chips("a1")[0]->get_visible()) << "a choice made before stays in sight";
}

// The settings pane's width at the window's narrowest, with the sidebar beside it.
constexpr int kNarrowPaneWidth = 285;

TEST_F(WritingHelpSectionTest, AtTheNarrowestWidthTheKeysPlaceholderAndEachAccountsAddressAreDrawnWhole) {
    // Two long addresses, one of them with a short name beside it, to strain the rows at this
    // width.
    settings->accounts().set({{.id = "a1", .email = "noor@lanterncinema.example.com"},
                              {.id = "a2", .email = "noor@lindenstudio.example.com", .shortName = "Linden"}});
    const auto section = make();
    DictationToneSettings block(settings, {.dictation = DictationModel::make(nullptr, DictationLanguage::english,
                                                                             main.executor())});
    Gtk::Box page(Gtk::Orientation::VERTICAL, 16);
    page.append(*section);
    page.append(block);
    // The window's title bar keeps the window wider than the pane.
    CappedWidth pane(kNarrowPaneWidth, CappedWidth::Placement::leading);
    pane.setChild(&page);
    // Told to the window by hand, since the window itself is wider than the pane and would not
    // count as narrow.
    publishSettingsNarrow(window, true);
    present(pane);
    // Being mapped does not yet mean being measured, and the layout walk needs real sizes.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return section->keyEntry().get_width() > 0; }));

    std::vector<std::string> lines;
    for (const LayoutFinding& finding : walkLayout(window)) {
        lines.push_back(layoutFindingLine("writing help", page.get_width(), finding));
    }
    // Compared as a list of lines, so a failure prints each finding and not just how many there
    // were.
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_LE(page.get_width(), kNarrowPaneWidth) << "the rows fit the narrow pane";
    // In the narrow layout the controls stand under the row's text.
    EXPECT_TRUE(section->keyRow()->isStacked());
    // The widgets are locals of this test, so they are taken out of one another before their
    // destructors run.
    window.unset_child();
    pane.setChild(nullptr);
    page.remove(*section);
    page.remove(block);
}

TEST(WritingHelpSectionAccessibility, EachLanguageChipIsNamedForItsAccount) {
    expectInAccessibleProcess([] {
        // The checks are gathered in one flag that the function returns, and each mismatch is
        // written to the error stream.
        bool held = true;
        {
            ManualMainExecutor main;
            const auto settings =
                SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
            settings->accounts().set({kSectionAccount, {.id = "a2", .email = "bo@example.com", .shortName = "Atelier"}});
            DictationToneSettings block(
                settings, {.dictation = DictationModel::make(nullptr, DictationLanguage::english, main.executor())});
            const std::pair<const char*, std::vector<std::string>> expected[] = {
                {"a1", {"German for ann@example.com", "English for ann@example.com"}},
                {"a2", {"German for bo@example.com", "English for bo@example.com"}},
            };
            for (const auto& [id, names] : expected) {
                const std::vector<StyledButton*> chips = block.chips(id);
                // The count is compared first because the loop below indexes the chips by the
                // expected names. After the first mismatch held stays false and no more names are
                // compared.
                held = held && chips.size() == names.size();
                for (std::size_t at = 0; held && at < names.size(); ++at) {
                    // The toolkit button inside the chip is the control a screen reader meets.
                    char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(chips[at]->button().gobj()),
                                                                     GTK_ACCESSIBLE_PROPERTY_LABEL, names[at].c_str());
                    if (wrong != nullptr) std::cerr << wrong << "\n";
                    // The check returns null when the label matches, and otherwise a newly
                    // allocated message that has to be freed. g_free accepts null, so both cases
                    // share the call.
                    held = wrong == nullptr;
                    g_free(wrong);
                }
            }
            // Finishes the remaining work while the block and the settings model are still there.
            // They are destroyed at the end of this scope, before the result is returned.
            main.runUntilNoWork();
        }
        return held;
    });
}

}  // namespace
}  // namespace velmo

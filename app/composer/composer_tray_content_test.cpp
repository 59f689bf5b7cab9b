/*
 * Drives real tray widgets against a composer model from a fixture and checks both directions:
 * clicks, hovering and typing must reach the model, and model changes must show in the same
 * widgets. Each test opens a tray through `TrayContentFixture::show`, which sets the model's tray
 * before building the view. The accessibility test runs its checks through a separate helper and
 * reports them as one result.
 */
#include "app/composer/composer_tray_content.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/composer/composer_option_row.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/switch_control.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/trays/tray_choice_fixture.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_panel.hpp"
#include "ui/composer/composer_model_fixture.hpp"

namespace velmo {
namespace {

// Emits the signal on the inner GTK button, so the row's own click path runs without pointer
// events.
void clickRow(ComposerOptionRow& row) { g_signal_emit_by_name(row.button().button().gobj(), "clicked"); }

// The pointer entering the row.
void enterRow(ComposerOptionRow& row) { enterTrayChoice(row); }

struct TrayContentFixture {
    TrayContentFixture() {
        composer.openSession(composerDraft("d1"));
        // One suggestion has a name and one does not, to cover both forms of a row.
        composer.model->suggestions.set({{.name = "Ann", .email = "ann@example.com"}, {.name = "", .email = "bo@example.com"}});
    }
    ~TrayContentFixture() {
        // The view goes first, then the loop runs until nothing is pending, so rows released for
        // idle time are destroyed while the composer and GTK are still there.
        content.reset();
        drainMainLoop();
    }
    static void drainMainLoop() { iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); }); }
    ComposerTrayContent& show(ComposerTray tray) {
        // The model must have the tray open before the view reads it. A second `show` destroys the
        // earlier view, so references from the first call end there.
        composer.model->openTray(tray);
        content = std::make_unique<ComposerTrayContent>(composer.model, std::move(tray));
        return *content;
    }

    // Declared first and so destroyed last, after the widgets and the model.
    GtkStarted started;
    ComposerFixture composer;
    std::unique_ptr<ComposerTrayContent> content;
};

}  // namespace

TEST(ComposerTrayContent, SuggestionRowsFollowTheHighlightInPlaceAndAClickChoosesWithoutAnimation) {
    TrayContentFixture f;
    auto& content = f.show(ComposerTray::suggestions(ComposerField::to));
    ASSERT_EQ(content.rows().size(), 2u);
    // Kept to compare addresses later: hovering must update this widget, not replace it.
    ComposerOptionRow* second = content.rows()[1].get();
    EXPECT_EQ(second->titleLabel().get_text(), "bo@example.com");
    EXPECT_FALSE(second->detailLabel().get_visible()) << "a nameless address is shown once";
    EXPECT_EQ(second->keyHint().key(), "Enter");
    // Unseen through opacity rather than hidden, so the key cap keeps its room.
    EXPECT_EQ(second->keyHint().get_opacity(), 0);

    // Entering row 1 sets the highlight to 1; the view refreshes, finds the same choices and gives
    // each row a new look.
    enterRow(*second);
    EXPECT_EQ(f.composer.model->trayHighlight.get(), 1);
    ASSERT_EQ(content.rows()[1].get(), second) << "the row under the pointer stays";
    EXPECT_TRUE(second->look().isHighlighted);
    EXPECT_EQ(second->keyHint().get_opacity(), 1);

    clickRow(*second);
    EXPECT_FALSE(f.composer.model->tray.get());
    EXPECT_EQ(f.composer.draft().to, (std::vector<Participant>{{.name = "", .email = "bo@example.com"}}));
}

TEST(ComposerTrayContent, TheSendCheckConfirmsOrGoesBackAndItsHighlightNeverMoves) {
    TrayContentFixture f;
    auto& content = f.show(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}));
    ASSERT_EQ(content.rows().size(), 2u);
    ComposerOptionRow& confirm = *content.rows()[0];
    ComposerOptionRow& back = *content.rows()[1];
    EXPECT_EQ(confirm.titleLabel().get_text(), "Send anyway");
    EXPECT_TRUE(confirm.look().isHighlighted);
    EXPECT_EQ(confirm.keyHint().get_opacity(), 1);
    EXPECT_EQ(back.titleLabel().get_text(), "Add a subject");
    EXPECT_EQ(back.keyHint().key(), "Esc");
    // The back line shows its key although it is not highlighted.
    EXPECT_EQ(back.keyHint().get_opacity(), 1);

    enterRow(back);
    EXPECT_EQ(f.composer.model->trayHighlight.get(), 0) << "hovering changes nothing";
    EXPECT_TRUE(confirm.look().isHighlighted);
    clickRow(back);
    EXPECT_FALSE(f.composer.model->tray.get());
    // Going back closes the check without handing a message to the backend.
    EXPECT_TRUE(f.composer.back->sends.empty());
}

TEST(ComposerTrayContent, TypingNoTimeShowsTheRefusalUntilTheFieldIsCleared) {
    TrayContentFixture f;
    auto& content = f.show(ComposerTray::sendLater());
    ASSERT_NE(content.timeField(), nullptr);
    EXPECT_EQ(content.refusalCaption(), nullptr);
    // Remembered so that clearing the field can be shown to bring back as many rows as before.
    const std::size_t presets = content.rows().size();
    EXPECT_GT(presets, 0u);

    // Setting the entry's text stands for typing: it reaches the model, whose change then brings
    // the refusal and empties the rows.
    content.timeField()->entry().set_text("banana");
    EXPECT_EQ(f.composer.model->timeText.get(), "banana");
    ASSERT_NE(content.refusalCaption(), nullptr);
    EXPECT_EQ(std::string(content.refusalCaption()->get_text()), std::string(ComposerWording::timeNotUnderstood));
    EXPECT_TRUE(content.rows().empty());

    content.timeField()->entry().set_text("");
    EXPECT_EQ(content.refusalCaption(), nullptr);
    EXPECT_EQ(content.rows().size(), presets);
}

TEST(ComposerTrayContent, OnlyTheRemindMeTrayWithADraftHasTheReadReceiptSwitch) {
    TrayContentFixture f;
    EXPECT_EQ(f.show(ComposerTray::sendLater()).readReceiptSwitch(), nullptr);
    auto& remind = f.show(ComposerTray::remindMe());
    ASSERT_NE(remind.readReceiptSwitch(), nullptr);
    EXPECT_FALSE(remind.readReceiptSwitch()->isOn());
    // Changed in the model, not by the switch, to show that the switch follows the model.
    f.composer.model->setAsksForReadReceipt(true);
    EXPECT_TRUE(remind.readReceiptSwitch()->isOn());
}

TEST(ComposerTrayContentAccessibility, RowsAreReadAsOnePhraseAndTheSwitchCarriesTheNote) {
    expectInAccessibleProcess([] {
        TrayContentFixture f;
        // Gathers every check, since the process helper takes a single result from the lambda.
        bool held = true;
        auto& content = f.show(ComposerTray::suggestions(ComposerField::to));
        auto* ann = GTK_ACCESSIBLE(content.rows()[0]->button().button().gobj());
        // GTK's check returns null when the value matches and otherwise a new string the caller
        // frees; `g_free` accepts null, so both cases end alike.
        char* wrong = gtk_test_accessible_check_property(ann, GTK_ACCESSIBLE_PROPERTY_LABEL, "Ann, ann@example.com");
        held = held && wrong == nullptr;
        g_free(wrong);
        // The first row is highlighted when the tray opens, and so it is the selected one.
        wrong = gtk_test_accessible_check_state(ann, GTK_ACCESSIBLE_STATE_SELECTED, TRUE);
        held = held && wrong == nullptr;
        g_free(wrong);
        // Replaces the first view, so `content` and `ann` must not be used from here on.
        auto& remind = f.show(ComposerTray::remindMe());
        wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(remind.readReceiptSwitch()->gobj()),
                                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                   std::string(ComposerWording::readReceiptNote).c_str());
        held = held && wrong == nullptr;
        g_free(wrong);
        // Built directly from the tray value, without opening it in the model, as just the panel's
        // label is checked.
        auto panel = makeComposerTrayPanel(f.composer.model, ComposerTray::friction(SendFriction{SendFriction::NoRecipients{}}));
        held = held && panel->label().empty();
        return held;
    });
}

}  // namespace velmo

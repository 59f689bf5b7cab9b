/*
 * Calls ComposerTrayKeys::handle directly, with no inbox in between, and checks which keys an open
 * tray takes and what they do. The fixture opens a draft with a two-row suggestion tray for its To
 * field; tests of the send check or the writing notes put another tray in its place. A false
 * result matters as much as an effect, since it is what lets the key go on to a field.
 */
#include "ui/window/composer_tray_keys.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/window/key_event.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using TrayKey = KeyEvent::Key;

KeyEvent trayKeyPress(TrayKey key, std::string characters = "", KeyEvent::Modifiers held = {}) {
    return KeyEvent{.key = key, .characters = characters, .text = characters, .modifiers = held};
}

struct TrayKeysFixture : ComposerFixture {
    // The session comes first, because choosing a row writes into its draft. Two suggestions give
    // the highlight rows 0 and 1 to move between.
    TrayKeysFixture() {
        openSession(composerDraft("d1"));
        model->suggestions.set({{.name = "Ann", .email = "ann@example.com"}, {.name = "Bo", .email = "bo@example.com"}});
        model->tray.set(ComposerTray::suggestions(ComposerField::to));
    }
    bool press(TrayKey key, std::string characters = "", KeyEvent::Modifiers held = {}) {
        return ComposerTrayKeys::handle(trayKeyPress(key, std::move(characters), held), *model);
    }
};

}  // namespace

// Up at row 0 stays at 0, Down goes to 1, and a second Down stays at 1. The key is claimed even
// when the highlight cannot move.
TEST(ComposerTrayKeys, ArrowsMoveTheHighlightAndStopAtTheEnds) {
    TrayKeysFixture f;
    EXPECT_TRUE(f.press(TrayKey::up));
    EXPECT_EQ(f.model->trayHighlight.get(), 0);
    EXPECT_TRUE(f.press(TrayKey::down));
    EXPECT_EQ(f.model->trayHighlight.get(), 1);
    EXPECT_TRUE(f.press(TrayKey::down)) << "the last row keeps the key from the field";
    EXPECT_EQ(f.model->trayHighlight.get(), 1);
}

TEST(ComposerTrayKeys, ReturnAndKeypadEnterChooseTheHighlightedRow) {
    for (const TrayKey key : {TrayKey::return_, TrayKey::keypadEnter}) {
        SCOPED_TRACE(key == TrayKey::return_ ? "Return" : "keypad Enter");
        TrayKeysFixture f;
        // Moves to row 1, so that finding Bo in the draft proves the highlighted row was chosen
        // and not simply the first. Choosing closes the tray, so each key gets a new fixture.
        f.press(TrayKey::down);
        EXPECT_TRUE(f.press(key));
        EXPECT_FALSE(f.model->tray.get());
        EXPECT_EQ(f.draft().to, (std::vector<Participant>{{.name = "Bo", .email = "bo@example.com"}}));
    }
}

// The same x passes under a suggestion tray and is swallowed under the send check, which also
// takes Tab and stays open until Escape.
TEST(ComposerTrayKeys, EscapeDismissesAndOnlyTheSendCheckEatsOtherKeys) {
    TrayKeysFixture f;
    EXPECT_FALSE(f.press(TrayKey::other, "x")) << "the recipient field types it";
    EXPECT_TRUE(f.press(TrayKey::escape));
    EXPECT_FALSE(f.model->tray.get());
    EXPECT_TRUE(f.model->session.get()) << "the first Escape leaves the tray, not the draft";

    f.model->tray.set(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}));
    EXPECT_TRUE(f.press(TrayKey::other, "x"));
    EXPECT_TRUE(f.press(TrayKey::tab));
    EXPECT_TRUE(f.model->tray.get());
    EXPECT_TRUE(f.press(TrayKey::escape));
    EXPECT_FALSE(f.model->tray.get());
}

TEST(ComposerTrayKeys, NothingIsTakenWithCtrlAltOrSuperHeldOrWithoutATray) {
    TrayKeysFixture f;
    // Without modifiers the send check would take these three keys, so a false below can only come
    // from the modifier held.
    f.model->tray.set(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}));
    for (const KeyEvent::Modifiers held : {KeyEvent::Modifiers{.control = true}, KeyEvent::Modifiers{.alt = true},
                                           KeyEvent::Modifiers{.super = true}}) {
        EXPECT_FALSE(f.press(TrayKey::other, "x", held));
        EXPECT_FALSE(f.press(TrayKey::escape, "", held));
        EXPECT_FALSE(f.press(TrayKey::return_, "", held));
    }
    EXPECT_TRUE(f.model->tray.get());
    KeyEvent composing = trayKeyPress(TrayKey::return_);
    composing.isComposing = true;
    EXPECT_FALSE(ComposerTrayKeys::handle(composing, *f.model)) << "the input method's Return";
    f.model->tray.set(std::nullopt);
    EXPECT_FALSE(f.press(TrayKey::down));
    EXPECT_FALSE(f.press(TrayKey::escape));
}

TEST(ComposerTrayKeys, TheWritingNotesFormKeepsAllButABareEscape) {
    TrayKeysFixture f;
    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    help->openNotes({});
    help->usesEscape = true;
    f.model->tray.set(ComposerTray::rewrite());
    EXPECT_FALSE(f.press(TrayKey::down));
    EXPECT_FALSE(f.press(TrayKey::return_));
    EXPECT_FALSE(f.press(TrayKey::other, "x"));
    // The bare Escape below reaches the help model and raises its count to one. With Shift held it
    // does not get that far, as this form accepts Escape only with no modifier at all.
    EXPECT_FALSE(f.press(TrayKey::escape, "", {.shift = true}));
    EXPECT_EQ(help->escapes, 0);
    EXPECT_TRUE(f.press(TrayKey::escape));
    EXPECT_EQ(help->escapes, 1);

    // At the rewrite step the tray's keys are its own again.
    help->step.set(WritingHelpModel::Step::rewrite);
    EXPECT_TRUE(f.press(TrayKey::return_));
}

}  // namespace velmo

/*
 * Checks which keys, wording, hover hints and layouts the composer's bar derives from a model's
 * state. Where a model is needed, a test opens a draft in a fixture, takes a look with `of` and
 * compares plain values, so no widgets are involved. A look is a snapshot: once the session, the
 * tray or writing help has changed, the tests take a new one before they check again. Choosing a
 * layout needs no model, because `firstFitting` works on a list of widths alone.
 */
#include "ui/composer/composer_bar_look.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using BarLayout = ComposerBarLayout;

// Wraps the default shortcut table so that one action has no key and the others keep theirs. The
// lambda holds its own copy of `unbound`, so the returned function can outlive this call.
ComposerBarLook::StrokeOf without(ShortcutAction unbound) {
    return [unbound](const ShortcutAction& action) -> std::optional<KeyStroke> {
        if (action == unbound) return std::nullopt;
        return ComposerBarLook::defaultStrokes()(action);
    };
}

TEST(ComposerBarLook, TakesEveryKeyFromTheShortcutTable) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    const ComposerBarLook look = ComposerBarLook::of(*f.model);
    // One stroke is worded twice: "Ctrl+Shift+M" to be read on screen, "Control Shift M" to be
    // spoken. The two are not letter for letter the same, as "Enter" and "Return" show below.
    EXPECT_EQ(look.remindMe.hint.label.key, "Ctrl+Shift+M");
    EXPECT_EQ(look.remindMe.accessibilityHint, "Control Shift M");
    EXPECT_EQ(look.sendLater.hint.label.key, "Ctrl+Shift+Enter");
    EXPECT_EQ(look.sendLater.accessibilityHint, "Control Shift Return");
    EXPECT_EQ(look.rewriteKey, "Ctrl+J");
    EXPECT_EQ(look.rewriteAccessibilityHint, "Control J. Offers other wordings for the draft or the selected text.");
    EXPECT_EQ(look.undoRewriteKey, "Ctrl+Z");
    EXPECT_EQ(look.undoRewriteSpoken, "Control Z");
    EXPECT_EQ(look.saveKey, "Esc");
    EXPECT_EQ(look.saveSpoken, "Escape");
    EXPECT_EQ(look.attach.accessibilityHint, std::nullopt);
}

TEST(ComposerBarLook, ShowsNoRewriteKeyTheTableDoesNotBind) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    const ComposerBarLook look = ComposerBarLook::of(*f.model, without(ShortcutAction::rewrite));
    EXPECT_EQ(look.rewriteKey, std::nullopt);
    // The first layout does show the rewrite key when there is one, so the false here comes from
    // the missing key and not from the layout.
    EXPECT_FALSE(look.showsRewriteKey(ComposerBarLook::layouts[0]));
    EXPECT_EQ(look.rewriteHint(ComposerBarLook::layouts[1]).label, (InlineHintLabel{"Rewrite", std::nullopt, std::nullopt}));
    // Without a key the sentence loses its "Control J." opening and keeps the rest.
    EXPECT_EQ(look.rewriteAccessibilityHint, "Offers other wordings for the draft or the selected text.");
    EXPECT_EQ(ComposerBarLook::of(*f.model, without(ShortcutAction::remindMe)).remindMe.accessibilityHint, std::nullopt);
}

TEST(ComposerBarLook, WordsAScheduledDraftAsKeepingItsSchedule) {
    ComposerFixture f;
    ComposeDraft draft = composerDraft("d1");
    f.openSession(draft);
    ComposerBarLook look = ComposerBarLook::of(*f.model);
    EXPECT_EQ(look.saveLabel(ComposerBarLook::layouts[0]), "Save as draft");
    EXPECT_EQ(look.saveLabel(ComposerBarLook::layouts[3]), "Save");
    EXPECT_EQ(look.sendTitle, "Send");
    EXPECT_FALSE(look.sendLater.isActive);
    EXPECT_FALSE(look.remindMe.isActive);

    // The times are counted from the fixture's clock, not the system's, so both lie ahead for the
    // model however long the test takes.
    draft.scheduledFor = f.time.clock()() + std::chrono::hours(3);
    draft.remindAt = f.time.clock()() + std::chrono::hours(30);
    f.openSession(draft);
    look = ComposerBarLook::of(*f.model);
    for (const auto& layout : ComposerBarLook::layouts) {
        // A layout without a save button has no label to compare. The narrowest one is such a
        // layout.
        if (layout.save != BarLayout::Save::none) EXPECT_EQ(look.saveLabel(layout), "Keep schedule");
    }
    EXPECT_EQ(look.sendTitle, "Send now");
    EXPECT_TRUE(look.sendLater.isActive);
    EXPECT_TRUE(look.remindMe.isActive);
}

TEST(ComposerBarLook, OffersRewriteAndDictationOnlyWhenThereAndOffered) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    EXPECT_FALSE(ComposerBarLook::of(*f.model).canRewrite);
    EXPECT_FALSE(ComposerBarLook::of(*f.model).canDictate);
    f.model->writingHelp.set(std::make_shared<ScriptedWritingHelpModel>());
    EXPECT_FALSE(ComposerBarLook::of(*f.model).canRewrite) << "there but not offered";
    f.model->offersWritingHelp = [] { return true; };
    f.model->dictation.set(std::make_shared<ScriptedDictationModel>());
    EXPECT_TRUE(ComposerBarLook::of(*f.model).canRewrite);
    EXPECT_TRUE(ComposerBarLook::of(*f.model).canDictate);
}

TEST(ComposerBarLook, AnOpenTrayTurnsEveryHoverHintOffButAttachFiles) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    ComposerBarLook look = ComposerBarLook::of(*f.model);
    EXPECT_TRUE(look.remindMe.hint.isEnabled);
    // A hover hint exists to tell the key, so it is off where the layout already prints the key
    // beside the text.
    EXPECT_FALSE(look.saveHint(ComposerBarLook::layouts[0]).isEnabled) << "its key shows inline";
    EXPECT_TRUE(look.saveHint(ComposerBarLook::layouts[1]).isEnabled);
    EXPECT_FALSE(look.rewriteHint(ComposerBarLook::layouts[0]).isEnabled);
    EXPECT_TRUE(look.rewriteHint(ComposerBarLook::layouts[4]).isEnabled);

    f.model->tray.set(ComposerTray::sendLater());
    look = ComposerBarLook::of(*f.model);
    EXPECT_TRUE(look.attach.hint.isEnabled);
    // Pointers spare a copy of each control and let a failure print the label of the one at fault.
    for (const auto* control : {&look.remindMe, &look.sendLater, &look.rewriteIcon, &look.discardIcon}) {
        EXPECT_FALSE(control->hint.isEnabled) << control->label;
    }
    for (const auto& layout : ComposerBarLook::layouts) {
        EXPECT_FALSE(look.saveHint(layout).isEnabled);
        EXPECT_FALSE(look.rewriteHint(layout).isEnabled);
    }
    // Any tray silences the hints, but only the rewrite tray counts as rewrite being open.
    EXPECT_FALSE(look.isRewriteOpen);
    f.model->tray.set(ComposerTray::rewrite());
    EXPECT_TRUE(ComposerBarLook::of(*f.model).isRewriteOpen);
    EXPECT_TRUE(ComposerBarLook::of(*f.model).rewriteIcon.isActive);
}

TEST(ComposerBarLook, TakesTheFirstLayoutThatFits) {
    // Entry i is the width of layout i, widest first. With 350 available, 500, 420 and 380 are too
    // wide and 330 is the first that fits, so the answer is 3.
    const std::vector<int> widths = {500, 420, 380, 330, 260, 150};
    const struct {
        const char* name;
        int available;
        std::size_t layout;
    } cases[] = {
        {"room for all", 900, 0},
        {"exactly the widest", 500, 0},
        {"one short of the widest", 499, 1},
        {"between the third and fourth", 350, 3},
        {"only the narrowest", 150, 5},
        {"nothing fits: the narrowest all the same", 20, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Equality counts as fitting: 500 takes layout 0, while 499 falls to the 420 wide layout
        // 1. When nothing fits, the last index comes back, so the caller has a layout to show in
        // any case.
        EXPECT_EQ(ComposerBarLook::firstFitting(widths, c.available), c.layout);
    }
    // The layouts step in the order the bar narrows through.
    EXPECT_EQ(ComposerBarLook::layouts[0], (BarLayout{BarLayout::Save::longWithKey, BarLayout::Rewrite::textWithKey, BarLayout::Discard::text}));
    EXPECT_EQ(ComposerBarLook::layouts[5], (BarLayout{BarLayout::Save::none, BarLayout::Rewrite::icon, BarLayout::Discard::icon}));
}

}  // namespace
}  // namespace velmo

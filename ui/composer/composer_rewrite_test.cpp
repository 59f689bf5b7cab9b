/*
 * Checks how the composer picks what a rewrite works on, what it hands to writing help when the
 * tray opens, and how a taken answer lands in the body and can be undone. Writing help and
 * dictation are scripted models, so a test opens the tray through the composer, plays an answer
 * through onTake and reads back the body, focus, announcements and undo offer. The selection has
 * to be set before openWritingHelp, which fixes the target that a later answer replaces. Time
 * moves by hand, which makes the end of the undo window exact.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// "e" with a combining acute: one character of two UTF-16 units.
const std::string kRewriteAcuteE = "e\xCC\x81";

// A composer with writing help on an open reply of account "a1".
struct RewriteFixture : ComposerFixture {
    // Shared with the model, so that a test can still read the openings and play answers once the
    // model holds it.
    std::shared_ptr<ScriptedWritingHelpModel> help = std::make_shared<ScriptedWritingHelpModel>();

    // Writing help is in place before the session opens, so a test needs just a selection, if any,
    // and a call of openWritingHelp.
    explicit RewriteFixture(std::string body) {
        model->writingHelp.set(help);
        model->offersWritingHelp = [] { return true; };
        openSession(composerDraft("d1", kComposerThread, std::move(body)));
    }
    // Precondition: writing help was opened at least once, since back() on an empty vector is
    // undefined.
    const WritingHelpModel::Context& openedContext() const { return help->openings.back().context; }
};

// Positions count UTF-16 units: J is at 10, the last e at 13 and its accent at 14, so 15 to 19
// covers the two spaces and two line breaks before the separator. A range that is empty, blank,
// negative or past the body's 26 units falls back to the own text.
TEST(ComposerRewrite, TheSelectionIsTheTargetOnlyWhenItHoldsText) {
    const std::string body = "Hi there, Jos" + kRewriteAcuteE + "  \n\n-- \nAnn";
    const RewriteTarget own{RewriteTarget::OwnText{}};
    const struct {
        const char* name;
        std::optional<BodyRange> selection;
        RewriteTarget target;
    } cases[] = {
        {"no selection", std::nullopt, own},
        {"an empty selection", BodyRange{3, 3}, own},
        {"spaces and line breaks only", BodyRange{15, 19}, own},
        {"a selection past the body", BodyRange{3, 60}, own},
        {"a negative start", BodyRange{-1, 2}, own},
        {"a word", BodyRange{3, 8}, RewriteTarget{RewriteTarget::Selection{{3, 8}, "there"}}},
        // The range stays as the editor reported it; the text takes the whole last character.
        {"a selection ending on a letter takes its mark", BodyRange{10, 14},
         RewriteTarget{RewriteTarget::Selection{{10, 14}, "Jos" + kRewriteAcuteE}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RewriteFixture f(body);
        f.model->bodySelection = c.selection;
        EXPECT_EQ(f.model->rewriteTargetFor(body), c.target);
        f.model->openWritingHelp(false);
        EXPECT_EQ(f.model->rewriteTarget, c.target);
        EXPECT_EQ(f.model->tray.get(), ComposerModel::Tray::rewrite());
        // An ASSERT, because openedContext() below must not run on an empty list of openings.
        ASSERT_EQ(f.help->openings.size(), 1U);
        const auto* selected = std::get_if<RewriteTarget::Selection>(&c.target.value);
        EXPECT_EQ(f.openedContext().selection, selected ? std::optional(selected->original) : std::nullopt);
        // The whole own text goes along even when a part of it is selected, cut before the
        // signature and without its trailing blanks.
        EXPECT_EQ(f.openedContext().draft, "Hi there, Jos" + kRewriteAcuteE);
        EXPECT_FALSE(f.openedContext().isPolish);
    }
}

TEST(ComposerRewrite, OpeningHandsTheTrayTheDraftAndItsAccount) {
    const struct {
        const char* name;
        std::vector<AccountSummary> accounts;
        std::string title;
    } cases[] = {
        {"the account's short name",
         {{.id = "a2", .email = "x@y.de"}, {.id = "a1", .email = "ann@x.de", .shortName = "Work"}},
         "Work"},
        {"its address without one", {{.id = "a1", .email = "ann@x.de"}}, "ann@x.de"},
        {"a word when no account matches", {{.id = "a2", .email = "x@y.de"}}, "Account"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RewriteFixture f("Hi Bob");
        const SpaceSummary space{.id = "s1", .name = "Clients"};
        f.model->accounts.set(c.accounts);
        f.model->selectedSpace.set(space);
        // Typed but not yet committed: opening the tray is expected to turn it into a Cc
        // recipient.
        f.model->setInput("bob@y.de", ComposerField::cc);
        f.model->openWritingHelp(true);
        EXPECT_EQ(f.draft().cc, std::vector<Participant>{(Participant{.name = "", .email = "bob@y.de"})});
        ASSERT_EQ(f.help->openings.size(), 1U);
        EXPECT_EQ(f.help->openings[0], (ScriptedWritingHelpModel::Opening{.context = {.accountID = "a1",
                                                                                     .thread = kComposerThread,
                                                                                     .space = space,
                                                                                     .accountTitle = c.title,
                                                                                     .draft = "Hi Bob",
                                                                                     .selection = std::nullopt,
                                                                                     .isPolish = false},
                                                                         .notes = true}));
    }

    // Nothing opens without writing help, or while the draft is being sent.
    ComposerFixture bare;
    bare.openSession(composerDraft("d1", std::nullopt, "Hi"));
    bare.model->openWritingHelp(false);
    EXPECT_EQ(bare.model->tray.get(), std::nullopt);
    RewriteFixture sending("Hi");
    // The draft counts as being sent as soon as its id stands here, so no real submission has to
    // run.
    sending.model->submittingDraftID.set("d1");
    sending.model->openWritingHelp(false);
    EXPECT_TRUE(sending.help->openings.empty());
}

// The cursor ends up right after the inserted text. In the edited body "old" is first found at 13,
// and 13 plus the 4 letters of "fine" gives 17; in the body with kept blank lines, 2 line breaks
// plus "Hi" gives 4.
TEST(ComposerRewrite, ATakenAnswerReplacesItsTarget) {
    const struct {
        const char* name;
        std::string body;
        std::optional<BodyRange> selection;
        std::optional<std::string> editedTo;  // the body changed while the tray was open
        std::string answer;
        std::string written;
        int cursor;
    } cases[] = {
        {"the selected one of two equal phrases", "ok then ok", BodyRange{8, 10}, std::nullopt, "fine",
         "ok then fine", 12},
        {"a selection edited away: the first place its text is found", "say old now, old", BodyRange{4, 7},
         "say new now, old", "fine", "say new now, fine", 17},
        {"own text without a separator keeps its blank lines", "\n\nHello there\n\n", std::nullopt, std::nullopt,
         "Hi", "\n\nHi\n\n", 4},
        {"own text above a signature", "Hello there\n\n-- \nAnn", std::nullopt, std::nullopt, "Hi",
         "Hi\n\n-- \nAnn", 2},
        {"an empty own text: before the signature", "-- \nAnn", std::nullopt, std::nullopt, "Hi", "Hi\n-- \nAnn", 2},
        {"a blank own text stays after the answer", " \n--\nAnn", std::nullopt, std::nullopt, "Hi", "Hi \n--\nAnn", 2},
        {"blank lines around the answer are trimmed", "Hello", std::nullopt, std::nullopt, "\n\n  Better words \n\n",
         "Better words", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RewriteFixture f(c.body);
        f.model->bodySelection = c.selection;
        f.model->openWritingHelp(false);
        // Makes the stored range stale while the tray is open, so the target has to be found again
        // by its text.
        if (c.editedTo) f.model->setBody(*c.editedTo);
        f.help->onTake(c.answer);
        EXPECT_EQ(f.draft().body, c.written);
        EXPECT_EQ(f.model->focusRequest.get()->field, ComposerField::body);
        EXPECT_EQ(f.model->focusRequest.get()->cursor, c.cursor);
        EXPECT_EQ(f.model->tray.get(), std::nullopt);
        EXPECT_EQ(f.help->closes, 1);
        EXPECT_FALSE(f.model->rewriteTarget);
        EXPECT_EQ(f.announced, std::vector<std::string>{"Replaced with the rewrite"});
        // The undo goes back to the body as it stood when the answer was taken, so edits made
        // while the tray was open survive an undo.
        EXPECT_EQ(f.model->rewriteUndo.get(), (RewriteUndo{.before = c.editedTo.value_or(c.body), .after = c.written}));
    }
}

// The edit removes the one "old" in the body, so there is no place left to put the answer. The
// tray still closes, no undo is offered, and the cursor goes to 11, the end of "say new now".
TEST(ComposerRewrite, AnAnswerWhoseSelectionIsGoneChangesNothing) {
    RewriteFixture f("say old now\n-- \nAnn");
    f.model->bodySelection = BodyRange{4, 7};
    f.model->openWritingHelp(false);
    f.model->setBody("say new now\n-- \nAnn");
    f.help->onTake("fine");
    EXPECT_EQ(f.draft().body, "say new now\n-- \nAnn");
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_FALSE(f.model->rewriteUndo.get());
    EXPECT_EQ(f.announced, std::vector<std::string>{"The answer didn\u2019t come back in a usable form. Try again."});
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 11);

    // With no target, or no draft, an answer is ignored.
    f.help->onTake("fine");
    // The first answer cleared the target, so the second one adds no announcement.
    EXPECT_EQ(f.announced.size(), 1U);
}

TEST(ComposerRewrite, UndoWorksWithinTheWindowOnly) {
    RewriteFixture f("Hello there\n-- \nAnn");
    f.model->openWritingHelp(false);
    f.help->onTake("Hi");
    EXPECT_TRUE(f.model->canUndoRewrite());
    f.time.advance(9s);
    EXPECT_TRUE(f.model->canUndoRewrite());
    f.model->undoRewrite();
    EXPECT_EQ(f.draft().body, "Hello there\n-- \nAnn");
    EXPECT_EQ(f.announced.back(), "Rewrite undone");
    EXPECT_EQ(f.model->focusRequest.get()->cursor, 11);
    EXPECT_FALSE(f.model->canUndoRewrite());

    // The same rewrite again: the first offer's end, due at 10 s, is not this one's.
    f.model->openWritingHelp(false);
    f.help->onTake("Hi");
    // The first offer began at 0 s and this one at 9 s. This step reaches 14 s, past the first
    // one's end at 10 s; the next reaches 19 s, where the second one ends.
    f.time.advance(5s);
    EXPECT_TRUE(f.model->canUndoRewrite());
    f.time.advance(5s);
    EXPECT_FALSE(f.model->canUndoRewrite());
    EXPECT_FALSE(f.model->rewriteUndo.get());
    // Past the window an undo is a no-op, and the rewritten body stays.
    f.model->undoRewrite();
    EXPECT_EQ(f.draft().body, "Hi\n-- \nAnn");

    f.model->openWritingHelp(false);
    f.help->onTake("Hey");
    f.model->setBody("Hey!\n-- \nAnn");  // one typed character ends the offer
    EXPECT_FALSE(f.model->canUndoRewrite());
    EXPECT_FALSE(f.model->rewriteUndo.get());
    // Putting the rewritten text back does not revive the offer: the edit dropped it for good.
    f.model->setBody("Hey\n-- \nAnn");
    EXPECT_FALSE(f.model->canUndoRewrite());
}

// The passage follows "Hi" after one separating character, so "see you" takes 3 to 10. Polishing
// needs three things at once: a dictated passage, no selection with text, and no request for the
// notes.
TEST(ComposerRewrite, WithoutASelectionADictatedPassageIsPolishedInstead) {
    RewriteFixture f("Hi");
    auto dictation = std::make_shared<ScriptedDictationModel>();
    f.model->dictation.set(dictation);
    f.model->startDictation();
    dictation->report(DictationTranscript{.final = "see you", .volatile_ = ""});
    dictation->finish();
    ASSERT_TRUE(f.model->canPolishDictation());

    f.model->openWritingHelp(true);  // the notes open as asked
    EXPECT_TRUE(f.help->openings.back().notes);
    EXPECT_FALSE(f.openedContext().isPolish);
    EXPECT_EQ(f.model->rewriteTarget, RewriteTarget{RewriteTarget::OwnText{}});

    f.model->bodySelection = BodyRange{0, 2};  // a selection is reworked as selected
    f.model->openWritingHelp(false);
    EXPECT_EQ(f.openedContext().selection, "Hi");
    EXPECT_FALSE(f.openedContext().isPolish);

    // An empty range counts as no selection, which leaves the dictated passage as the target.
    f.model->bodySelection = BodyRange{3, 3};
    f.model->openWritingHelp(false);
    EXPECT_FALSE(f.help->openings.back().notes);
    EXPECT_TRUE(f.openedContext().isPolish);
    EXPECT_EQ(f.openedContext().selection, "see you");
    EXPECT_EQ(f.model->rewriteTarget, (RewriteTarget{RewriteTarget::Selection{{3, 10}, "see you"}}));
}

}  // namespace
}  // namespace velmo
